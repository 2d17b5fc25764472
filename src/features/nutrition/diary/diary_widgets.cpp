/*
 * Builds and checks the number entries the diary's sheets share, formats their figures, and opens
 * and closes those sheets. A figure field passes its text through one chain: problem() decides
 * whether the text is refused, check() turns that answer into the note and the error state, and
 * value() gives a number only for a text that problem() accepts. Typing and setText() both run
 * check(), but only typing emits edited(), so an owner can set text in its own refresh without
 * calling itself again.
 */
#include "features/nutrition/diary/diary_widgets.h"

#include "platform/text/number_format.h"
#include "platform/ui/labels.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"

#include <QLineEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace tvl {

// A whole number goes through qint64 so that it prints with plain digits and no exponent. The
// bound of 1e15 keeps the cast inside the range of qint64, and NaN, infinity and fractions take
// the other path: 2.0 gives "2" and 1.5 gives "1.5".
QString figureText(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
        return QString::number(static_cast<qint64>(value));
    }
    return shortestRoundTrip(value);
}

QString figureText(std::optional<double> value) { return value ? figureText(*value) : QString(); }

QString roundedText(double value) { return formatFixed(value, 0); }

// The ounces keep one decimal because a whole ounce is a coarse step: 150 g would read as 5 oz
// instead of 5.3 oz.
QString weightText(double grams, UnitSystem units) {
    if (units == UnitSystem::metric) return roundedText(grams) + QStringLiteral(" g");
    return formatFixed(grams / kGramsPerOunce, 1) + QStringLiteral(" oz");
}

// The limit is rounded down, so the note can't name a figure above the real one: 352.7 is written
// as 352.
QString perEntryLimitText(double largest, const QString& unit) {
    return QStringLiteral("At most ") + formatGrouped(static_cast<qint64>(std::floor(largest))) + QLatin1Char(' ') +
           unit + QStringLiteral(" in one entry; more is surely a slip of the keyboard.");
}

FigureField::FigureField(const QString& caption, const QString& unit, double largest, const QString& objectName,
                         QWidget* parent)
    : QWidget(parent), largest_(largest) {
    setObjectName(objectName);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    caption_ = new StyledLabel(caption, &TvlTextTheme::labelMedium, &TvlPalette::textMuted, this);
    caption_->setObjectName(objectName + QStringLiteral("Caption"));
    caption_->setVisible(!caption.isEmpty());
    column->addWidget(caption_);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    edit_ = new NumberField(NumberField::Mode::decimal, this);
    edit_->setObjectName(objectName + QStringLiteral("Edit"));
    edit_->setMaxDecimals(3);
    edit_->setMaxLength(maxChars);
    edit_->setAccessibleName(caption);
    edit_->setMinimumWidth(56);
    row->addWidget(edit_, 1);
    unit_ = new StyledLabel(unit, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, this);
    unit_->setObjectName(objectName + QStringLiteral("Unit"));
    unit_->setWordWrap(false);
    unit_->setVisible(!unit.isEmpty());
    row->addWidget(unit_);
    column->addLayout(row);
    note_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::danger, this);
    note_->setObjectName(objectName + QStringLiteral("Note"));
    note_->hide();
    reserveMessageLine(*note_);  // a refused text never moves the fields beside or under this one
    column->addWidget(note_);
    // textEdited comes from the user's typing and not from setText(). The check runs before
    // edited() is emitted, so a listener that asks isRefused() sees the answer for the new text.
    connect(edit_, &QLineEdit::textEdited, this, [this] {
        check();
        Q_EMIT edited();
    });
}

QString FigureField::text() const { return edit_->text(); }

void FigureField::setText(const QString& text) {
    edit_->setText(text);
    check();
}

void FigureField::setUnit(const QString& unit) {
    unit_->setText(unit);
    unit_->setVisible(!unit.isEmpty());
}

void FigureField::setCaption(const QString& caption) {
    caption_->setText(caption);
    caption_->setVisible(!caption.isEmpty());
    edit_->setAccessibleName(caption);
}

QString FigureField::caption() const { return caption_->text(); }

// Owners may call this on each refresh, so an unchanged limit returns at once. A changed one
// checks the text again, since a figure that was fine under the old limit may be refused under the
// new one, or the other way round.
void FigureField::setLargest(double largest, const QString& reason) {
    if (largest_ == largest && largestReason_ == reason) return;
    largest_ = largest;
    largestReason_ = reason;
    check();
}

void FigureField::setWholeOnly(bool wholeOnly) {
    wholeOnly_ = wholeOnly;
    edit_->setMode(wholeOnly ? NumberField::Mode::integer : NumberField::Mode::decimal);
    if (!wholeOnly) edit_->setMaxDecimals(3);
}

// The limit is held twice: the edit stops longer typing, and problem() compares the text with
// maxChars_. Both must change together.
void FigureField::setMaxChars(int chars) {
    maxChars_ = chars;
    edit_->setMaxLength(chars);
}

// An empty text is accepted here and reads as no value, so an owner that needs a figure must ask
// for it separately. The pattern has no sign or exponent, so "-1" and "1e5" are refused, while
// "2.5" passes unless the field takes whole numbers only.
QString FigureField::problem() const {
    const QString text = edit_->text().trimmed();
    if (text.isEmpty()) return {};
    static const QRegularExpression plainNumber(QStringLiteral("^[0-9]*(\\.[0-9]*)?$"));
    static const QRegularExpression plainWhole(QStringLiteral("^[0-9]+$"));
    // Checked as text first, so nothing out of bounds or non-finite ever reaches a conversion.
    if (text.size() > maxChars_ || !(wholeOnly_ ? plainWhole : plainNumber).match(text).hasMatch()) {
        return wholeOnly_ ? QStringLiteral("Type a whole number, such as 2000.")
                          : QStringLiteral("Type a number, such as 2000.");
    }
    const std::optional<double> v = edit_->value();
    if (v && (!std::isfinite(*v) || *v > largest_)) {
        return largestReason_.isEmpty() ? QStringLiteral("At most ") + figureText(largest_) : largestReason_;
    }
    return {};
}

std::optional<double> FigureField::value() const {
    if (!problem().isEmpty()) return std::nullopt;
    const std::optional<double> v = edit_->value();
    if (!v || *v < 0) return std::nullopt;
    return v;
}

// An empty field comes back as ok with no value, a refused one as not ok with no value.
FigureField::Reading FigureField::read() {
    check();
    return {!isRefused(), value()};
}

// Tells by the note's text and not by its visibility, because a label also counts as not visible
// while its window is hidden. The answer is that of the last check().
bool FigureField::isRefused() const { return !note_->text().isEmpty(); }

QString FigureField::note() const { return note_->text(); }

void FigureField::check() {
    const QString message = problem();
    note_->setText(message);
    note_->setVisible(!message.isEmpty());
    setFieldError(*edit_, !message.isEmpty());
}

TvlButton* diaryButton(const QString& text, TvlButton::Variant variant, const QString& objectName, QWidget* parent,
                       const QString& glyph) {
    auto* button = new TvlButton(text, variant, parent);
    button->setObjectName(objectName);
    if (!glyph.isEmpty()) button->setGlyph(icon(glyph));
    return button;
}

BottomSheet* showDiarySheet(QWidget* context, QWidget* content) {
    return OverlayHost::of(context).showBottomSheet(content);
}

// Walks up from the content itself and closes the nearest sheet, so a sheet further out stays
// open.
void closeSheetOf(QWidget* content, const QVariant& result) {
    for (QWidget* w = content; w; w = w->parentWidget()) {
        if (auto* sheet = qobject_cast<BottomSheet*>(w)) {
            sheet->close(result);
            return;
        }
    }
}

QVBoxLayout* diarySheetColumn(QWidget* sheet) {
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(10);
    return column;
}

void enterPresses(const QList<QLineEdit*>& fields, TvlButton* button) {
    for (QLineEdit* field : fields) {
        // The button is the connection's context, so the connection ends with the button and the
        // captured pointer isn't used after that.
        QObject::connect(field, &QLineEdit::returnPressed, button, [button] {
            if (button->isEnabled()) button->click();
        });
    }
}

}  // namespace tvl
