/*
 * Lets the coach pick a programme, a start date and clients, then writes all the assignments in
 * one repository call and shows a report. Watched clients and plans come in through rebuild(); the
 * coach's choices are kept in `plan_`, `start_` and `selection_`. Ticks, the choice of programme
 * and the progress and result of a write end in refresh(), which derives the button texts, the row
 * marks and the report from those members. Code that changes one of them, or `busy_` or `result_`,
 * must call refresh() afterwards, while the start row is updated by setStart() alone.
 */
#include "features/coach/bulk_assign/bulk_assign_screen.h"

#include "features/common/write_action.h"
#include "platform/ui/button.h"
#include "platform/ui/calendar.h"
#include "platform/ui/card.h"
#include "platform/ui/icons.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "platform/ui/section_label.h"
#include "platform/ui/retired_widgets.h"
#include "platform/ui/text_style.h"
#include "state/coaching/coach_money_providers.h"
#include "state/coaching/coach_providers.h"
#include "state/services/platform_providers.h"
#include "state/training/plan_providers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Indexed by month minus one, so March, month 3, is entry 2. The names are fixed English, whatever
// the system locale.
const char* const kBulkMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Keeps the order of `uuids`. A client missing from `names` still takes a place in the text, so
// the names listed match the count in the heading.
QString bulkNames(const QStringList& uuids, const QMap<QString, QString>& names) {
    QStringList shown;
    for (const QString& uuid : uuids) shown << names.value(uuid, QStringLiteral("a client no longer listed"));
    return shown.join(QStringLiteral(", "));
}

QString bulkClients(qsizetype n) { return n == 1 ? QStringLiteral("client") : QStringLiteral("clients"); }

}  // namespace

QString bulkAssignStartText(const QDateTime& start) {
    // The day is taken in local time: a start stored in UTC late in the evening can fall on the
    // next day for the coach.
    const QDate day = start.toLocalTime().date();
    return QString::number(day.day()) + QLatin1Char(' ') + QLatin1String(kBulkMonths[day.month() - 1]) +
           QLatin1Char(' ') + QString::number(day.year());
}

QString bulkAssignButtonLabel(int selected, bool busy) {
    // Busy is tested first, so a running write hides the count even while clients stay ticked.
    if (busy) return QStringLiteral("Assigning\u2026");
    if (selected == 0) return QStringLiteral("Choose who");
    return QStringLiteral("Assign to ") + QString::number(selected) + QLatin1Char(' ') + bulkClients(selected);
}

// With two clients assigned, one already on the plan and one not on the books, this gives four
// lines: "2 clients assigned", the two names, the one left alone and the count not assigned. With
// no one assigned the heading is "Nothing changed" and the line of assigned names is left out.
QStringList bulkAssignReportLines(const BulkAssignmentResult& r, const QMap<QString, QString>& names) {
    QStringList lines;
    lines << (r.assigned.isEmpty() ? QStringLiteral("Nothing changed")
                                   : QString::number(r.assigned.size()) + QLatin1Char(' ') +
                                         bulkClients(r.assigned.size()) + QStringLiteral(" assigned"));
    if (!r.assigned.isEmpty()) lines << bulkNames(r.assigned, names);
    if (!r.alreadyOnPlan.isEmpty()) {
        const QString verb = r.alreadyOnPlan.size() == 1 ? QStringLiteral("was") : QStringLiteral("were");
        lines << bulkNames(r.alreadyOnPlan, names) + QLatin1Char(' ') + verb + QStringLiteral(" already on it, and ") +
                     verb + QStringLiteral(" left alone.");
    }
    // This line must stay last: refresh() finds the line to paint as a warning by its position. It
    // gives a count and no names.
    if (!r.notOnBooks.isEmpty()) {
        lines << QString::number(r.notOnBooks.size()) +
                     QStringLiteral(" could not be assigned \u2014 they are not on your books.");
    }
    return lines;
}

// Builds every widget once and ends with rebuild(), which fills them. That call has to come last,
// because rebuild() and refresh() use the rows, buttons and report area without null checks.
BulkAssignScreen::BulkAssignScreen(ProviderScope& scope, QWidget* parent)
    : RecordPage(scope, QStringLiteral("bulkAssign"), QStringLiteral("Assign a programme"), parent,
                 &TvlTextTheme::bodyMedium),
      start_(QDateTime::fromMSecsSinceEpoch(scope.read(clockProvider)->nowMs(), Qt::LocalTime)) {
    QVBoxLayout* page = column();
    page->setSpacing(12);
    page->addWidget(new SectionLabel(QStringLiteral("WHICH PROGRAMME"), this));
    planState_ = new QWidget(this);
    auto* planColumn = new QVBoxLayout(planState_);
    planColumn->setContentsMargins(0, 0, 0, 0);
    page->addWidget(planState_);
    planBox_ = new QComboBox(this);
    planBox_->setObjectName(QStringLiteral("bulkAssignPlan"));
    planBox_->setAccessibleName(QStringLiteral("Programme"));
    page->addWidget(planBox_);
    // `activated` fires only when the user picks an entry, so refilling the box in showPlans()
    // does not overwrite `plan_`.
    connect(planBox_, &QComboBox::activated, this, [this](int index) {
        plan_ = planBox_->itemData(index).toString();
        refresh();
    });

    startRow_ = new ListTile(icon(u"edit_calendar"), QStringLiteral("Starting"), bulkAssignStartText(start_), this);
    startRow_->setObjectName(QStringLiteral("bulkAssignStart"));
    page->addWidget(startRow_);
    connect(startRow_, &ListTile::clicked, this, &BulkAssignScreen::pickDate);

    auto* who = new QHBoxLayout;
    who->addWidget(new SectionLabel(QStringLiteral("WHO"), this), 1, Qt::AlignVCenter);
    selectAll_ = new TvlButton(QStringLiteral("Select all"), TvlButton::Variant::text, this);
    selectAll_->setObjectName(QStringLiteral("bulkAssignSelectAll"));
    who->addWidget(selectAll_);
    page->addLayout(who);
    connect(selectAll_, &QAbstractButton::clicked, this, &BulkAssignScreen::selectAllOrClear);

    // A tick is the row's trailing mark; a click, Enter or Space ticks or unticks it.
    clientRows_ = new WatchedListModel<Client, QString>(
        [](const Client& c) { return c.uuid; },
        [this](const Client& c, int role) -> QVariant {
            if (role == RowDelegate::headlineRole) return c.displayName;
            if (role == RowDelegate::trailingRole)
                return selection_.contains(c.uuid) ? QStringLiteral("\u2713 Selected") : QString();
            if (role == Qt::AccessibleTextRole)
                return c.displayName + (selection_.contains(c.uuid) ? QStringLiteral(", selected") : QString());
            return {};
        },
        this);
    clientList_ = new RowListView(this);
    clientList_->setObjectName(QStringLiteral("bulkAssignClients"));
    clientList_->setFitsRows(true);
    clientList_->setModel(clientRows_);
    page->addWidget(clientList_);
    connect(clientList_, &RowListView::rowChosen, this, [this](int row) {
        // The row is checked against the current list before its uuid is read, so a row number
        // outside it is ignored.
        if (row >= 0 && row < clientRows_->rows().size()) toggle(clientRows_->at(row).uuid);
    });

    assignButton_ = new TvlButton(QString(), TvlButton::Variant::filled, this);
    assignButton_->setObjectName(QStringLiteral("bulkAssignButton"));
    page->addWidget(assignButton_, 0, Qt::AlignLeft);
    connect(assignButton_, &QAbstractButton::clicked, this, &BulkAssignScreen::assign);
    report_ = new QWidget(this);
    report_->setObjectName(QStringLiteral("bulkAssignReportArea"));
    auto* reportColumn = new QVBoxLayout(report_);
    reportColumn->setContentsMargins(0, 0, 0, 0);
    page->addWidget(report_);
    // The class is final, so this virtual call from the constructor reaches the rebuild() below.
    rebuild();
}

BulkAssignScreen::~BulkAssignScreen() = default;

void openBulkAssign(QWidget* from, ProviderScope& scope) {
    // Without a page stack around `from` nothing is created or opened.
    if (PageStack* stack = PageStack::of(from)) stack->push(new BulkAssignScreen(scope));
}

void BulkAssignScreen::setStart(const QDateTime& start) {
    start_ = start;
    startRow_->setSubtitle(bulkAssignStartText(start_));
}

void BulkAssignScreen::rebuild() {
    // Both providers are watched before the first return, so a pass that stops at the clients
    // still watches the plans. Trouble with the clients takes over the whole page; trouble with
    // the plans is shown only in the programme section. An error is tested before data, so it wins
    // when both are present.
    const AsyncValue<QList<Client>>& clients = watch(clientsProvider(false));
    const AsyncValue<QList<WorkoutPlan>>& plans = watch(plansProvider);
    if (clients.hasError()) {
        showMessage(QStringLiteral("Your clients could not be read: ") + clients.errorText());
        return;
    }
    if (!clients.hasData()) {
        showLoading();
        return;
    }
    if (clients.value().isEmpty()) {
        showMessage(QStringLiteral("No active clients to assign anything to."), false);
        return;
    }
    clients_ = clients.value();
    clientRows_->setRows(clients_);
    // Runs before refresh() because it can drop `plan_`, on which the Assign button depends.
    showPlans(plans);
    refresh();
    showContent();
}

void BulkAssignScreen::showPlans(const AsyncValue<QList<WorkoutPlan>>& plans) {
    QLayout* state = planState_->layout();
    clearLayout(state);
    // Exactly one of the two is visible: the box when there are plans to list, otherwise the area
    // with the error, progress bar or hint.
    const bool listed = plans.hasData() && !plans.value().isEmpty();
    planBox_->setVisible(listed);
    planState_->setVisible(!listed);
    if (plans.hasError()) {
        auto* failed = new StyledLabel(QStringLiteral("Your plans could not be read: ") + plans.errorText(),
                                       &TvlTextTheme::bodySmall, &TvlPalette::danger, planState_);
        failed->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        state->addWidget(failed);
        return;
    }
    if (!plans.hasData()) {
        auto* bar = new LinearProgress(planState_);
        bar->setFixedHeight(2);
        state->addWidget(bar);
        return;
    }
    if (!listed) {
        auto* none = new StyledLabel(QStringLiteral("No programmes yet. Build one under Train first \u2014 there is "
                                                    "nothing to assign until then."),
                                     &TvlTextTheme::bodySmall, &TvlPalette::textMuted, planState_);
        none->setObjectName(QStringLiteral("bulkAssignNoPlans"));
        state->addWidget(none);
        plan_.reset();
        return;
    }
    // An unchanged list leaves the box alone, so a rebuild caused by the clients does not refill
    // it.
    if (shownPlans_ == plans.value()) return;
    shownPlans_ = plans.value();
    const QSignalBlocker quiet(planBox_);
    planBox_->clear();
    for (const WorkoutPlan& p : plans.value()) planBox_->addItem(p.name, p.uuid);
    // Nothing is chosen until the coach picks a programme; a chosen one that is gone is forgotten.
    const int chosen = plan_ ? planBox_->findData(*plan_) : -1;
    if (chosen < 0) plan_.reset();
    // Set after the items are in, since filling an empty box can make its first item current. An
    // index of -1 shows no programme as chosen, in step with the empty `plan_`.
    planBox_->setCurrentIndex(chosen);
    planBox_->setPlaceholderText(QStringLiteral("Programme"));
}

void BulkAssignScreen::toggle(const QString& clientUuid) {
    // Unticking and ticking again moves a client to the end, as `selection_` keeps the order of
    // ticks.
    if (selection_.contains(clientUuid))
        selection_.removeAll(clientUuid);
    else
        selection_.append(clientUuid);
    refresh();
}

void BulkAssignScreen::selectAllOrClear() {
    const bool all = selection_.size() == clients_.size();
    selection_.clear();
    if (!all)
        for (const Client& c : clients_) selection_.append(c.uuid);
    refresh();
}

void BulkAssignScreen::pickDate() {
    // Today comes from the clock provider, as in the constructor, and not from the system clock
    // directly.
    const QDate today = QDateTime::fromMSecsSinceEpoch(read(clockProvider)->nowMs(), Qt::LocalTime).date();
    DatePickerRequest request;
    request.title = QStringLiteral("Starting");
    // The range opens two years before the chosen start and closes at the end of next year. With a
    // start of 7 March 2025 and today in 2025, it runs from 1 January 2023 to 31 December 2026.
    request.first = QDate(start_.date().year() - 2, 1, 1);
    request.last = QDate(today.year() + 1, 12, 31);
    request.initial = start_.date();
    request.name = QStringLiteral("bulkAssignDate");
    QPointer<BulkAssignScreen> self(this);
    showDatePicker(this, request, [self](QDate day) {
        // A picked day starts at local midnight, whereas the initial start also holds the time of
        // day at which the screen opened. The picker may answer after the screen is gone, hence
        // the guarded pointer.
        if (self) self->setStart(day.startOfDay());
    });
}

void BulkAssignScreen::assign() {
    const std::optional<QString> coach = read(coachUuidProvider);
    // Checked here as well as by the button's enabled state, so the write never starts without a
    // coach, a programme and a client, or while another one runs.
    if (!coach || !plan_ || selection_.isEmpty() || busy_) return;
    // The old report goes before the new write starts, so a failed write does not leave the
    // previous result on show as if it were its own.
    result_.reset();
    QMap<QString, QString> names;
    // Names are copied now, so the report can name the clients as they were listed when the write
    // began, even if the list changes meanwhile.
    for (const Client& c : clients_) names.insert(c.uuid, c.displayName);
    const std::shared_ptr<CoachAssignmentRepository> repo = read(coachAssignmentRepositoryProvider);
    // The write works on copies and does not touch the screen, so it can go on after the screen is
    // closed, and later ticks do not alter it.
    const QStringList chosen = selection_;
    const QString planUuid = *plan_;
    const QDateTime start = start_;
    const QString coachUuid = *coach;
    QPointer<BulkAssignScreen> self(this);
    // The button says "Assigning…" while the write runs. A failed write writes nothing; the snack bar says why
    // and the button comes back.
    const ActionControls busy = ActionControls::busy(this, [self](bool on) {
        if (!self) return;
        self->busy_ = on;
        self->refresh();
    });
    runAction(
        OverlayHost::of(this), busy,
        [repo, chosen, coachUuid, planUuid, start] {
            return repo->assignProgramToMany(chosen, coachUuid, planUuid, start);
        },
        [self, names](const BulkAssignmentResult& result) {
            if (!self) return;
            // The result and its names are stored together before refresh(), which reads both to
            // build the report.
            self->result_ = result;
            self->names_ = names;
            self->refresh();
        });
}

void BulkAssignScreen::refresh() {
    const int selected = int(selection_.size());
    selectAll_->setText(selected == clients_.size() ? QStringLiteral("Clear") : QStringLiteral("Select all"));
    assignButton_->setText(bulkAssignButtonLabel(selected, busy_));
    assignButton_->setEnabled(plan_.has_value() && selected > 0 && !busy_);
    clientRows_->setRows(clients_);
    // The clients may be the same as before while their ticks are not, so all rows are announced
    // as changed to have their marks redrawn. The test for rows keeps the last index from becoming
    // -1.
    if (clientRows_->rowCount() > 0)
        Q_EMIT clientRows_->dataChanged(clientRows_->index(0), clientRows_->index(clientRows_->rowCount() - 1));
    QLayout* area = report_->layout();
    // The report is rebuilt from nothing on each refresh, so the cards do not pile up.
    clearLayout(area);
    if (!result_) return;
    auto* card = new TvlCard(report_);
    card->setObjectName(QStringLiteral("bulkAssignReport"));
    const QStringList lines = bulkAssignReportLines(*result_, names_);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const bool heading = i == 0;
        // Only the last line can be the warning, and only if someone was not on the books. In a
        // report of four lines that is index 3; the heading at index 0 is never it, since such a
        // report has at least two lines.
        const bool warning = !result_->notOnBooks.isEmpty() && i == lines.size() - 1;
        auto* line = new StyledLabel(lines[i], heading ? &TvlTextTheme::titleSmall : &TvlTextTheme::bodySmall,
                                     heading ? &TvlPalette::text : warning ? &TvlPalette::warning : &TvlPalette::textMuted,
                                     card);
        line->setObjectName(heading ? QStringLiteral("bulkAssignReportHeading") : QStringLiteral("bulkAssignReportLine"));
        card->contentLayout()->addWidget(line);
    }
    area->addWidget(card);
}

}  // namespace tvl
