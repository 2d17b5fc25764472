/*
 * Converts typed height text to centimetres and back for metric and feet-and-inches entry, and
 * opens a date picker for a birth date. The text functions keep no state, and centimetres are the
 * form they share in both directions. heightFieldsAcceptable gets its value from
 * heightCmFromFields and then tests it against kHeightCmRange, the same range that heightRangeText
 * spells out for the user. The unit shown inside a field is a child label, kept in place by an
 * event filter that the field owns.
 */
#include "features/common/height_entry.h"

#include "domain/units/plausible_ranges.h"
#include "domain/units/units.h"
#include "platform/text/number_format.h"
#include "platform/ui/button.h"
#include "platform/ui/calendar.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/text_style.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace tvl {

namespace {

// Writes a field's unit inside it at the right, keeping the typed text clear of it.
class SuffixPlacer final : public QObject {
public:
    SuffixPlacer(NumberField* field, const QString& suffix) : QObject(field), field_(field) {
        label_ = plainLabel(suffix, field);
        followTextStyle(*label_, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted);
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        label_->installEventFilter(this);
        field->installEventFilter(this);
        place();
    }
    QLabel* label() const { return label_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The field's size, or the unit's text (kg to lb), changed.
        if ((watched == field_ && event->type() == QEvent::Resize) ||
            (watched == label_ && event->type() == QEvent::LayoutRequest)) {
            place();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void place() {
        const QSize s = label_->sizeHint();
        // The margin stops typed text from running under the unit. With a field 200 wide and 40
        // high and a label of 20 by 16, the margin is 28 and the label sits at x 166, y 12.
        field_->setTextMargins(0, 0, s.width() + 8, 0);
        label_->setGeometry(field_->width() - s.width() - 14, (field_->height() - s.height()) / 2, s.width(),
                            s.height());
    }

    NumberField* field_;
    QLabel* label_;
};

// The number typed, 0 when there is none or it is not finite.
double partValue(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// A limit of the height range in whole feet and inches, rounded inwards (the lower limit up, the upper one down) so
// that every height the text names is taken: "1 ft 8 in".
QString feetInchesLimitText(double cm, bool lower) {
    const double inches = cm / kCentimetresPerInch;
    // The 1e-9 absorbs floating-point error, so a limit that is a whole number of inches is not
    // pushed to the next one. At 2.54 cm to the inch, 50 cm is 19.69 in and becomes 20, or 1 ft 8
    // in, while 272 cm is 107.09 in and becomes 107, or 8 ft 11 in.
    const int whole = static_cast<int>(lower ? std::ceil(inches - 1e-9) : std::floor(inches + 1e-9));
    return QString::number(whole / 12) + QStringLiteral(" ft ") + QString::number(whole % 12) + QStringLiteral(" in");
}

}  // namespace

// The placer is not leaked: it takes the field as its QObject parent and is deleted with it.
QLabel* writeUnitInside(NumberField* field, const QString& unit) { return (new SuffixPlacer(field, unit))->label(); }

NumberField* heightField(NumberField::Mode mode, const QString& suffix, const QString& name, QWidget* parent) {
    auto* field = new NumberField(mode, parent);
    field->setObjectName(name);
    field->setPlaceholderText(QStringLiteral("Optional"));
    field->setAccessibleName(suffix);
    writeUnitInside(field, suffix);
    return field;
}

std::optional<double> heightCmFromFields(UnitSystemValue system, const QString& height, const QString& inches) {
    const double cm = system == UnitSystemValue::metric
                          ? partValue(height)
                          : Length::feetInches(partValue(height), partValue(inches)).cm();
    if (!std::isfinite(cm) || cm <= 0) return std::nullopt;
    return cm;
}

bool heightFieldsAcceptable(UnitSystemValue system, const QString& height, const QString& inches) {
    const bool metric = system == UnitSystemValue::metric;
    // Leftover inches text is ignored in metric, where only the height field counts.
    if (height.trimmed().isEmpty() && (metric || inches.trimmed().isEmpty())) return true;
    const std::optional<double> cm = heightCmFromFields(system, height, inches);
    return cm && kHeightCmRange.contains(*cm);
}

std::pair<QString, QString> heightFieldTexts(UnitSystemValue system, std::optional<double> cm) {
    if (!cm || !std::isfinite(*cm) || *cm <= 0) return {};
    if (system == UnitSystemValue::metric) return {shortestRealText(UnitRounding::toPlaces(*cm)), QString()};
    // Rounding first carries into the feet: 182.8 cm is 71.97 in, which rounds to 72.0 and splits
    // into 6 ft and 0 in.
    const FeetInches split = Length(*cm).roundedFeetInches();
    return {QString::number(split.feet), shortestRealText(split.inches)};
}

QString heightRangeText(UnitSystemValue system) {
    if (system == UnitSystemValue::metric) {
        return QStringLiteral("Enter a height from %1 to %2 cm, or leave it empty.")
            .arg(formatFixed(kHeightCmRange.min, 0), formatFixed(kHeightCmRange.max, 0));
    }
    return QStringLiteral("Enter a height from %1 to %2, or leave it empty.")
        .arg(feetInchesLimitText(kHeightCmRange.min, true), feetInchesLimitText(kHeightCmRange.max, false));
}

void pickBirthDate(QWidget* from, const QDate& today, std::optional<QDate> current,
                   std::function<void(const QDate&)> picked) {
    // The dialog's callback can run after `from` has been deleted, so the guard is checked before
    // `picked` is called.
    QPointer<QWidget> guard(from);
    showDatePicker(from,
                   {QStringLiteral("Date of birth (optional)"), QDate(today.year() - 120, 1, 1), today,
                    current ? *current : QDate(today.year() - 30, 1, 1), QStringLiteral("birthDate")},
                   [guard, picked = std::move(picked)](QDate day) {
                       if (guard) picked(day);
                   });
}

}  // namespace tvl
