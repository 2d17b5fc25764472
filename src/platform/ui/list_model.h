#pragma once

// List models fed by a source that hands over the whole list each time (a watched query, a stream, a provider).
// Each new list is compared with the shown one by a key, and the model announces only what happened: rows
// removed, moved, inserted or changed, so a view keeps its selection, its scroll position and the row the keyboard
// is on. A change that would take more than kMostChangeSignals signals (a filter over thousands of rows) is shown
// by a reset instead, which costs one layout rather than one per run; RowListView keeps its current row through it
// by the row's key.
//
// Thread: the UI thread. Sources deliver there (watched queries and providers do).

#include "platform/reactive/provider_scope.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace tvl {

// What every such model has whatever its rows are: whether the first list has arrived, and the last failure.
class ListModelBase : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Status { loading, ready, failed };

    Status status() const { return status_; }
    // The message of the failure the model shows (empty unless failed). The rows from before the failure stay.
    const QString& errorText() const { return errorText_; }
    bool isEmpty() const { return rowCount() == 0; }

    // The key of the row at `row` (null when out of range), and the row showing a key now (-1 when none).
    virtual QVariant keyAt(int row) const = 0;
    virtual int rowOfKey(const QVariant& key) const = 0;

    // Above this many row signals, one change is shown by a reset.
    static constexpr int kMostChangeSignals = 64;

Q_SIGNALS:
    void statusChanged();

protected:
    using QAbstractListModel::QAbstractListModel;
    void setStatus(Status status, const QString& errorText = {});
    void setFailed(std::exception_ptr error);

    // Keeps the current source alive; replacing or clearing it stops the old one.
    std::shared_ptr<void> source_;

private:
    Status status_ = Status::loading;
    QString errorText_;
};

// Rows of type Row, told apart by key(row) (unique within one list; a list with a repeated key is shown by a
// reset). Row needs operator==: a row whose key stays but whose value differs is announced as changed.
// data(index, role) comes from the role function given at construction.
template <class Row, class Key = QString>
class WatchedListModel : public ListModelBase {
public:
    using KeyOf = std::function<Key(const Row&)>;
    using DataOf = std::function<QVariant(const Row&, int role)>;

    WatchedListModel(KeyOf key, DataOf data, QObject* parent = nullptr)
        : ListModelBase(parent), key_(std::move(key)), data_(std::move(data)) {}

    // Takes its rows from a stream of whole lists from now on.
    void listenTo(const Stream<QList<Row>>& stream) {
        source_.reset();
        source_ = stream.subscribe(
            this, [this](const QList<Row>& rows) { setRows(rows); }, [this](std::exception_ptr e) { setFailed(e); });
    }
    // ... or from anything with listen(context, onData, onError), such as a watched query.
    template <class W>
    void listenTo(const W& source) {
        listenTo(Stream<QList<Row>>::from(source));
    }
    // ... or from a provider whose value is QList<Row> or AsyncValue<QList<Row>>. The scope must outlive the
    // model, as it outlives every screen.
    template <class P>
    void follow(ProviderScope& scope, const P& provider) {
        source_.reset();
        auto take = [this, &scope, &provider] {
            try {
                apply(scope.read(provider));
            } catch (...) {
                setFailed(std::current_exception());
            }
        };
        const int id = scope.listen(provider, take);
        source_ = std::shared_ptr<void>(nullptr, [&scope, &provider, id](void*) { scope.unlisten(provider, id); });
        take();
    }
    // Stops taking rows; the shown ones stay.
    void stopListening() { source_.reset(); }

    // Shows `next` in place of the current rows, announcing the smallest set of changes.
    void setRows(const QList<Row>& next);

    const QList<Row>& rows() const { return rows_; }
    const Row& at(int row) const { return rows_.at(row); }
    // The row showing `key` now, or -1.
    int indexOfKey(const Key& key) const {
        for (int i = 0; i < rows_.size(); ++i) {
            if (key_(rows_[i]) == key) return i;
        }
        return -1;
    }
    QVariant keyAt(int row) const override {
        return row >= 0 && row < rows_.size() ? QVariant::fromValue(key_(rows_[row])) : QVariant();
    }
    int rowOfKey(const QVariant& key) const override {
        return key.isValid() && key.canConvert<Key>() ? indexOfKey(key.value<Key>()) : -1;
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
        return data_(rows_.at(index.row()), role);
    }

private:
    void apply(const QList<Row>& rows) { setRows(rows); }
    void apply(const AsyncValue<QList<Row>>& value) {
        if (value.hasData()) {
            setRows(value.value());
        } else if (value.hasError()) {
            setFailed(value.exception());
        } else {
            setStatus(Status::loading);
        }
    }
    int signalsFor(const QList<Row>& next, const QHash<Key, int>& wanted) const;
    void removeMissing(const QHash<Key, int>& wanted);
    void moveIntoOrder(const QHash<Key, int>& wanted);
    void insertAndUpdate(const QList<Row>& next);

    KeyOf key_;
    DataOf data_;
    QList<Row> rows_;
};

// --- implementation -------------------------------------------------------------------------------------------------

template <class Row, class Key>
void WatchedListModel<Row, Key>::setRows(const QList<Row>& next) {
    QHash<Key, int> wanted;  // key -> position in `next`
    wanted.reserve(next.size());
    bool unique = true;
    for (int i = 0; unique && i < next.size(); ++i) {
        const Key key = key_(next[i]);
        unique = !wanted.contains(key);
        wanted.insert(key, i);
    }
    if (!unique || signalsFor(next, wanted) > kMostChangeSignals) {
        beginResetModel();
        rows_ = next;
        endResetModel();
    } else {
        removeMissing(wanted);
        moveIntoOrder(wanted);
        insertAndUpdate(next);
    }
    setStatus(Status::ready);
}

namespace detail {
// The length of the longest strictly increasing run (not necessarily contiguous) of `values`.
inline int longestIncreasing(const std::vector<int>& values) {
    std::vector<int> tails;
    for (int v : values) {
        auto it = std::lower_bound(tails.begin(), tails.end(), v);
        if (it == tails.end()) {
            tails.push_back(v);
        } else {
            *it = v;
        }
    }
    return static_cast<int>(tails.size());
}
}  // namespace detail

// How many row signals setRows would send for `next`, not counting value changes (one signal per run of them,
// and a reset would send none of those either): a remove per run of rows gone, a move per kept row out of order,
// an insert per run of new rows.
template <class Row, class Key>
int WatchedListModel<Row, Key>::signalsFor(const QList<Row>& next, const QHash<Key, int>& wanted) const {
    int count = 0;
    std::vector<int> keptPositions;
    keptPositions.reserve(rows_.size());
    QSet<Key> kept;
    bool inGone = false;
    for (const Row& r : rows_) {
        const Key key = key_(r);
        const auto it = wanted.constFind(key);
        if (it == wanted.constEnd()) {
            if (!inGone) ++count;
            inGone = true;
            continue;
        }
        inGone = false;
        keptPositions.push_back(it.value());
        kept.insert(key);
    }
    count += static_cast<int>(keptPositions.size()) - detail::longestIncreasing(keptPositions);
    bool inNew = false;
    for (const Row& r : next) {
        const bool isNew = !kept.contains(key_(r));
        if (isNew && !inNew) ++count;
        inNew = isNew;
    }
    return count;
}

// Removes the rows whose key is gone, one signal per run of neighbours, from the end so indexes stay valid.
template <class Row, class Key>
void WatchedListModel<Row, Key>::removeMissing(const QHash<Key, int>& wanted) {
    for (int i = static_cast<int>(rows_.size()) - 1; i >= 0;) {
        if (wanted.contains(key_(rows_[i]))) {
            --i;
            continue;
        }
        const int last = i;
        while (i >= 0 && !wanted.contains(key_(rows_[i]))) --i;
        beginRemoveRows({}, i + 1, last);
        rows_.remove(i + 1, last - i);
        endRemoveRows();
    }
}

// Puts the remaining rows in their new order with as few moves as there are rows outside the longest run that is
// already in order (its rows stay where they are).
template <class Row, class Key>
void WatchedListModel<Row, Key>::moveIntoOrder(const QHash<Key, int>& wanted) {
    // Each remaining row's rank in the new order (0 to n - 1; the new rows are not here yet).
    const int n = static_cast<int>(rows_.size());
    std::vector<int> position(n), byPosition(n), target(n);
    for (int i = 0; i < n; ++i) position[i] = wanted.value(key_(rows_[i]));
    for (int i = 0; i < n; ++i) byPosition[i] = i;
    std::sort(byPosition.begin(), byPosition.end(), [&position](int a, int b) { return position[a] < position[b]; });
    for (int rank = 0; rank < n; ++rank) target[byPosition[rank]] = rank;
    // Longest increasing subsequence of the targets (patience sorting, keeping predecessors).
    std::vector<int> tails, previous(n, -1);
    for (int i = 0; i < n; ++i) {
        auto it =
            std::lower_bound(tails.begin(), tails.end(), i, [&target](int a, int b) { return target[a] < target[b]; });
        if (it != tails.begin()) previous[i] = *(it - 1);
        if (it == tails.end()) {
            tails.push_back(i);
        } else {
            *it = i;
        }
    }
    std::vector<bool> settled(n, false);  // by rank
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[i]) settled[target[i]] = true;
    std::vector<int> order = target;  // the rank of each row, in the current row order
    // Each unsettled row goes right after the settled row with the largest smaller target, which keeps the
    // settled rows in order; once all are settled the order is the new one.
    for (int t = 0; t < n; ++t) {
        if (settled[t]) continue;
        const int from = static_cast<int>(std::find(order.begin(), order.end(), t) - order.begin());
        int after = -1;
        for (int j = 0; j < n; ++j) {
            if (settled[order[j]] && order[j] < t && (after < 0 || order[j] > order[after])) after = j;
        }
        const int to = after + 1;  // the place before which the row goes, counted before the move
        settled[t] = true;
        if (to == from || to == from + 1) continue;
        beginMoveRows({}, from, from, {}, to);
        const int landed = to > from ? to - 1 : to;
        rows_.move(from, landed);
        order.erase(order.begin() + from);
        order.insert(order.begin() + landed, t);
        endMoveRows();
    }
}

// With the remaining rows in order, inserts the new ones (a signal per run) and announces changed values (a
// signal per run of neighbours).
template <class Row, class Key>
void WatchedListModel<Row, Key>::insertAndUpdate(const QList<Row>& next) {
    if (rows_.isEmpty()) {
        // The first list (or one after every row went): one insert that shares the list rather than copying each
        // row and comparing it with itself.
        if (next.isEmpty()) return;
        beginInsertRows({}, 0, static_cast<int>(next.size()) - 1);
        rows_ = next;
        endInsertRows();
        return;
    }
    rows_.reserve(next.size());
    QSet<Key> kept;
    for (const Row& r : rows_) kept.insert(key_(r));
    const int n = static_cast<int>(next.size());
    for (int i = 0; i < n;) {
        if (kept.contains(key_(next[i]))) {
            ++i;
            continue;
        }
        int end = i;
        while (end < n && !kept.contains(key_(next[end]))) ++end;
        beginInsertRows({}, i, end - 1);
        for (int j = i; j < end; ++j) rows_.insert(j, next[j]);
        endInsertRows();
        i = end;
    }
    for (int i = 0; i < n;) {
        if (rows_[i] == next[i]) {
            ++i;
            continue;
        }
        int end = i;
        while (end < n && !(rows_[end] == next[end])) {
            rows_[end] = next[end];
            ++end;
        }
        Q_EMIT dataChanged(index(i), index(end - 1));
        i = end;
    }
}

}  // namespace tvl
