#pragma once

// Recording a reading: the log sheet (a value, or systolic over diastolic for blood pressure, a day and a note)
// and the number filter and reading rules it shares with the inline field of a wide track card. Values are typed
// in the unit system's unit and stored in the measurement's canonical one; one reading per day, so saving a day
// again replaces that day's reading.

#include "domain/units/measurement_display.h"
#include "features/common/form_sheet.h"
#include "platform/reactive/provider_scope.h"
#include "profile_tables.g.h"

#include <QDateTime>
#include <QValidator>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace tvl {

class BottomSheet;

// Lets only the digits and "." through: no sign, no comma, no exponent.
class ReadingValidator final : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// The number in a typed text (trimmed): "5." is 5 and ".5" is 0.5; "." or "" is none.
std::optional<double> parseReading(const QString& text);
// Why a reading of `definition` entered as `displayValue` (in the unit `display` shows) is not plausible for its
// kind, or the empty text when it is.
QString implausibleReadingText(const MeasurementDefinition& definition, const MeasurementDisplay& display,
                               double displayValue);
// A text field that takes readings (the filter above, at most 12 characters).
QLineEdit* readingField(QWidget* parent = nullptr);

// A form of the toolkit: what is wrong is said beside its field; Enter moves on to the next field and saves in the
// last one.
class LogMeasurementSheet final : public FormSheet {
    Q_OBJECT
public:
    static constexpr int kFirstYear = 2000;
    // Values are canonical; without a date the sheet starts on today.
    LogMeasurementSheet(ProviderScope& scope, MeasurementDefinition definition,
                        std::optional<double> value = std::nullopt, std::optional<double> secondary = std::nullopt,
                        std::optional<QDateTime> date = std::nullopt, QWidget* parent = nullptr);
    // Opens the sheet over the window of `from`.
    static BottomSheet* open(ProviderScope& scope, QWidget* from, const MeasurementDefinition& definition,
                             std::optional<double> value = std::nullopt,
                             std::optional<double> secondary = std::nullopt,
                             std::optional<QDateTime> date = std::nullopt);

    bool isPaired() const { return definition_.quantityKind == QStringLiteral("bloodPressure"); }
    QLineEdit* valueField() const { return value_->edit(); }
    QLineEdit* secondaryField() const { return secondary_ ? secondary_->edit() : nullptr; }
    QLineEdit* notesField() const { return notes_->edit(); }
    // The first message shown beside a field, or empty.
    QString errorText() const;
    QDate date() const { return date_.date(); }
    void setDate(QDate day);
    // "Today" or "5 Mar 2024".
    QString dateText() const;

private:
    void changeDate();

    ProviderScope& scope_;
    MeasurementDefinition definition_;
    QDateTime date_;
    TextFormField* value_ = nullptr;
    TextFormField* secondary_ = nullptr;
    TextFormField* notes_ = nullptr;
    QLabel* dateLabel_ = nullptr;
};

}  // namespace tvl
