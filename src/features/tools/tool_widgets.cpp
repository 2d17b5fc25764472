/*
 * Builds the parts the tool pages are made of and turns typed text into numbers. A ToolField
 * filters keystrokes loosely, readDecimal() and readWhole() decide whether the text is a number,
 * and readWithin() adds the range check and writes its refusal back into the field's note. NoteBox
 * and ShareBar store a ColorRole, a palette member rather than a colour, and look it up at paint
 * time, so a theme change needs only a repaint.
 */
#include "features/tools/tool_widgets.h"

#include "features/common/page_navigation.h"
#include "platform/text/number_format.h"

#include "platform/ui/app_bar.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/section_label.h"
#include "platform/ui/theme_host.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

const QRegularExpression& decimalPattern() {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
    return pattern;
}

}  // namespace

std::optional<double> readDecimal(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QStringLiteral(".") || !decimalPattern().match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<qint64> readWhole(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // A plain range check rather than QChar::isDigit(), which also accepts digits of other
    // scripts. Signs are refused here too, so a result is never negative.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qint64 value = t.toLongLong(&ok, 10);
    // Digits alone can still overflow: 9223372036854775807 is the last value that fits, and one
    // more fails here.
    if (!ok) return std::nullopt;
    return value;
}

// Both ends of the range count as inside: with 50 to 272, 272 is returned, while 272.5 gives none
// and a warning. Only that refusal writes the note; an accepted number leaves an earlier note in
// place.
std::optional<double> readWithin(ToolField& field, const ToolRange& range) {
    const std::optional<double> value = readDecimal(field.text());
    if (!value) return std::nullopt;
    if (*value >= range.min && *value <= range.max) return value;
    const QString unit = field.unit().isEmpty() ? QString() : QLatin1Char(' ') + field.unit();
    field.setNote(QStringLiteral("Enter ") + formatTrimmed(range.min, 1) + QStringLiteral(" to ") +
                      formatTrimmed(range.max, 1) + unit + QStringLiteral(": ") + range.why + QLatin1Char('.'),
                  ToolField::NoteTone::warning);
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------------------------

ToolPage::ToolPage(ProviderScope& scope, const QString& title, const QString& objectName, QWidget* parent)
    : RecordPage(scope, objectName, title, parent) {
    // Takes the focus itself when nothing on it types, so Escape still goes back.
    setFocusPolicy(Qt::ClickFocus);
    appBar()->setObjectName(QStringLiteral("appBar"));
    appBar()->setBackAction([this] { goBack(); });
    // A readable measure on a wide window; the column takes the whole width of a narrow one.
    constexpr int kToolPadding = 16;
    // The limit is 760 + 2 * 16 = 792: the padding is added so that it does not eat into the 760
    // pixels meant for content.
    setMaxContentWidth(760 + 2 * kToolPadding);
    setColumnSpacing(QMargins(kToolPadding, kToolPadding, kToolPadding, kToolPadding), 12);
    showContent();
}

void ToolPage::goBack() { popPage(this); }

// Escape arrives here when the focused child leaves it unhandled; accepting it keeps it from
// travelling on to the parent. Other keys take the base class's path.
void ToolPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        goBack();
        event->accept();
        return;
    }
    RecordPage::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------------------------

ToolField::ToolField(const QString& label, Kind kind, const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    label_ = new StyledLabel(label, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this);
    label_->setObjectName(objectName + QStringLiteral("Label"));
    label_->setWordWrap(false);
    layout->addWidget(label_);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(objectName + QStringLiteral("Edit"));
    edit_->setAccessibleName(label);
    // The filter lets several points through, so 1.2.3 can be typed; readDecimal() refuses it
    // later.
    const QRegularExpression filter(kind == Kind::decimal ? QStringLiteral("[0-9.]*") : QStringLiteral("[0-9]*"));
    edit_->setValidator(new QRegularExpressionValidator(filter, edit_));
    edit_->setInputMethodHints(kind == Kind::decimal ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    edit_->installEventFilter(this);
    layout->addWidget(edit_);
    // The unit is a child of the edit outside any layout, so placeUnit() must position it.
    unitLabel_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, edit_);
    unitLabel_->setWordWrap(false);
    unitLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    unitLabel_->hide();
    note_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this);
    note_->setObjectName(objectName + QStringLiteral("Note"));
    note_->hide();
    layout->addWidget(note_);
    // textEdited fires for typing but not for setText(), so a page can fill a field without
    // setting off edited().
    connect(edit_, &QLineEdit::textEdited, this, &ToolField::edited);
    // Enter moves on, as Tab does: a field has nothing to submit.
    connect(edit_, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
}

QString ToolField::text() const { return edit_->text(); }
void ToolField::setText(const QString& text) { edit_->setText(text); }
QString ToolField::label() const { return label_->text(); }

void ToolField::setLabel(const QString& label) {
    label_->setText(label);
    edit_->setAccessibleName(label);
}

void ToolField::setUnit(const QString& unit) {
    if (unit_ == unit) return;
    unit_ = unit;
    unitLabel_->setText(unit);
    unitLabel_->setVisible(!unit.isEmpty());
    placeUnit();
}

void ToolField::setNote(const QString& note, NoteTone tone) {
    note_->setText(note);
    // Set with each note, so a muted note after a warning loses the warning colour.
    followTextStyle(*note_, &TvlTextTheme::bodySmall,
                    tone == NoteTone::warning ? &TvlPalette::warning : &TvlPalette::textMuted);
    note_->setVisible(!note.isEmpty());
}

QString ToolField::note() const { return note_->isVisible() ? note_->text() : QString(); }

// Places the unit again when the edit's size or font changes, since no layout does it. The event
// is only observed: the base class's answer is returned and the edit still gets it.
bool ToolField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)) placeUnit();
    return QWidget::eventFilter(watched, event);
}

// Keeps typed text clear of the unit. A unit 20 wide in an edit 200 wide gives a right margin of
// 28 and a label at x = 200 - 20 - 12 = 168, 12 pixels short of the edge.
void ToolField::placeUnit() {
    if (unit_.isEmpty()) {
        edit_->setTextMargins(0, 0, 0, 0);
        return;
    }
    const QSize s = unitLabel_->sizeHint();
    edit_->setTextMargins(0, 0, s.width() + 8, 0);
    unitLabel_->setGeometry(edit_->width() - s.width() - 12, (edit_->height() - s.height()) / 2, s.width(),
                            s.height());
}

// ---------------------------------------------------------------------------------------------------------------

NoteBox::NoteBox(ColorRole tone, const QString& objectName, QWidget* parent) : QFrame(parent), tone_(tone) {
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    label_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::text, this);
    label_->setObjectName(objectName + QStringLiteral("Text"));
    layout->addWidget(label_);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
}

void NoteBox::setText(const QString& text) { label_->setText(text); }
QString NoteBox::text() const { return label_->text(); }

void NoteBox::setTone(ColorRole tone) {
    tone_ = tone;
    update();
}

void NoteBox::paintEvent(QPaintEvent*) {
    QColor fill = tvlPalette().*tone_;
    QColor border = fill;
    fill.setAlphaF(0.12f);
    border.setAlphaF(0.40f);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // A 1-pixel pen is centred on its path; the half-pixel inset keeps the outline whole inside
    // the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// ---------------------------------------------------------------------------------------------------------------

ShareBar::ShareBar(int heightPx, const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    setFixedHeight(heightPx);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
}

void ShareBar::setValue(double share) {
    // std::clamp would hand NaN back, since comparisons with it are false; it would then also
    // never equal value_.
    const double v = std::isnan(share) ? 0.0 : std::clamp(share, 0.0, 1.0);
    if (v == value_) return;
    value_ = v;
    update();
}

void ShareBar::setFill(ColorRole fill) {
    fill_ = fill;
    update();
}

void ShareBar::paintEvent(QPaintEvent*) {
    const TvlPalette& palette = tvlPalette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double r = height() / 2.0;
    p.setBrush(palette.surfaceSunken);
    p.drawRoundedRect(QRectF(rect()), r, r);
    // Returning here keeps zero empty, as the minimum width below would otherwise draw a dot.
    if (value_ <= 0) return;
    p.setBrush(palette.*fill_);
    // The fill is at least as wide as it is high, so its ends stay round: in a bar 200 by 8, a
    // share of 0.01 is 2 pixels and is drawn as 8.
    p.drawRoundedRect(QRectF(0, 0, std::max(static_cast<double>(height()), width() * value_), height()), r, r);
}

// ---------------------------------------------------------------------------------------------------------------

ChipGroup* addChoiceChips(QBoxLayout* column, const QStringList& labels, const QString& namePrefix,
                          std::function<void(int)> onChoose, QWidget* parent) {
    // The holder owns the layout, the group and the chips, so the returned pointer lives only as
    // long as the holder.
    auto* holder = new QWidget(parent);
    holder->setObjectName(namePrefix + QStringLiteral("Chips"));
    auto* flow = new FlowLayout(holder);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* group = new ChipGroup(holder);
    for (int i = 0; i < labels.size(); ++i) {
        auto* chip = new TvlChip(labels[i], TvlChip::Kind::choice, holder);
        chip->setObjectName(namePrefix + QString::number(i));
        flow->addWidget(chip);
        group->addChip(chip);
        // Clicked rather than the group's change: tapping the selected chip counts as a choice too.
        QObject::connect(chip, &QAbstractButton::clicked, holder, [group, i, onChoose] {
            // The group is updated first, so onChoose finds the new selection already in place.
            group->setCheckedIndex(i);
            onChoose(i);
        });
    }
    column->addWidget(holder);
    return group;
}

TvlButton* toolButton(const QString& text, TvlButton::Variant variant, const QString& glyph,
                      const QString& objectName, QWidget* parent) {
    auto* button = new TvlButton(text, variant, parent);
    button->setObjectName(objectName);
    if (!glyph.isEmpty()) button->setGlyph(icon(glyph));
    return button;
}

QLabel* toolHeading(const QString& text, QWidget* parent) {
    auto* label = new SectionLabel(text.toUpper(), parent);
    label->setTone(SectionLabel::Tone::muted);
    return label;
}

}  // namespace tvl
