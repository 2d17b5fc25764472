#pragma once

// The Measurements tab: the range selector, the body metrics header, then one card per switched-on measurement
// (its latest reading, its change over the range, a sparkline and a way to record) and the row that opens the
// sheet where measurements are switched on and off.

#include "data/repositories/progress/progress_repository.h"
#include "domain/units/units.h"
#include "platform/ui/consumer_widget.h"

#include <QHash>
#include <QPointer>

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tvl {

class BottomSheet;
class IconButton;
class Sparkline;
class TvlButton;
class TvlCard;

// The colour of a card's change: muted without a direction or for no change, success when it goes the good way,
// warning the other way.
QColor deltaColour(std::optional<bool> higherIsBetter, double change);

// Today's reading typed straight into a wide card; Enter records it.
class InlineRecord final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFieldWidth = 116;

    InlineRecord(ProviderScope& scope, QWidget* parent = nullptr);
    void setTrack(const MeasurementDefinition& definition, const QString& unitLabel);
    QLineEdit* field() const { return field_; }
    bool isSaving() const { return saving_; }

protected:
    // Enter in the field records; it must not go on to the card, which would open the detail page.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void submit();

    ProviderScope& scope_;
    MeasurementDefinition definition_;
    QLineEdit* field_;
    QLabel* unit_;
    bool saving_ = false;
};

class TrackCard final : public QWidget {
    Q_OBJECT
public:
    // The narrowest content that still has room for the inline field.
    static constexpr int kInlineFromWidth = 460;

    TrackCard(ProviderScope& scope, QWidget* parent = nullptr);
    void setTrack(const MeasurementTrack& track, UnitSystem system);
    const MeasurementTrack& track() const { return track_; }

    QLabel* valueLabel() const { return value_; }
    // The value as written before any eliding.
    QString valueText() const;
    QLabel* changeLabel() const { return change_; }
    InlineRecord* inlineRecord() const { return inline_; }
    IconButton* recordButton() const { return record_; }
    Sparkline* sparkline() const { return spark_; }
    TvlCard* card() const { return card_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeInline();
    void openDetail();

    ProviderScope& scope_;
    MeasurementTrack track_;
    UnitSystem system_ = UnitSystem::metric;
    TvlCard* card_;
    QLabel* name_;
    QLabel* value_;
    QLabel* unit_;
    QLabel* change_;
    Sparkline* spark_;
    InlineRecord* inline_;
    IconButton* record_;
};

class MeasurementsTab final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit MeasurementsTab(ProviderScope& scope, QWidget* parent = nullptr);

    // What the tab shows under the header: "loading", "error", "empty" or "cards".
    QString shownState() const;
    QString message() const;
    QList<TrackCard*> cards() const;
    TvlButton* chooseRow() const { return choose_; }

protected:
    void rebuild() override;

private:
    QStackedLayout* states_ = nullptr;
    QLabel* message_;
    QVBoxLayout* list_;
    QHash<QString, TrackCard*> shown_;
    TvlButton* choose_;
    QWidget* loading_;
    QWidget* messagePage_;
    QWidget* emptyPage_;
    QWidget* cardsPage_;
};

// The sheet where every measurement of the profile is switched on or off.
class MeasurementTracksSheet final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit MeasurementTracksSheet(ProviderScope& scope, QWidget* parent = nullptr);
    QString summary() const;
    // The switch row of a measurement (by definition uuid), or none.
    QWidget* switchFor(const QString& definitionUuid) const;

protected:
    void rebuild() override;

private:
    QLabel* title_;
    QLabel* summary_;
    QVBoxLayout* rows_;
    QHash<QString, QWidget*> switches_;
};

BottomSheet* showMeasurementTracksSheet(ProviderScope& scope, QWidget* from);

}  // namespace tvl
