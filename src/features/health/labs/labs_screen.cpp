/*
 * Shows recorded lab panels as a list of cards and opens a page for one panel with its results.
 * Both screens work the same way: the constructor builds the fixed parts and then calls rebuild,
 * which watches a provider, chooses between message, loading and content, and matches the cards or
 * rows to the data by uuid. A click on a card goes through openLabPanel, which pushes the panel
 * page on the page stack. Deleting a result or a panel goes to the repository through runAction,
 * and the list is only changed by the next rebuild.
 */
#include "features/health/labs/labs_screen.h"

#include "features/health/health_texts.h"
#include "features/common/field_widgets.h"
#include "features/health/labs/lab_sheets.h"
#include "features/common/keyed_widgets.h"
#include "features/common/write_action.h"
#include "platform/text/error_text.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/card.h"
#include "platform/ui/empty_state.h"
#include "platform/ui/fab.h"
#include "platform/ui/focus_visibility.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/theme_host.h"
#include "state/health/lab_providers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

// The note under a panel's results, on a shaded box.
class ShadedNote final : public QWidget {
public:
    ShadedNote(const QString& text, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("labRangesNote"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        // The label is a child widget, so Qt paints it after this widget and the text lies on top
        // of the box drawn in paintEvent. The margins of 12 keep the text clear of the corners,
        // which have a radius of 8.
        layout->addWidget(new StyledLabel(text, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this, QStringLiteral("labRangesNoteText")));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colour is read from the palette at each paint rather than stored, so a repaint after
        // a palette change already uses the new one.
        painter.setBrush(tvlPalette().surfaceSunken);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

}  // namespace

// The stack is looked up before the screen is created, so a widget outside any stack gets false
// and no screen is left without an owner.
bool openLabPanel(QWidget* from, ProviderScope& scope, const QString& panelUuid) {
    PageStack* stack = PageStack::of(from);
    if (!stack) return false;
    stack->push(new LabPanelScreen(scope, panelUuid));
    return true;
}

QWidget* makeLabsTab(ProviderScope& scope, QWidget* parent) { return new LabsScreen(scope, parent); }

// --- the list of panels --------------------------------------------------------------------------------------------

LabPanelCard::LabPanelCard(ProviderScope& scope, const LabPanelDetail& panel, QWidget* parent)
    : QWidget(parent), scope_(scope), panel_(panel.panel) {
    // The labels are created empty and filled by setPanel at the end, so a new card and an updated
    // one go through the same code. That call has to stay last, because setPanel uses the frame
    // and all three labels.
    setObjectName(QStringLiteral("labPanelCard_") + panel_.uuid);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new TvlCard(this);
    card_->setObjectName(QStringLiteral("labPanelCardFrame"));
    card_->setClickable(true);
    outer->addWidget(card_);
    name_ = new StyledLabel(QString(), &TvlTextTheme::titleMedium, &TvlPalette::text, card_, QStringLiteral("labPanelCardName"));
    card_->contentLayout()->addWidget(name_);
    // The card needs the label's own resize events as well as its own, since the cut of the name
    // depends on the label's width; see eventFilter.
    name_->installEventFilter(this);
    meta_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, card_, QStringLiteral("labPanelCardMeta"));
    card_->contentLayout()->addWidget(meta_);
    summary_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card_, QStringLiteral("labPanelCardSummary"));
    card_->contentLayout()->addWidget(summary_);
    connect(card_, &TvlCard::clicked, this, [this] { openLabPanel(this, scope_, panel_.uuid); });
    setPanel(panel);
}

// Also called on a card already in the list, so whatever depends on the panel is set again here.
// panel_ is replaced first because refitName cuts the name from panel_, not from the text in the
// label.
void LabPanelCard::setPanel(const LabPanelDetail& panel) {
    panel_ = panel.panel;
    refitName();
    card_->setAccessibleName(panel_.name);
    meta_->setText(labCardMetaLine(panel_));
    summary_->setText(labPanelSummary(panel));
    // One result outside its range is enough for the warning colour. The role is set in both
    // cases, so a card whose last such result was deleted goes back to the muted colour.
    warning_ = !panel.outsideRange().isEmpty();
    followTextStyle(*summary_, &TvlTextTheme::bodySmall, warning_ ? &TvlPalette::warning : &TvlPalette::textMuted);
}

// Starts from the full name on every call, so a name that was cut on a narrow card grows back when
// the card gets wider.
void LabPanelCard::refitName() {
    // At most two lines: the name is cut with an ellipsis after the second, at the width the card gives it now.
    const QFontMetrics fm(name_->font());
    // The floor of 40 keeps the measurement usable while the label has little or no width, as it
    // may before the first layout.
    const int width = std::max(40, name_->contentsRect().width());
    // Counts lines by wrapping the text in a rectangle too tall to limit it and dividing the
    // height by the line spacing: a height of 60 at a spacing of 20 gives 3, which is over the
    // limit of two.
    const auto lines = [&fm, width](const QString& text) {
        return fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text).height() / fm.lineSpacing();
    };
    QString shown = panel_.name;
    if (lines(shown) > 2) {
        while (shown.size() > 1 && lines(shown + QStringLiteral("\u2026")) > 2) shown.chop(1);
        // Trimming takes away a space left at the cut, so the ellipsis follows the last word
        // directly. The loop above measures with the ellipsis added, so the finished text has been
        // checked at its full length, and at least one character stays.
        shown = shown.trimmed() + QStringLiteral("\u2026");
    }
    // The tooltip carries the full name only while the label shows a cut one; an empty string
    // removes a tooltip set earlier.
    name_->setToolTip(shown == panel_.name ? QString() : panel_.name);
    // Setting the text can resize the label, and the event filter answers a resize with another
    // refit. Skipping an unchanged text lets that chain come to an end.
    if (name_->text() != shown) name_->setText(shown);
}

void LabPanelCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refitName();
}

bool LabPanelCard::eventFilter(QObject* watched, QEvent* event) {
    // The name's own width is settled by the card's layout after the card itself was resized.
    if (watched == name_ && event->type() == QEvent::Resize) refitName();
    return QWidget::eventFilter(watched, event);
}

QString LabPanelCard::nameText() const { return name_->text(); }
QString LabPanelCard::metaText() const { return meta_->text(); }
QString LabPanelCard::summaryText() const { return summary_->text(); }

LabsScreen::LabsScreen(ProviderScope& scope, QWidget* parent)
    : HealthPage(scope, QStringLiteral("labsScreen"), nullptr, parent) {
    auto* empty = new EmptyState(QStringLiteral("science"), QStringLiteral("No lab results recorded"),
                                 QStringLiteral("Type in a panel from a report and the app will keep it, show it "
                                                "against your own earlier results, and include it in an export. It "
                                                "stays on this device."));
    empty->setObjectName(QStringLiteral("labsEmpty"));
    empty->setPartNames(QStringLiteral("labsEmpty"));
    empty->setNote(QStringLiteral("Tarvolin does not supply reference ranges and does not interpret results. It "
                                  "records what your report says."));
    setEmpty(empty);
    addFab(QStringLiteral("Add a panel"), QStringLiteral("labsAddPanel"));
    // Inside the constructor the plain name scope means the parameter, which the lambda does not
    // capture, so the accessor is called through this.
    connect(fab(), &QAbstractButton::clicked, this, [this] { showAddPanelSheet(this, this->scope()); });
    // Runs last because it may show the empty state at once, which setEmpty must have received by
    // then.
    rebuild();
}

LabsScreen::~LabsScreen() = default;

// An error is tested before data, and loading is shown only when there is neither. The cards are
// matched before the test for an empty list, so deleting the last panel also passes through the
// sync and leaves no stale entry behind the empty state.
void LabsScreen::rebuild() {
    const auto& panels = watch(labPanelsProvider);
    if (panels.hasError()) return showMessage(QStringLiteral("Could not load lab results: ") + panels.errorText());
    if (!panels.hasData()) return showLoading();
    syncKeyedWidgets(
        column(), 0, cards_, panels.value(), [](const LabPanelDetail& p) { return p.panel.uuid; },
        [this](const LabPanelDetail& p) { return new LabPanelCard(scope(), p); },
        [](LabPanelCard* card, const LabPanelDetail& p) { card->setPanel(p); });
    if (panels.value().isEmpty()) return showEmpty();
    showContent();
}

// Walks the layout instead of cards_, because a QHash has no order and callers get the cards as
// they appear on screen. Layout items that are not cards fail the cast and are passed over.
QList<LabPanelCard*> LabsScreen::cards() const {
    QList<LabPanelCard*> out;
    for (int i = 0; i < column()->count(); ++i) {
        if (auto* card = qobject_cast<LabPanelCard*>(column()->itemAt(i)->widget())) out.append(card);
    }
    return out;
}

// --- one result ----------------------------------------------------------------------------------------------------

LabResultRow::LabResultRow(ProviderScope& scope, LabResult result, QWidget* parent)
    : SwipeRow(0.12, parent), scope_(scope), result_(std::move(result)) {
    setObjectName(QStringLiteral("labResultRow_") + result_.uuid);
    // The row takes focus by Tab, which the Delete key needs, but not by a click.
    setFocusPolicy(Qt::TabFocus);
    QWidget* content = front();
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    name_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::text, content, QStringLiteral("labResultName"));
    left->addWidget(name_);
    reference_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, content, QStringLiteral("labResultReference"));
    left->addWidget(reference_);
    // Both columns end in a stretch, so name and value stay level at the top when one side has a
    // second line and the other does not.
    left->addStretch(1);
    row->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    value_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textSubtle, content, QStringLiteral("labResultValue"));
    value_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    right->addWidget(value_);
    flag_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::warning, content, QStringLiteral("labResultFlag"));
    flag_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    right->addWidget(flag_);
    right->addStretch(1);
    row->addLayout(right);
    // Clicks and drags reach the row, which does the swiping.
    for (QWidget* w : {static_cast<QWidget*>(name_), static_cast<QWidget*>(reference_),
                       static_cast<QWidget*>(value_), static_cast<QWidget*>(flag_), content}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Passes the row its own member, so the assignment inside setResult changes nothing and only
    // the labels are filled.
    setResult(result_);
    connect(this, &SwipeRow::removeRequested, this, &LabResultRow::remove);
}

// Fills the row from one result and can be called again when it changes. The flag has three
// outcomes: "high" is shown as text, "normal" is known but hidden, and no flag at all is hidden
// too. restyle tells the last two apart by the colour of the value.
void LabResultRow::setResult(const LabResult& result) {
    result_ = result;
    name_->setText(result.name);
    reference_->setText(labReferenceText(result));
    value_->setText(labValueText(result));
    const std::optional<QString> flag = LabRepository::flagFor(result);
    const bool showFlag = flag && *flag != QStringLiteral("normal");
    flag_->setText(showFlag ? *flag : QString());
    flag_->setVisible(showFlag);
    setAccessibleName(result.name + QStringLiteral(": ") + value_->text());
    setToolTip(QStringLiteral("Swipe left or press Delete to remove this result"));
    restyle();
    // Showing or hiding the flag line can change the height the row needs, so the layout is asked
    // to measure it again.
    updateGeometry();
}

void LabResultRow::restyle() {
    const std::optional<QString> flag = LabRepository::flagFor(result_);
    ColorRole role = &TvlPalette::textSubtle;
    // Comparing an empty optional with a string gives false, so a result without a flag falls
    // through both tests and keeps textSubtle.
    if (flag == QStringLiteral("low") || flag == QStringLiteral("high") || flag == QStringLiteral("abnormal")) {
        role = &TvlPalette::warning;
    } else if (flag == QStringLiteral("normal")) {
        role = &TvlPalette::textMuted;
    }
    followTextStyle(*value_, &TvlTextTheme::bodyMedium, role);
}

QString LabResultRow::nameText() const { return name_->text(); }
QString LabResultRow::referenceText() const { return reference_->text(); }
QString LabResultRow::valueText() const { return value_->text(); }
// isHidden reports only an explicit hide, so the flag is also returned while the row or its page
// is not yet on screen, where isVisible would be false.
QString LabResultRow::flagText() const { return flag_->isHidden() ? QString() : flag_->text(); }
QColor LabResultRow::valueColor() const {
    // A widget may not have its final palette before it is polished, so this is forced before the
    // colour is read.
    value_->ensurePolished();
    return value_->palette().color(QPalette::WindowText);
}

void LabResultRow::remove() {
    // A second swipe or key press while the delete is running ends here, so one row starts one
    // delete at a time. The mark is cleared only in the busy callback below.
    if (deleting_) return;
    deleting_ = true;
    std::shared_ptr<LabRepository> repo = scope_.read(labRepositoryProvider);
    QPointer<LabResultRow> self(this);
    // After a failure the row comes back (its result is still stored) and the failure shows like any failed write.
    const ActionControls removing = ActionControls::busy(
        this,
        [self](bool on) {
            if (on) return;
            self->deleting_ = false;
            self->restore();
        },
        BusyUntil::failure);
    // The action holds its own copies of the repository pointer and the uuid, so it does not
    // depend on the row still existing when it runs.
    runAction(OverlayHost::of(this), removing, [repo, uuid = result_.uuid] { return repo->deleteResult(uuid); });
}

// --- one panel -----------------------------------------------------------------------------------------------------

LabPanelScreen::LabPanelScreen(ProviderScope& scope, QString panelUuid, QWidget* parent)
    : RecordPage(scope, QStringLiteral("labPanelScreen"), QString(), parent, &TvlTextTheme::bodyMedium),
      panelUuid_(std::move(panelUuid)) {
    appBar()->setObjectName(QStringLiteral("labPanelAppBar"));
    QPointer<LabPanelScreen> self(this);
    appBar()->setBackAction([self] {
        if (!self) return;
        // Pops only while this page is on top, so a repeated press cannot take away the page below
        // it.
        if (PageStack* stack = PageStack::of(self); stack && stack->top() == self) stack->pop();
    });
    meta_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, nullptr, QStringLiteral("labPanelMeta"));
    column()->addWidget(meta_);
    noResults_ = new StyledLabel(QStringLiteral("No results entered on this panel yet."), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, nullptr, QStringLiteral("labPanelNoResults"));
    column()->addWidget(noResults_);
    // The rows get a box and layout of their own, so the sync can count from index 0 without
    // regard to the labels above and the note below.
    auto* rowsBox = new QWidget;
    rowsColumn_ = new QVBoxLayout(rowsBox);
    rowsColumn_->setContentsMargins(0, 0, 0, 0);
    rowsColumn_->setSpacing(2);
    column()->addWidget(rowsBox);
    column()->addWidget(new ShadedNote(QStringLiteral("Ranges shown here are the ones your laboratory printed. "
                                                      "Tarvolin does not supply ranges of its own and does not "
                                                      "interpret results. Discuss anything flagged with the clinician "
                                                      "who ordered the test."),
                                       nullptr));
    addFab(icon(u"add"), QStringLiteral("Add a result"), QStringLiteral("labPanelAddResult"));
    // Hidden until rebuild has found the panel, since a result needs a panel to be added to.
    fab()->hide();
    connect(fab(), &QAbstractButton::clicked, this, [this] { showAddResultSheet(this, this->scope(), panelUuid_); });
    rebuild();
}

LabPanelScreen::~LabPanelScreen() = default;

QString LabPanelScreen::metaText() const { return meta_->text(); }

QList<LabResultRow*> LabPanelScreen::rows() const {
    QList<LabResultRow*> out;
    for (int i = 0; i < rowsColumn_->count(); ++i) {
        if (auto* row = qobject_cast<LabResultRow*>(rowsColumn_->itemAt(i)->widget())) out.append(row);
    }
    return out;
}

// Separates four states: an error, still loading, loaded but without a panel, and loaded with one.
// The third occurs when the panel was deleted while its page was open.
void LabPanelScreen::rebuild() {
    const auto& detail = watch(labPanelProvider(panelUuid_));
    const bool page = detail.hasData() && detail.value().has_value();
    fab()->setVisible(page);
    if (!page) {
        appBar()->setTitle(QString());
        appBar()->clearActions();
        // Must be cleared together with the actions. If it kept its old value, the test further
        // down would take the delete button as present and not add it again when the panel comes
        // back.
        deleteAction_ = nullptr;
    }
    if (detail.hasError()) return showMessage(detail.errorText());
    if (!detail.hasData()) return showLoading();
    if (!detail.value()) return showMessage(QStringLiteral("That panel no longer exists."));
    const LabPanelDetail& d = *detail.value();
    panelName_ = d.panel.name;
    appBar()->setTitle(d.panel.name);
    // rebuild runs again after each change of the panel, and this test keeps it from adding a
    // second delete button.
    if (!deleteAction_) {
        deleteAction_ = appBar()->addAction(icon(u"delete_outline"), QStringLiteral("Delete this panel"),
                                           [this] { confirmDelete(); });
        deleteAction_->setObjectName(QStringLiteral("labPanelDelete"));
    }
    meta_->setText(labScreenMetaLine(d.panel));
    noResults_->setVisible(d.results.isEmpty());
    syncKeyedWidgets(
        rowsColumn_, 0, rows_, d.results, [](const LabResult& r) { return r.uuid; },
        [this](const LabResult& r) { return new LabResultRow(scope(), r); },
        [](LabResultRow* row, const LabResult& r) { row->setResult(r); });
    showContent();
}

// Asks first and deletes only on a clear yes. The name in the question is the one stored by the
// last rebuild.
void LabPanelScreen::confirmDelete() {
    auto* text = new StyledLabel(QStringLiteral("Every result on \"") + panelName_ +
                                 QStringLiteral("\" goes with it. A result without its date and laboratory has lost "
                                                "what made it meaningful."), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, nullptr, QStringLiteral("labDeleteText"));
    TvlDialog* dialog = OverlayHost::of(this).showDialog(text, QStringLiteral("Delete this panel?"));
    dialog->setObjectName(QStringLiteral("labDeleteDialog"));
    // The order of the two buttons matters: the answer is the button's index, so Keep has to be
    // added first to be 0 and Delete second to be 1.
    TvlButton* keep = dialog->addButton(QStringLiteral("Keep"), TvlDialog::Role::text);
    keep->setObjectName(QStringLiteral("labDeleteKeep"));
    dialog->setDefaultButton(keep);
    dialog->addButton(QStringLiteral("Delete"), TvlDialog::Role::danger)
        ->setObjectName(QStringLiteral("labDeleteConfirm"));
    QPointer<LabPanelScreen> self(this);
    connect(dialog, &ModalLayer::finished, this, [self](const QVariant& result) {
        // The second button closes with its index, 1; anything else is no.
        if (!self || result != QVariant(1)) return;
        std::shared_ptr<LabRepository> repo = self->read(labRepositoryProvider);
        runAction(
            OverlayHost::of(self), {self->appBar()}, [repo, uuid = self->panelUuid_] { return repo->deletePanel(uuid); },
            [self] {
                if (!self) return;
                // By the time the delete has finished the user may have gone back or opened
                // another page, so the page is popped only if it still exists and is on top.
                if (PageStack* stack = PageStack::of(self); stack && stack->top() == self) stack->pop();
            });
    });
}

}  // namespace tvl
