// How long the clients screen takes on the UI thread to follow its filter over 500 clients: "Show former" switches
// between the active clients and everyone, the list model announces the change, the row list view lays its rows
// out again and the window's visible part is painted. Against the same in plain Qt: a standard item model
// refilled with the same texts under a plain list view, painted alike. Aim: under 16 ms a change.
//
//   build/bench/clients_list_bench --benchmark_min_time=0.5

#include "bench_support.h"
#include "features/coach/clients/client_texts.h"
#include "features/coach/clients/clients_screen.h"
#include "platform/ui/row_list_view.h"

#include <QApplication>
#include <QListView>
#include <QScrollArea>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

namespace {

using namespace tvl;

constexpr int kClients = 500;

// 500 clients by name, one in five not active, with a spread of last sessions, bookings and notes.
QList<ClientSummary> clientsBenchEveryone(const Clock& clock) {
    QList<ClientSummary> rows;
    rows.reserve(kClients);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock.nowMs());
    for (int i = 0; i < kClients; ++i) {
        ClientSummary s;
        s.client.uuid = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        s.client.displayName = QStringLiteral("Client %1 Example-Surname").arg(i, 3, 10, QLatin1Char('0'));
        s.client.status = i % 5 == 0 ? ClientStatus::paused : ClientStatus::active;
        s.upcomingCount = i % 4;
        s.noteCount = i % 3;
        if (i % 7) s.lastSessionAt = now.addDays(-(i % 40));
        rows.append(s);
    }
    return rows;
}

QList<ClientSummary> clientsBenchActive(const QList<ClientSummary>& all) {
    QList<ClientSummary> out;
    for (const ClientSummary& s : all)
        if (s.client.status == ClientStatus::active) out.append(s);
    return out;
}

// The list inside a scrolling page of a 1440 x 900 window, as the screen holds it.
struct ClientsBenchWindow {
    QScrollArea area;
    explicit ClientsBenchWindow(QWidget* list) {
        area.setWidgetResizable(true);
        area.setWidget(list);
        area.resize(1440, 900);
        area.show();
        QCoreApplication::processEvents();
    }
    void settle() {
        QCoreApplication::processEvents();
        area.viewport()->repaint();
    }
};

void BM_ClientsFilterChange(benchmark::State& state) {
    auto clock = std::make_shared<ManualClock>();
    const QList<ClientSummary> all = clientsBenchEveryone(*clock);
    const QList<QList<ClientSummary>> lists = {clientsBenchActive(all), all};
    ClientCardModel* model = makeClientCardModel(clock);
    auto* view = new RowListView;
    view->setUniformItemSizes(true);
    view->setFitsRows(true);
    view->setModel(model);
    ClientsBenchWindow window(view);
    model->setRows(lists[0]);
    window.settle();
    std::size_t next = 1;
    for (auto _ : state) {
        model->setRows(lists[next]);
        window.settle();
        next = (next + 1) % lists.size();
        benchmark::DoNotOptimize(model->rowCount());
    }
    delete model;
}
BENCHMARK(BM_ClientsFilterChange)->Unit(benchmark::kMillisecond);

// The baseline: the texts worked out once beforehand, a plain item model refilled with them, a plain list view.
void BM_PlainQtListRefill(benchmark::State& state) {
    ManualClock clock;
    const QList<ClientSummary> all = clientsBenchEveryone(clock);
    const QList<QList<ClientSummary>> lists = {clientsBenchActive(all), all};
    QList<QList<QStringList>> texts;
    for (const QList<ClientSummary>& list : lists) {
        QList<QStringList> rows;
        for (const ClientSummary& s : list) {
            rows.append({s.client.displayName,
                         client_texts::cardSubtitle(s.client.status, s.daysSinceLastSession(clock), s.upcomingCount)});
        }
        texts.append(rows);
    }
    QStandardItemModel model;
    auto* view = new QListView;
    view->setUniformItemSizes(true);
    view->setModel(&model);
    ClientsBenchWindow window(view);
    std::size_t next = 0;
    for (auto _ : state) {
        model.clear();
        for (const QStringList& row : texts[next]) {
            auto* item = new QStandardItem(row[0]);
            item->setData(row[1], Qt::ToolTipRole);
            model.appendRow(item);
        }
        window.settle();
        next = (next + 1) % texts.size();
        benchmark::DoNotOptimize(model.rowCount());
    }
    view->setModel(nullptr);
}
BENCHMARK(BM_PlainQtListRefill)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return tvl::bench::runBenchmarks(argc, argv);
}
