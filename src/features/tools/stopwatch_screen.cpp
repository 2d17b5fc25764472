/*
 * Shows a running time with its laps, all derived from two pieces of state: the clock and the
 * cumulative times in laps_. The buttons change that state, and a timer that exists only while the
 * clock runs calls rebuild(), which brings labels, buttons and the list in line with it. lapRows()
 * turns the stored times into rows, LapListModel holds them for the view, and LapDelegate paints
 * them straight from the model.
 */
#include "features/tools/stopwatch_screen.h"

#include "platform/ui/button.h"
#include "platform/ui/theme_host.h"
#include "state/services/platform_providers.h"

#include <QAbstractItemDelegate>
#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

// Works out each split from the neighbouring cumulative times, then walks backwards so the newest
// lap comes first. Laps at 10 s, 25 s and 32 s give splits of 10, 15 and 7 s, returned as lap 3
// (fastest), lap 2 (slowest) and lap 1 (unmarked).
QList<LapRow> lapRows(const QList<Duration>& laps) {
    QList<Duration> splits;
    for (qsizetype i = 0; i < laps.size(); ++i) splits.append(i == 0 ? laps[0] : laps[i] - laps[i - 1]);
    const bool marked = splits.size() >= 2;
    // The guard also keeps min_element and max_element from an empty list, where they return end()
    // and must not be dereferenced.
    const Duration fastest = marked ? *std::min_element(splits.begin(), splits.end()) : Duration{0};
    const Duration slowest = marked ? *std::max_element(splits.begin(), splits.end()) : Duration{0};
    QList<LapRow> rows;
    for (qsizetype i = laps.size() - 1; i >= 0; --i) {
        LapMark mark = LapMark::none;
        if (marked && splits[i] == fastest) mark = LapMark::fastest;
        else if (marked && splits[i] == slowest) mark = LapMark::slowest;
        rows.append(LapRow{static_cast<int>(i + 1), splits[i], laps[i], mark});
    }
    return rows;
}

// The laps as list rows, for a view that paints only what is on screen however many laps there are.
class LapListModel final : public QAbstractListModel {
public:
    static constexpr int rowRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<LapRow> rows) {
        // A new lap enters at the top and can change the marks of older rows, so the whole list is
        // replaced; the begin and end calls must enclose the change so that attached views drop
        // their old indexes.
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const QList<LapRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rows_.size()) return {};
        const LapRow& r = rows_[index.row()];
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return QStringLiteral("Lap %1, %2, total %3")
                .arg(r.number)
                .arg(formatClockTenths(r.split), formatClockTenths(r.cumulative));
        if (role == rowRole) return index.row();
        return {};
    }

private:
    QList<LapRow> rows_;
};

namespace {

// A dense lap row: the number at the left, the split in the middle (coloured by its mark), the cumulative time
// at the right in small muted type.
class LapDelegate final : public QAbstractItemDelegate {
public:
    explicit LapDelegate(const LapListModel* model, QObject* parent) : QAbstractItemDelegate(parent), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Taken from the model directly because data() offers only a finished sentence and the row
        // number, not the LapRow with its mark.
        const LapRow& row = model_->rows()[index.row()];
        const ThemeHost& host = ThemeHost::instance();
        const TvlPalette& p = host.palette();
        const QRect box = option.rect.adjusted(16, 0, -16, 0);
        // The view uses one painter for its rows, so font and pen must be restored afterwards.
        painter->save();
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), p.border);
        painter->setFont(host.font(host.text().bodyMedium));
        painter->setPen(p.textMuted);
        painter->drawText(QRect(box.left(), box.top(), 48, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          QString::number(row.number));
        QColor splitColour = p.text;
        if (row.mark == LapMark::fastest) splitColour = p.success;
        if (row.mark == LapMark::slowest) splitColour = p.warning;
        painter->setFont(host.font(host.text().titleMedium));
        painter->setPen(splitColour);
        painter->drawText(box.adjusted(56, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, formatClockTenths(row.split));
        painter->setFont(host.font(host.text().bodySmall));
        painter->setPen(p.textMuted);
        painter->drawText(box, Qt::AlignVCenter | Qt::AlignRight, formatClockTenths(row.cumulative));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        const ThemeHost& host = ThemeHost::instance();
        return {200, host.lineHeight(host.text().titleMedium) + 20};
    }

private:
    const LapListModel* model_;
};

}  // namespace

StopwatchScreen::StopwatchScreen(ProviderScope& scope, QWidget* parent)
    : ToolPage(scope, QStringLiteral("Stopwatch"), QStringLiteral("stopwatchScreen"), parent),
      clock_(read(clockProvider)) {
    QVBoxLayout* c = column();
    c->addSpacing(24);
    time_ = new StyledLabel(QString(), &TvlTextTheme::displayLarge, &TvlPalette::text, this, QStringLiteral("stopwatchTime"));
    time_->setAlignment(Qt::AlignCenter);
    time_->setWordWrap(false);
    c->addWidget(time_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    resetButton_ = toolButton(QStringLiteral("Reset"), TvlButton::Variant::outlined, QStringLiteral("replay"),
                              QStringLiteral("stopwatchReset"), this);
    mainButton_ = toolButton(QStringLiteral("Start"), TvlButton::Variant::filled, QString(),
                             QStringLiteral("stopwatchMain"), this);
    lapButton_ = toolButton(QStringLiteral("Lap"), TvlButton::Variant::outlined, QStringLiteral("flag"),
                            QStringLiteral("stopwatchLap"), this);
    buttons->addWidget(resetButton_);
    buttons->addWidget(mainButton_);
    buttons->addWidget(lapButton_);
    buttons->addStretch(1);
    c->addLayout(buttons);
    connect(resetButton_, &QPushButton::clicked, this, [this] { reset(); });
    connect(mainButton_, &QPushButton::clicked, this, [this] { toggle(); });
    connect(lapButton_, &QPushButton::clicked, this, [this] { lap(); });
    // Start and Stop take the same room, so the buttons beside the main one stay where the pointer is.
    const auto holdMainWidth = [this] {
        int widest = 0;
        for (const auto& [text, glyph] : {std::pair{QStringLiteral("Start"), u"play_arrow"},
                                          std::pair{QStringLiteral("Stop"), u"pause"}}) {
            TvlButton probe(text, TvlButton::Variant::filled);
            probe.setGlyph(icon(glyph));
            widest = std::max(widest, probe.sizeHint().width());
        }
        mainButton_->setMinimumWidth(widest);
    };
    holdMainWidth();
    // A theme change can alter the font and so the widths; with mainButton_ as context the
    // connection ends with the button.
    connect(&ThemeHost::instance(), &ThemeHost::changed, mainButton_, holdMainWidth);

    empty_ = new StyledLabel(QStringLiteral("Laps appear here."), &TvlTextTheme::bodyMedium, &TvlPalette::textSubtle, this, QStringLiteral("stopwatchNoLaps"));
    empty_->setAlignment(Qt::AlignCenter);
    c->addSpacing(16);
    // The note and the laps share one place of one size, so the first lap moves neither the time nor the buttons.
    auto* laps = new QWidget(this);
    auto* lapsStack = new QStackedLayout(laps);
    // Adding a widget to the stack reparents it to laps, and rebuild() relies on that when it
    // finds the stack through lapList_'s parent.
    lapsStack->addWidget(empty_);
    lapModel_ = new LapListModel(this);
    lapList_ = new QListView(this);
    lapList_->setObjectName(QStringLiteral("stopwatchLaps"));
    lapList_->setModel(lapModel_);
    // A view does not own its delegate, so the list is given as parent to free it.
    lapList_->setItemDelegate(new LapDelegate(lapModel_, lapList_));
    lapList_->setFrameShape(QFrame::NoFrame);
    lapList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lapList_->setSelectionMode(QAbstractItemView::NoSelection);
    lapList_->setMinimumHeight(240);
    lapList_->viewport()->setAutoFillBackground(false);
    lapList_->setAccessibleName(QStringLiteral("Laps"));
    lapsStack->addWidget(lapList_);
    c->addWidget(laps, 1);
    rebuild();
}

// Ends the ticks before the members and child widgets that rebuild() uses are destroyed.
StopwatchScreen::~StopwatchScreen() { stopTicking(); }

// Does nothing without a timer, so reset() may call it on a stopped clock. The pointer becomes
// null because ticking() reads it.
void StopwatchScreen::stopTicking() {
    if (tick_) tick_->stop();
    tick_.reset();
}

// Rebuilds at once rather than at the next tick: after a start the button changes without the 50
// ms wait, and after a stop no further tick would come to show the frozen time.
void StopwatchScreen::toggle() {
    if (clock_.isRunning()) {
        clock_.stop();
        stopTicking();
    } else {
        clock_.start();
        tick_ = startTicking(this, [this] { rebuild(); });
    }
    rebuild();
}

void StopwatchScreen::lap() {
    // Stored as the running total, so lapRows() can derive splits by subtraction; the button is
    // enabled only while the clock runs.
    laps_.append(clock_.elapsed());
    rebuild();
}

// The clock stops before it is reset because its own reset() leaves the running flag alone and
// would go on counting from zero.
void StopwatchScreen::reset() {
    stopTicking();
    clock_.stop();
    clock_.reset();
    laps_.clear();
    rebuild();
}

void StopwatchScreen::rebuild() {
    const Duration elapsed = clock_.elapsed();
    const bool isRunning = clock_.isRunning();
    time_->setText(formatClockTenths(elapsed));
    resetButton_->setEnabled(elapsed != Duration{0});
    mainButton_->setText(isRunning ? QStringLiteral("Stop") : QStringLiteral("Start"));
    mainButton_->setGlyph(icon(isRunning ? u"pause" : u"play_arrow"));
    lapButton_->setEnabled(isRunning);
    const QList<LapRow> rows = lapRows(laps_);
    // At 50 ms a tick this runs about 20 times a second, and a model reset makes the view lay out
    // again, so it happens only when the rows differ.
    if (rows != lapModel_->rows()) lapModel_->setRows(rows);
    auto* lapsStack = static_cast<QStackedLayout*>(lapList_->parentWidget()->layout());
    lapsStack->setCurrentWidget(laps_.isEmpty() ? static_cast<QWidget*>(empty_) : lapList_);
}

}  // namespace tvl
