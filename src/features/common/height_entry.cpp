#include "features/common/height_entry.h"

#include "domain/units/plausible_ranges.h"
#include "domain/units/units.h"
#include "platform/text/number_format.h"
#include "platform/ui/button.h"
#include "platform/ui/calendar.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/text_style.h"

#include <QCalendarWidget>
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
        field->setTextMargins(0, 0, label_->sizeHint().width() + 8, 0);
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == field_ && event->type() == QEvent::Resize) {
            const QSize s = label_->sizeHint();
            label_->setGeometry(field_->width() - s.width() - 14, (field_->height() - s.height()) / 2, s.width(),
                                s.height());
        }
        return QObject::eventFilter(watched, event);
    }

private:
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
    const int whole = static_cast<int>(lower ? std::ceil(inches - 1e-9) : std::floor(inches + 1e-9));
    return QString::number(whole / 12) + QStringLiteral(" ft ") + QString::number(whole % 12) + QStringLiteral(" in");
}

}  // namespace

NumberField* heightField(NumberField::Mode mode, const QString& suffix, const QString& name, QWidget* parent) {
    auto* field = new NumberField(mode, parent);
    field->setObjectName(name);
    field->setPlaceholderText(QStringLiteral("Optional"));
    field->setAccessibleName(suffix);
    new SuffixPlacer(field, suffix);
    return field;
}

std::optional<double> heightCmFromFields(UnitSystemValue system, const QString& height, const QString& inches) {
    const double cm = system == UnitSystemValue::metric
                          ? partValue(height)
                          : Length::feetInches(partValue(height), partValue(inches)).cm();
    if (!std::isfinite(cm) || cm <= 0) return std::nullopt;
    return cm;
}

std::pair<QString, QString> heightFieldTexts(UnitSystemValue system, std::optional<double> cm) {
    if (!cm || !std::isfinite(*cm) || *cm <= 0) return {};
    if (system == UnitSystemValue::metric) return {shortestRealText(UnitRounding::toPlaces(*cm)), QString()};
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
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* calendar = new TvlCalendar(content);
    calendar->setObjectName(QStringLiteral("birthDateCalendar"));
    calendar->setMinimumDate(QDate(today.year() - 120, 1, 1));
    calendar->setMaximumDate(today);
    calendar->setSelectedDate(current ? *current : QDate(today.year() - 30, 1, 1));
    layout->addWidget(calendar);
    TvlDialog* dialog = OverlayHost::of(from).showDialog(content, QStringLiteral("Date of birth (optional)"));
    dialog->setObjectName(QStringLiteral("birthDateDialog"));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text);
    QPointer<QWidget> guard(from);
    TvlButton* ok = dialog->addButton(QStringLiteral("OK"), TvlDialog::Role::primary,
                                      [guard, dialog, calendar, picked = std::move(picked)] {
                                          if (guard) picked(calendar->selectedDate());
                                          dialog->close(QVariant(true));
                                      });
    // The calendar keeps Enter for itself and reports it, like a double click on a day, as "activated": that is OK.
    QObject::connect(calendar, &QCalendarWidget::activated, ok, [ok] { ok->click(); });
}

}  // namespace tvl
