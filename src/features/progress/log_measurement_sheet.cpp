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

constexpr int kMaxReadingLength = 12;

// A labelled number field with the unit after it.
QWidget* numberField(const QString& label, const QString& unit, QLineEdit*& field, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new StyledLabel(label, &TvlTextTheme::labelMedium, &TvlPalette::textMuted, box));
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    field = readingField(box);
    field->setAccessibleName(label);
    row->addWidget(field, 1);
    row->addWidget(new StyledLabel(unit, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, box));
    column->addLayout(row);
    return box;
}

}  // namespace

QValidator::State ReadingValidator::validate(QString& input, int&) const {
    for (QChar c : input)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.')) return Invalid;
    return input.size() <= kMaxReadingLength ? Acceptable : Invalid;
}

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
    const std::optional<PlausibleRange> range = measurementRange(display.quantityKind());
    if (!range || range->contains(display.toCanonical(displayValue))) return {};
    return definition.name + QStringLiteral(" is expected between ") + display.formatWithUnit(range->min) +
           QStringLiteral(" and ") + display.formatWithUnit(range->max) + QStringLiteral(". Check the number.");
}

QLineEdit* readingField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setValidator(new ReadingValidator(field));
    field->setMaxLength(kMaxReadingLength);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

LogMeasurementSheet::LogMeasurementSheet(ProviderScope& scope, MeasurementDefinition definition,
                                         std::optional<double> value, std::optional<double> secondary,
                                         std::optional<QDateTime> date, QWidget* parent)
    : QWidget(parent), scope_(scope), definition_(std::move(definition)) {
    setObjectName(QStringLiteral("logMeasurementSheet"));
    const QDate today = scope_.read(clockProvider)->today();
    date_ = date ? date->toLocalTime() : QDateTime(today, QTime(12, 0));
    const MeasurementDisplay display = displayFor(definition_, scope_.read(unitSystemProvider));
    const QString unit = display.unitLabel();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);
    auto* title = new StyledLabel(definition_.name, &TvlTextTheme::titleLarge, &TvlPalette::text, this);
    title->setObjectName(QStringLiteral("logTitle"));
    column->addWidget(title);

    if (isPaired()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(numberField(QStringLiteral("Systolic"), unit, value_, this), 1);
        row->addWidget(new StyledLabel(QStringLiteral("/"), &TvlTextTheme::titleLarge, &TvlPalette::textMuted, this), 0,
                       Qt::AlignBottom);
        row->addWidget(numberField(QStringLiteral("Diastolic"), unit, secondary_, this), 1);
        column->addLayout(row);
        secondary_->setObjectName(QStringLiteral("logSecondary"));
        if (secondary) secondary_->setText(display.format(*secondary));
    } else {
        column->addWidget(numberField(definition_.name, unit, value_, this));
    }
    value_->setObjectName(QStringLiteral("logValue"));
    if (value) value_->setText(display.format(*value));
    // Enter moves on to the next field; in the last one it saves.
    connect(value_, &QLineEdit::returnPressed, this, [this] {
        if (secondary_) secondary_->setFocus(Qt::TabFocusReason);
        else notes_->setFocus(Qt::TabFocusReason);
    });
    if (secondary_)
        connect(secondary_, &QLineEdit::returnPressed, this, [this] { notes_->setFocus(Qt::TabFocusReason); });

    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(8);
    dateRow->addWidget(glyphLabel(QStringLiteral("calendar_today"), &TvlPalette::textMuted, 18, this));
    dateLabel_ = new StyledLabel(dateText(), &TvlTextTheme::bodyLarge, &TvlPalette::text, this);
    dateLabel_->setObjectName(QStringLiteral("logDate"));
    dateRow->addWidget(dateLabel_, 1);
    auto* change = new TvlButton(QStringLiteral("Change date"), TvlButton::Variant::text, this);
    change->setObjectName(QStringLiteral("changeDate"));
    connect(change, &QPushButton::clicked, this, &LogMeasurementSheet::changeDate);
    dateRow->addWidget(change);
    column->addLayout(dateRow);

    auto* notesLabel = new StyledLabel(QStringLiteral("Notes (optional)"), &TvlTextTheme::labelMedium,
                                       &TvlPalette::textMuted, this);
    column->addWidget(notesLabel);
    notes_ = new QLineEdit(this);
    notes_->setObjectName(QStringLiteral("logNotes"));
    notes_->setPlaceholderText(QStringLiteral("Morning, after training, unwell…"));
    notes_->setAccessibleName(QStringLiteral("Notes (optional)"));
    connect(notes_, &QLineEdit::returnPressed, this, &LogMeasurementSheet::save);
    column->addWidget(notes_);

    error_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::danger, this);
    error_->setObjectName(QStringLiteral("logError"));
    error_->hide();
    reserveMessageLine(*error_);
    column->addWidget(error_);

    save_ = new TvlButton(QStringLiteral("Save"), TvlButton::Variant::filled, this);
    save_->setObjectName(QStringLiteral("logSave"));
    connect(save_, &QPushButton::clicked, this, &LogMeasurementSheet::save);
    column->addWidget(save_);
    column->addWidget(new StyledLabel(QStringLiteral("One reading per day. Saving again for the same date replaces "
                                                     "that day rather than adding a second entry."),
                                      &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this));
    setFocusProxy(value_);
}

BottomSheet* LogMeasurementSheet::open(ProviderScope& scope, QWidget* from, const MeasurementDefinition& definition,
                                       std::optional<double> value, std::optional<double> secondary,
                                       std::optional<QDateTime> date) {
    auto* sheet = new LogMeasurementSheet(scope, definition, value, secondary, date);
    BottomSheet* layer = OverlayHost::of(from).showBottomSheet(sheet);
    QPointer<BottomSheet> guard(layer);
    connect(sheet, &LogMeasurementSheet::saved, layer, [guard] {
        if (guard) guard->close(true);
    });
    sheet->valueField()->setFocus(Qt::OtherFocusReason);
    return layer;
}

QString LogMeasurementSheet::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

QString LogMeasurementSheet::dateText() const {
    const QDate day = date_.date();
    if (day == scope_.read(clockProvider)->today()) return QStringLiteral("Today");
    return shortDate(day) + QLatin1Char(' ') + QString::number(day.year());
}

void LogMeasurementSheet::setDate(QDate day) {
    const QDate today = scope_.read(clockProvider)->today();
    day = std::clamp(day, QDate(kFirstYear, 1, 1), today);
    date_ = QDateTime(day, QTime(12, 0));
    dateLabel_->setText(dateText());
}

void LogMeasurementSheet::changeDate() {
    QPointer<LogMeasurementSheet> self(this);
    showDatePicker(this,
                   {QStringLiteral("Date of the reading"), QDate(kFirstYear, 1, 1), scope_.read(clockProvider)->today(),
                    date_.date(), QStringLiteral("logDate")},
                   [self](QDate day) {
                       if (self) self->setDate(day);
                   });
}

void LogMeasurementSheet::showError(const QString& text) {
    error_->setText(text);
    error_->show();
}

void LogMeasurementSheet::save() {
    const MeasurementDisplay display = displayFor(definition_, scope_.read(unitSystemProvider));
    const std::optional<double> value = parseReading(value_->text());
    if (!value) return showError(QStringLiteral("Enter a number."));
    if (!(*value > 0)) return showError(QStringLiteral("A measurement has to be greater than zero."));
    if (const QString implausible = implausibleReadingText(definition_, display, *value); !implausible.isEmpty())
        return showError(implausible);
    std::optional<double> second;
    if (isPaired()) {
        second = parseReading(secondary_->text());
        if (!second) return showError(QStringLiteral("Enter both numbers."));
        if (!(*value > *second)) return showError(QStringLiteral("Systolic is the higher of the two. Check the numbers."));
        second = display.toCanonical(*second);
    }
    const QString note = notes_->text().trimmed();
    const std::optional<QString> notes = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    const ProgressActions actions = scope_.read(progressActionsProvider);
    const QString uuid = definition_.uuid;
    const QDateTime date = date_;
    const double canonical = display.toCanonical(*value);
    QPointer<LogMeasurementSheet> self(this);
    // A failed write is shown in the snack bar and leaves the sheet open with what was typed.
    runAction(OverlayHost::of(this), {save_}, [=] { return actions.record(uuid, date, canonical, second, notes); },
              [self] {
                  if (self) Q_EMIT self->saved();
              });
}

}  // namespace tvl
