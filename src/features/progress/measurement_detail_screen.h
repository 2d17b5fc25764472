#pragma once

// One measurement's page: the range selector, a summary of the latest reading and of the range (change, weekly
// trend, lowest to highest), the chart of the range, a bra-size estimate on the chest and under-bust pages, how to
// measure, and every reading ever taken, newest first. A reading is edited by clicking it (or Enter) and deleted
// by swiping it to the left (or Delete); "Record" adds one. The page keeps working when the measurement is
// switched off, and says so when it is gone.

#include "data/repositories/progress_repository.h"
#include "domain/units/measurement_display.h"
#include "platform/ui/consumer_widget.h"

#include <QDate>
#include <QHash>
#include <QPointer>

class QLabel;
class QVBoxLayout;

namespace tvl {

class AppBar;
class ExtendedFab;
class MeasurementChart;

// A reading's day in words against today: "today", "yesterday", "5 days ago", "2 weeks ago", "3 months ago".
// Days are local calendar days.
QString relativeDay(QDate day, QDate today);

// One reading of the history.
class RecordRow final : public QWidget {
    Q_OBJECT
public:
    RecordRow(QWidget* parent = nullptr);
    void setRecord(const MeasurementRecord& record, const std::optional<MeasurementRecord>& older,
                   const MeasurementDisplay& display);
    const MeasurementRecord& record() const { return record_; }
    QString title() const;
    QString subtitle() const;
    QString trailing() const;

Q_SIGNALS:
    void opened();
    void deleted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    MeasurementRecord record_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* trailing_;
    QWidget* content_;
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
    QList<RecordRow*> rows() const;
    QString historyMessage() const;
    QString notFoundText() const;

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeFab();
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
    QVBoxLayout* history_;
    QHash<QString, RecordRow*> rows_;
    std::optional<MeasurementTrack> track_;
};

}  // namespace tvl
