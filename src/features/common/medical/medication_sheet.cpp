/*
 * Edits one entry's medication schedule as a working copy held in schedule_. The constructor
 * builds the form, puts it in its loading state and starts the read; loaded() then fills the copy
 * and the controls. Changes to times and days go into schedule_ first and are drawn from it by
 * showSchedule(), so the copy leads and the widgets follow. The dose is the exception: it stays in
 * its text field until write() merges it and stores the whole schedule. Clearing skips the copy,
 * removes the stored schedule and closes the sheet.
 */
#include "features/common/medical/medication_sheet.h"

#include "features/common/write_action.h"
#include "features/common/field_widgets.h"
#include "platform/text/error_text.h"
#include "platform/ui/button.h"
#include "platform/ui/chips.h"
#include "platform/ui/click_tracker.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/focus_visibility.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/section_label.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/theme_host.h"
#include "state/profile/profile_providers.h"
#include "platform/futures.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

// The letter is what the toggle draws; the name tells apart the days that share a letter, T and S.
struct Day {
    const char* letter;
    const char* name;
};
// The order is fixed by daysMask: the index here is the bit number, so Monday is bit 0 (value 1)
// and Sunday bit 6 (value 64).
constexpr Day kDays[] = {{"M", "Monday"},   {"T", "Tuesday"},  {"W", "Wednesday"}, {"T", "Thursday"},
                         {"F", "Friday"},   {"S", "Saturday"}, {"S", "Sunday"}};

// A thin line across the sheet.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    // The colour is looked up at each paint rather than kept, so a repaint is enough to pick up
    // another palette.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), tvlPalette().border); }
};

}  // namespace

// --- a day of the week ---------------------------------------------------------------------------------------------

DayToggle::DayToggle(const QString& letter, const QString& dayName, QWidget* parent) : QAbstractButton(parent) {
    setText(letter);
    setCheckable(true);
    // One letter is ambiguous on its own, so screen readers and the tooltip get the full day name.
    setAccessibleName(dayName);
    setToolTip(dayName);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DayToggle::paintEvent(QPaintEvent*) {
    const TvlPalette& p = tvlPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of one pixel leaves room for the outline, which is drawn half inside and half
    // outside the path and would otherwise be cut at the widget's edge.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal r = circle.width() / 2;
    painter.setPen(QPen(isChecked() ? p.accent : p.borderStrong, 1));
    painter.setBrush(isChecked() ? p.accent : p.surfaceSunken);
    painter.drawEllipse(circle);
    // A press takes the stronger tint even while the pointer is over the button, as isDown() picks
    // the opacity.
    if (underMouse() || isDown()) paintStateLayer(painter, circle, r, p.text, isDown() ? 0.12 : 0.06);
    QFont f = font();
    f.setBold(true);
    painter.setFont(f);
    // White on the accent, as the accent containers are drawn throughout.
    painter.setPen(isChecked() ? QColor(Qt::white) : p.textSubtle);
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (showsFocus(*this)) paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), r, p.accentStrong);
}

void DayToggle::keyPressEvent(QKeyEvent* event) {
    // A key that clickOnReturn() has dealt with stops here; the rest go to the base class, which
    // handles Space.
    if (clickOnReturn(*this, event)) return;
    QAbstractButton::keyPressEvent(event);
}

// Limits clicks to the round shape instead of the whole rectangle. In a 40 by 40 toggle the centre
// is (20, 20) and the radius 20, so the point (2, 2) gives 324 + 324 = 648, more than 400, and
// misses.
bool DayToggle::hitButton(const QPoint& pos) const {
    const QPointF c = QRectF(rect()).center();
    const qreal dx = pos.x() - c.x();
    const qreal dy = pos.y() - c.y();
    return dx * dx + dy * dy <= (width() / 2.0) * (width() / 2.0);
}

// --- the sheet -----------------------------------------------------------------------------------------------------

BottomSheet* showMedicationSheet(QWidget* from, ProviderScope& scope, const QString& entryUuid, const QString& title) {
    BottomSheet* layer = (new MedicationSheet(scope, entryUuid, title))->showFrom(from);
    layer->setObjectName(QStringLiteral("medicationSheetLayer"));
    return layer;
}

MedicationSheet::MedicationSheet(ProviderScope& scope, QString entryUuid, QString title, QWidget* parent)
    : FormSheet(QStringLiteral("medicationSheet"), title, parent), scope_(scope), entryUuid_(std::move(entryUuid)) {
    titleLabel()->setObjectName(QStringLiteral("sheetTitle"));
    addWidget(new StyledLabel(QStringLiteral("Everything here is optional. Plenty of medications are taken as "
                                             "needed, and a record with no schedule is a complete one."),
                              &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, nullptr));
    // Any amount is taken, as long as a line holds.
    amount_ = addText(QStringLiteral("Amount"), QStringLiteral("medicationAmount"),
                      {.required = false, .maxChars = 32767,
                       .placeholder = QStringLiteral("50 mg \u00b7 two tablets \u00b7 1 ml")});

    auto* when = new QWidget;
    auto* column = new QVBoxLayout(when);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionLabel(QStringLiteral("WHEN"), when));
    column->addSpacing(4);
    times_ = new QWidget(when);
    times_->setObjectName(QStringLiteral("medicationTimes"));
    // showSchedule() fills this layout later and reaches it through times_->layout(), so it must
    // be in place before the schedule is loaded.
    new FlowLayout(times_, 8, 8);
    times_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(times_);
    column->addSpacing(12);
    auto* dayRow = new QHBoxLayout;
    dayRow->setSpacing(4);
    for (int i = 0; i < 7; ++i) {
        auto* day = new DayToggle(QLatin1String(kDays[i].letter), QLatin1String(kDays[i].name), when);
        day->setObjectName(QStringLiteral("med-day-%1").arg(i));
        // This listens to clicked, not toggled: showSchedule() calls setChecked(), which can emit
        // toggled and would flip the bit back, but does not emit clicked.
        connect(day, &QAbstractButton::clicked, this, [this, i] { toggleDay(i); });
        dayRow->addWidget(day);
        days_.append(day);
    }
    dayRow->addStretch(1);
    column->addLayout(dayRow);
    column->addSpacing(2);
    daysLabel_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, when,
                                 QStringLiteral("medicationDays"));
    column->addWidget(daysLabel_);
    column->addSpacing(16);
    column->addWidget(new Divider(when));
    today_ = new SwitchRow(QStringLiteral("Show on the Today screen"),
                           QStringLiteral("A reminder you see when you open the app."), when);
    today_->setObjectName(QStringLiteral("medicationToday"));
    connect(today_, &SwitchRow::toggled, this, [this](bool on) { schedule_.onDashboard = on; });
    column->addWidget(today_);
    notify_ = new SwitchRow(QStringLiteral("Send a notification"),
                            QStringLiteral("Not available on this platform \u2014 the desktop build does not schedule "
                                           "notifications."),
                            when);
    notify_->setObjectName(QStringLiteral("medicationNotify"));
    // No handler is connected either, so the stored notify value is shown and stays in schedule_
    // as it was read.
    notify_->setEnabled(false);
    column->addWidget(notify_);
    addWidget(when);
    addWidget(new StyledLabel(QStringLiteral("This is a note and a reminder. Tarvolin does not know what doses "
                                             "are normal, does not check for interactions, and does not change "
                                             "any calculation because of what you take."),
                              &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, nullptr));

    clearButton_ = new TvlButton(QStringLiteral("Clear"), TvlButton::Variant::text);
    clearButton_->setObjectName(QStringLiteral("medicationClear"));
    connect(clearButton_, &QAbstractButton::clicked, this, &MedicationSheet::clear);
    addLeadingButton(clearButton_);
    saveButton()->setObjectName(QStringLiteral("medicationSave"));
    setSave(QStringLiteral("Save"), [this] { return write(); });
    // Until loaded() has run, schedule_ holds only default values, which stand for nothing the
    // user has entered or stored.
    setLoading(true);

    std::shared_ptr<HealthRepository> repo = scope_.read(healthRepositoryProvider);
    const auto failed = [this](std::exception_ptr error) {
        // The sheet stays on its progress ring; the reason goes where every failed read of a screen goes.
        OverlayHost::of(this).showSnackBar(QStringLiteral("Could not read the schedule: ") + errorText(error));
    };
    // The read captures the repository and the uuid by value, so it does not depend on the sheet's
    // members while it runs.
    whenDone(
        futureFrom([repo, uuid = entryUuid_] { return repo->scheduleFor(uuid); }), this,
        [this, failed](const std::optional<MedicationSchedule>& schedule) {
            // An exception while the form is being filled is reported in the same way as a failed
            // read.
            try {
                loaded(schedule);
            } catch (...) {
                failed(std::current_exception());
            }
        },
        failed);
}

MedicationSheet::~MedicationSheet() = default;

// An entry without a stored schedule starts from a default one. schedule_ is assigned before the
// controls are set, because the Today switch's handler writes into it and showSchedule() draws
// from it.
void MedicationSheet::loaded(const std::optional<MedicationSchedule>& stored) {
    schedule_ = stored.value_or(MedicationSchedule{});
    amount_->setText(schedule_.dose.value_or(QString()));
    today_->setChecked(schedule_.onDashboard);
    notify_->setChecked(schedule_.notify);
    showSchedule();
    setLoading(false);
    amount_->setFocus(Qt::OtherFocusReason);
}

// Makes the time chips anew and sets the day toggles and their label from schedule_. It has to
// follow each change to the times or days, or the sheet would show something other than what
// write() stores.
void MedicationSheet::showSchedule() {
    QLayout* flow = times_->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // A chip's own remove signal can lead here, so deleting it at once would destroy an
            // object still in use. It is hidden now and deleted once control is back in the event
            // loop.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands over the layout item, which must be freed here; that does not delete the
        // widget it refers to.
        delete item;
    }
    for (int minutes : schedule_.timesOfDay) {
        auto* chip = new TvlChip(formatMinutes(minutes), TvlChip::Kind::input, times_);
        chip->setObjectName(QStringLiteral("medicationTime_%1").arg(minutes));
        chip->setAccessibleName(formatMinutes(minutes));
        connect(chip, &TvlChip::removeRequested, this, [this, minutes] { removeTime(minutes); });
        flow->addWidget(chip);
    }
    auto* add = new TvlChip(QStringLiteral("Add a time"), TvlChip::Kind::action, times_);
    add->setObjectName(QStringLiteral("medicationAddTime"));
    add->setLeadingIcon(icon(u"add"));
    connect(add, &QAbstractButton::clicked, this, [this] {
        // The sheet may be gone by the time a time is picked, hence the guarded pointer. Times are
        // minutes after midnight, so 8 * 60 is 480, eight in the morning.
        QPointer<MedicationSheet> self(this);
        pickTime(this, QStringLiteral("Add a time"), 8 * 60, [self](int minutes) {
            if (self) self->addTime(minutes);
        });
    });
    flow->addWidget(add);
    // Shifting by i brings that day's bit to the bottom. With a mask of 31 the days 0 to 4 give 1,
    // and days 5 and 6 give 0: Monday to Friday are ticked.
    for (int i = 0; i < days_.size(); ++i) days_[i]->setChecked((schedule_.daysMask >> i) & 1);
    daysLabel_->setText(schedule_.daysLabel());
}

QStringList MedicationSheet::timeLabels() const {
    QStringList out;
    for (int minutes : schedule_.timesOfDay) out.append(formatMinutes(minutes));
    return out;
}

QString MedicationSheet::daysText() const { return daysLabel_->text(); }

void MedicationSheet::addTime(int minutes) {
    // Valid minutes run from 0 to 1439. A value outside that range or one already listed is
    // dropped without a redraw.
    if (minutes < 0 || minutes >= 24 * 60 || schedule_.timesOfDay.contains(minutes)) return;
    schedule_.timesOfDay.append(minutes);
    // Sorting keeps the chips in order of the day whatever order they were added in: 840 added to
    // 480 and 1200 lands between them.
    std::sort(schedule_.timesOfDay.begin(), schedule_.timesOfDay.end());
    showSchedule();
    focusAddChip();
}

void MedicationSheet::removeTime(int minutes) {
    // Takes out every occurrence of the value, and leaves the list as it is when there is none.
    schedule_.timesOfDay.removeAll(minutes);
    showSchedule();
    focusAddChip();
}

void MedicationSheet::focusAddChip() {
    // The chips were made again; the keyboard stays where the user was working.
    for (QWidget* w : times_->findChildren<QWidget*>(QStringLiteral("medicationAddTime"))) {
        // The add chip that showSchedule() replaced is still a child with the same object name
        // until its deferred deletion runs, so hidden ones are passed over.
        if (!w->isHidden()) w->setFocus(Qt::OtherFocusReason);
    }
}

void MedicationSheet::toggleDay(int index) {
    // The exclusive or flips one bit and leaves the others alone: 127 with index 6 becomes 63, and
    // a second click restores 127. The last day can be unticked too, which leaves 0.
    schedule_.daysMask ^= (1 << index);
    showSchedule();
}

// Merges the dose field into a copy of schedule_ and stores the result as a whole, leaving the
// working copy untouched.
QFuture<void> MedicationSheet::write() const {
    const QString dose = amount_->text();
    MedicationSchedule::Changes changes;
    if (dose.isEmpty()) {
        // An empty field asks outright for the dose to be removed, so one loaded earlier does not
        // survive in the copy.
        changes.clearDose = true;
    } else {
        changes.dose = dose;
    }
    const MedicationSchedule schedule = schedule_.copyWith(changes);
    std::shared_ptr<HealthRepository> repo = scope_.read(healthRepositoryProvider);
    return repo->setSchedule(entryUuid_, schedule);
}

// Removes the stored schedule at once, without going through write(); edits not yet saved are lost
// when the sheet closes.
void MedicationSheet::clear() {
    std::shared_ptr<HealthRepository> repo = scope_.read(healthRepositoryProvider);
    QPointer<MedicationSheet> self(this);
    // The closing row may stand under the scrolled part, outside the form: it is held on its own.
    runAction(OverlayHost::of(this), ActionControls({this, cancelButton(), saveButton(), clearButton_}),
              [repo, uuid = entryUuid_] { return repo->clearSchedule(uuid); },
              [self] {
                  // The sheet may have been destroyed while the removal was running, so it is
                  // closed only if it still exists.
                  if (self) self->closeSheet();
              });
}

}  // namespace tvl
