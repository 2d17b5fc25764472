#pragma once

// The pieces the Reports page is made of: the frame of a section (its title over a bordered panel), the figure
// tiles, the lists of labelled bars and the empty-section text, and the four figure sections (training, nutrition,
// fasting, body measurements), each a view over one summary that brings itself up to date when its providers
// change. They compute only averages, shares and texts.

#include "data/repositories/progress/progress_repository.h"
#include "data/repositories/reports/report_repository.h"
#include "domain/nutrition/fasting.h"
#include "domain/units/units.h"
#include "features/reports/report_texts.h"
#include "platform/reactive/async_value.h"
#include "platform/ui/consumer_widget.h"
#include "platform/ui/text_style.h"
#include "state/reports/report_providers.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace tvl {

class CircularProgress;
class StyledLabel;

// A section of the page: the title in small capitals above a bordered panel holding `content`, left-aligned.
class ReportSection final : public QWidget {
public:
    ReportSection(const QString& title, QWidget* content, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }

private:
    QWidget* content_;
};

// Labelled figures as tiles 96 px wide that wrap onto further rows: the label in small capitals over the value.
class ReportFactTiles final : public QWidget {
public:
    explicit ReportFactTiles(const ReportFacts& facts, QWidget* parent = nullptr);
};

struct ReportBar {
    QString label;
    double value = 0;
    QString valueText;
    bool operator==(const ReportBar&) const = default;
};

// The `count` largest entries of `volumes`, largest first, labelled through `names` (the key itself, or
// `fallback` when one is given, for a key without a name) with `units`' volume text.
QList<ReportBar> largestVolumes(const QMap<QString, double>& volumes, const QMap<QString, QString>& names,
                                const std::optional<QString>& fallback, UnitSystem units, int count = 8);

// A title, an optional note and one labelled bar per entry, each filled to its share of the largest value.
class ReportBarList final : public QWidget {
public:
    ReportBarList(const QString& title, const std::optional<QString>& note, const QList<ReportBar>& bars,
                  QWidget* parent = nullptr);
};

// A bar 4 px high with rounded ends, filled to `fraction` (0 to 1) in `colour` on the inset colour.
class ReportFillBar final : public QWidget {
public:
    ReportFillBar(double fraction, ColorRole colour, QWidget* parent = nullptr);
    double fraction() const { return fraction_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_;
    ColorRole colour_;
};

// The thin line that runs while a section's figures are worked out.
QWidget* reportLoadingBar(QWidget* parent);

// The rounded panel in the inset colour behind a block of figures.
class ReportInsetPanel final : public QWidget {
public:
    explicit ReportInsetPanel(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The text of a section with nothing to show, in the secondary colour.
StyledLabel* reportNothing(const QString& text, QWidget* parent);
// An error shown in place of a section's body, selectable.
StyledLabel* reportFailure(const QString& text, QWidget* parent);

// A text button that shows and hides a list of notes under it, each after a "· " marker; starts hidden.
class ReportNotesToggle final : public QWidget {
public:
    ReportNotesToggle(const QString& showLabel, const QString& hideLabel, const QStringList& notes,
                      QWidget* parent = nullptr);
    bool notesShown() const;
    QAbstractButton* button() const { return button_; }

private:
    void setShown(bool shown);
    QString showLabel_;
    QString hideLabel_;
    QAbstractButton* button_;
    QWidget* notes_;
};

// Choice chips without check marks, one per label, with the chip at `selected` checked; `chose` gets the index of
// the chip the user picks.
QWidget* reportChoiceChips(const QStringList& labels, int selected, const QString& name,
                           std::function<void(int)> chose, QWidget* parent);

// A section body that replaces its content whenever what it shows changes: a column whose widgets are made anew.
class ReportSectionBody : public ConsumerWidget {
protected:
    ReportSectionBody(ProviderScope& scope, const QString& name, QWidget* parent);
    // Removes the shown widgets and returns the empty column to fill.
    QVBoxLayout* freshColumn();
    QVBoxLayout* column() const { return column_; }

private:
    QVBoxLayout* column_;
};

// Sessions, sets, volume and time over the span, and the volume by muscle and by exercise.
class ReportTrainingSection final : public ReportSectionBody {
public:
    explicit ReportTrainingSection(ProviderScope& scope, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    struct Inputs {
        AsyncValue<TrainingSummary> summary;
        ReportLabels labels;
        UnitSystem units;
        bool operator==(const Inputs&) const = default;
    };
    std::optional<Inputs> shown_;
};

// Days logged and the means per logged day, against the target in force.
class ReportNutritionSection final : public ReportSectionBody {
public:
    explicit ReportNutritionSection(ProviderScope& scope, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    std::optional<AsyncValue<NutritionSummary>> shown_;
};

// The fasts that ended in the span. Hidden unless at least one did.
class ReportFastingSection final : public ReportSectionBody {
public:
    explicit ReportFastingSection(ProviderScope& scope, QWidget* parent = nullptr);
    // The section around this body, shown only while a fast ended in the span.
    void setFrame(QWidget* frame);

protected:
    void rebuild() override;

private:
    QWidget* frame_ = nullptr;
    std::optional<FastingSummary> shown_;
};

// One row per measurement read in the span: its latest reading and the change across the span.
class ReportBodySection final : public ReportSectionBody {
public:
    explicit ReportBodySection(ProviderScope& scope, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    struct Inputs {
        QList<MeasurementTrack> tracks;
        UnitSystem units;
        bool operator==(const Inputs&) const = default;
    };
    std::optional<Inputs> shown_;
};

// "one reading", or the signed change from the first to the last reading of the track's series.
QString reportBodyChangeText(const MeasurementTrack& track, UnitSystem units);
QString reportBodyReadingText(const MeasurementTrack& track, UnitSystem units);

}  // namespace tvl
