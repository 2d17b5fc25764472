#pragma once

// One measurement's page: the range selector, a summary of the latest reading and of the range (change, weekly
// trend, lowest to highest), the chart of the range, a bra-size estimate on the chest and under-bust pages, how to
// measure, and every reading ever taken, newest first. A reading is edited by clicking it (or Enter) and deleted
// by swiping it to the left (or Delete); "Record" adds one. The page keeps working when the measurement is
// switched off, and says so when it is gone.

#include "data/repositories/progress/progress_repository.h"
#include "domain/units/measurement_display.h"
#include "platform/ui/consumer_widget.h"
#include "platform/ui/list_model.h"
#include "platform/ui/row_list_view.h"

#include <QDate>
#include <QPointer>

class QLabel;

namespace tvl {

class AppBar;
class ExtendedFab;
class MeasurementChart;

// A reading's day in words against today: "today", "yesterday", "5 days ago", "2 weeks ago", "3 months ago".
// Days are local calendar days.
QString relativeDay(QDate day, QDate today);

// One reading of the history with what its row needs: the next older reading's first value (none for the oldest)
// and the display it is written in.
struct ReadingRow {
    MeasurementRecord record;
    std::optional<double> olderValue;
    MeasurementDisplay display = MeasurementDisplay::forMass(UnitSystem::metric);
    bool operator==(const ReadingRow&) const = default;
};

// "80.4 kg", or both values of a paired reading: "120 / 80 mmHg".
QString readingTitle(const ReadingRow& row);
// "14 Mar 2026", " · " and the estimate note for a reading the program estimated, and " · " with the notes when
// there are any.
QString readingSubtitle(const ReadingRow& row);
// "estimated by the Navy circumference method" for a reading the program estimated, else the empty text.
QString estimateNote(const MeasurementRecord& record);
// The change from the next older reading ("−0.6 kg"); empty for the oldest.
QString readingTrailing(const ReadingRow& row);

using ReadingModel = WatchedListModel<ReadingRow>;

// Every reading, newest first: rows of a list as tall as its rows, inside the page that scrolls. A click on a row,
// or Enter or Space on the current one, opens it; dragging a row to the left past 40 % of its width, or Delete or
// Backspace on the current one, deletes it.
class ReadingList final : public RowListView {
    Q_OBJECT
public:
    explicit ReadingList(QWidget* parent = nullptr);

    ReadingModel* readings() const { return model_; }
    int count() const { return model_->rowCount(); }
    // What a row shows, in full (the row elides what does not fit).
    QString title(int row) const { return readingTitle(model_->at(row)); }
    QString subtitle(int row) const { return readingSubtitle(model_->at(row)); }
    QString trailing(int row) const { return readingTrailing(model_->at(row)); }
    // The row being dragged and how far (0 or less), for painting it.
    QPersistentModelIndex draggedRow() const { return pressed_; }
    int dragOffset() const { return offset_; }

Q_SIGNALS:
    void opened(const MeasurementRecord& record);
    void deleted(const QString& recordUuid);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ReadingModel* model_;
    QPersistentModelIndex pressed_;
    std::optional<int> pressX_;
    int offset_ = 0;
};

class MeasurementDetailScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    MeasurementDetailScreen(ProviderScope& scope, QString definitionUuid, QWidget* parent = nullptr);

    AppBar* appBar() const { return appBar_; }
    ExtendedFab* recordButton() const { return fab_; }
    MeasurementChart* chart() const { return chart_; }
    // The texts of the summary and its stats ("CHANGE IN RANGE" ... with their values), for tests.
    QStringList summaryTexts() const;
    ReadingList* readings() const { return readings_; }
    QString historyMessage() const;
    QString notFoundText() const;

protected:
    void rebuild() override;
    void showEvent(QShowEvent* event) override;

private:
    void openSheet(std::optional<MeasurementRecord> record);

    QString uuid_;
    AppBar* appBar_;
    ExtendedFab* fab_;
    QWidget* page_;
    QLabel* notFound_;
    QWidget* summary_;
    MeasurementChart* chart_;
    QWidget* bra_;
    QWidget* howTo_;
    QLabel* historyMessage_;
    ReadingList* readings_;
    std::optional<MeasurementTrack> track_;
};

}  // namespace tvl
