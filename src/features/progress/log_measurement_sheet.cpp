/*
 * Turns typed text into a stored reading in stages: ReadingValidator limits the characters,
 * parseReading() decides whether they form a number, and the field checks judge its size. The
 * sheet's constructor sets up the fields with those checks and a save step that converts the
 * numbers to canonical units and hands them to the progress actions. Stored values come in
 * canonical and are formatted for display, so conversion happens at both edges of the form. The
 * day lives in date_, which the date picker changes through setDate().
 */
#include "features/progress/log_measurement_sheet.h"

#include "domain/units/plausible_ranges.h"
#include "domain/time/date_range.h"
#include "features/common/write_action.h"
#include "platform/ui/button.h"
#include "platform/ui/calendar.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/text_style.h"
#include "state/profile/profile_providers.h"
#include "state/progress/progress_providers.h"
#include "state/services/platform_providers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace tvl {

namespace {

// Shared by the filter, the parser and the fields, so a text that one of them lets through is not
// too long for another.
constexpr int kMaxReadingLength = 12;

}  // namespace

// A filter for characters, not for numbers: "", "." and "1.2.3" are all Acceptable, so typing is
// not blocked halfway, and parseReading() turns them down later.
QValidator::State ReadingValidator::validate(QString& input, int&) const {
    for (QChar c : input)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.')) return Invalid;
    return input.size() <= kMaxReadingLength ? Acceptable : Invalid;
}

// Does not rely on the filter, so it also copes with text from elsewhere: " 72.5 " gives 72.5 and
// "1.2.3" gives none. The length is measured after trimming. Sign and size are left to the caller.
std::optional<double> parseReading(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > kMaxReadingLength) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString implausibleReadingText(const MeasurementDefinition& definition, const MeasurementDisplay& display,
                               double displayValue) {
    // The limits are canonical, so the typed value is converted before it is compared, and the
    // limits are converted back for the message. A kind with no known range gets no message.
    const std::optional<PlausibleRange> range = measurementRange(display.quantityKind());
    if (!range || range->contains(display.toCanonical(displayValue))) return {};
    return definition.name + QStringLiteral(" is expected between ") + display.formatWithUnit(range->min) +
           QStringLiteral(" and ") + display.formatWithUnit(range->max) + QStringLiteral(". Check the number.");
}

QLineEdit* readingField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    // The field is the validator's parent, so the two are deleted together.
    field->setValidator(new ReadingValidator(field));
    field->setMaxLength(kMaxReadingLength);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

// The title reads definition.name before the move empties it, because a base class is initialised
// before the members. The body has to use definition_ from then on.
LogMeasurementSheet::LogMeasurementSheet(ProviderScope& scope, MeasurementDefinition definition,
                                         std::optional<double> value, std::optional<double> secondary,
                                         std::optional<QDateTime> date, QWidget* parent)
    : FormSheet(QStringLiteral("logMeasurementSheet"), definition.name, parent), scope_(scope),
      definition_(std::move(definition)) {
    const QDate today = scope_.read(clockProvider)->today();
    // A reading without a given date is placed at noon local time, as in setDate(), which leaves
    // twelve hours on either side before the day would change. A given date keeps its own time.
    date_ = date ? date->toLocalTime() : QDateTime(today, QTime(12, 0));
    const MeasurementDisplay display = displayFor(definition_, scope_.read(unitSystemProvider));
    const QString unit = display.unitLabel();
    setEnterMovesOn(true);

    // Gives a form field the same filter that readingField() uses; the length limit comes from
    // maxChars instead.
    const auto reading = [](TextFormField* field) {
        field->edit()->setValidator(new ReadingValidator(field->edit()));
        field->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    };
    // The value: a number above zero within the plausible span of its kind.
    const auto checkValue = [definition = definition_, display](const QString& text) {
        const std::optional<double> v = parseReading(text);
        if (!v) return QStringLiteral("Enter a number.");
        // Comes before the range check, so "0" gets this plain message even for a kind that has no
        // range.
        if (!(*v > 0)) return QStringLiteral("A measurement has to be greater than zero.");
        return implausibleReadingText(definition, display, *v);
    };
    if (isPaired()) {
        value_ = new TextFormField(QStringLiteral("Systolic"), QStringLiteral("logValue"),
                                   {.maxChars = kMaxReadingLength, .missing = QStringLiteral("Enter a number."), .check = checkValue});
        TextFormField* systolic = value_;
        secondary_ = new TextFormField(
            QStringLiteral("Diastolic"), QStringLiteral("logSecondary"),
            {.maxChars = kMaxReadingLength,
             .missing = QStringLiteral("Enter both numbers."),
             .check = [systolic](const QString& text) {
                 // The pair is judged from the diastolic side, using the systolic text as it
                 // stands at that moment.
                 const std::optional<double> high = parseReading(systolic->text());
                 const std::optional<double> low = parseReading(text);
                 if (!low) return QStringLiteral("Enter both numbers.");
                 // 120 over 80 passes, while 80 over 80 fails because the first must be strictly
                 // higher. When the systolic text is not a number nothing is said here, since that
                 // field reports it itself.
                 return high && !(*high > *low) ? QStringLiteral("Systolic is the higher of the two. Check the numbers.")
                                                : QString();
             }});
        value_->setSuffix(unit);
        secondary_->setSuffix(unit);
        addRow({{value_, 1}, {secondary_, 1}});
        if (secondary) secondary_->setText(display.format(*secondary));
    } else {
        value_ = addText(definition_.name, QStringLiteral("logValue"),
                         {.maxChars = kMaxReadingLength, .missing = QStringLiteral("Enter a number."), .check = checkValue});
        value_->setSuffix(unit);
    }
    reading(value_);
    if (secondary_) reading(secondary_);
    // Starting values are canonical and are written in the display unit, the form in which the
    // checks and the save step read them back.
    if (value) value_->setText(display.format(*value));

    auto* dateBox = new QWidget;
    auto* dateRow = new QHBoxLayout(dateBox);
    dateRow->setContentsMargins(0, 0, 0, 0);
    dateRow->setSpacing(8);
    dateRow->addWidget(glyphLabel(QStringLiteral("calendar_today"), &TvlPalette::textMuted, 18, dateBox));
    dateLabel_ = new StyledLabel(dateText(), &TvlTextTheme::bodyLarge, &TvlPalette::text, dateBox);
    dateLabel_->setObjectName(QStringLiteral("logDate"));
    dateRow->addWidget(dateLabel_, 1);
    auto* change = new TvlButton(QStringLiteral("Change date"), TvlButton::Variant::text, dateBox);
    change->setObjectName(QStringLiteral("changeDate"));
    connect(change, &QPushButton::clicked, this, &LogMeasurementSheet::changeDate);
    dateRow->addWidget(change);
    addWidget(dateBox);

    notes_ = addText(QStringLiteral("Notes (optional)"), QStringLiteral("logNotes"),
                     {.required = false,
                      .maxChars = 32767,
                      .placeholder = QStringLiteral("Morning, after training, unwell\u2026")});
    addWidget(new StyledLabel(QStringLiteral("One reading per day. Saving again for the same date replaces "
                                             "that day rather than adding a second entry."),
                              &TvlTextTheme::bodySmall, &TvlPalette::textMuted));

    saveButton()->setObjectName(QStringLiteral("logSave"));
    // A failed write is shown in the snack bar and leaves the sheet open with what was typed.
    setSave(QStringLiteral("Save"), [this] {
        const MeasurementDisplay shown = displayFor(definition_, scope_.read(unitSystemProvider));
        // Both parse results are used without a test, so this step may run only once the field
        // checks have passed: an empty optional here would be undefined behaviour.
        const double canonical = shown.toCanonical(*parseReading(value_->text()));
        std::optional<double> second;
        if (secondary_) second = shown.toCanonical(*parseReading(secondary_->text()));
        const QString note = notes_->text();
        // An empty note is passed on as no note rather than as an empty text. A note of spaces
        // counts as text.
        const std::optional<QString> notes = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
        const ProgressActions actions = scope_.read(progressActionsProvider);
        return actions.record(definition_.uuid, date_, canonical, second, notes);
    });
}

BottomSheet* LogMeasurementSheet::open(ProviderScope& scope, QWidget* from, const MeasurementDefinition& definition,
                                       std::optional<double> value, std::optional<double> secondary,
                                       std::optional<QDateTime> date) {
    return (new LogMeasurementSheet(scope, definition, value, secondary, date))->showFrom(from);
}

QString LogMeasurementSheet::errorText() const { return firstMessage(); }

QString LogMeasurementSheet::dateText() const {
    const QDate day = date_.date();
    // Both sides are local calendar days, so a reading from any hour of today is labelled "Today".
    if (day == scope_.read(clockProvider)->today()) return QStringLiteral("Today");
    return shortDate(day) + QLatin1Char(' ') + QString::number(day.year());
}

void LogMeasurementSheet::setDate(QDate day) {
    const QDate today = scope_.read(clockProvider)->today();
    // Holds the day between 1 January 2000 and today: 31 December 1999 becomes 1 January 2000, and
    // tomorrow becomes today. std::clamp needs the lower bound not to exceed the upper, so the
    // clock must not be set before 2000.
    day = std::clamp(day, QDate(kFirstYear, 1, 1), today);
    // The time of day is replaced by noon, even when the sheet was opened with a reading that had
    // its own.
    date_ = QDateTime(day, QTime(12, 0));
    dateLabel_->setText(dateText());
}

void LogMeasurementSheet::changeDate() {
    // The picker answers later, and the sheet may be gone by then. The guarded pointer turns null
    // in that case and the chosen day is dropped.
    QPointer<LogMeasurementSheet> self(this);
    // Offers the same first and last day that setDate() enforces, so a day picked here is normally
    // kept as it is.
    showDatePicker(this,
                   {QStringLiteral("Date of the reading"), QDate(kFirstYear, 1, 1), scope_.read(clockProvider)->today(),
                    date_.date(), QStringLiteral("logDate")},
                   [self](QDate day) {
                       if (self) self->setDate(day);
                   });
}

}  // namespace tvl
