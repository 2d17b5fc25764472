#pragma once

// The pieces of the exercise library screen around its list: the filter button with its count badge, the row of
// active-filter chips, and the view that stands in for the list while it is empty or failed.

#include "data/repositories/training/exercise_repository.h"
#include "platform/reactive/async_value.h"
#include "platform/ui/icon_button.h"
#include "state/training/exercise_library.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace tvl {

class FlowLayout;
class TvlButton;

// The tune button that opens the filter sheet, with a badge showing how many filters are active.
class FilterButton final : public IconButton {
    Q_OBJECT
public:
    explicit FilterButton(QWidget* parent = nullptr);
    void setActiveCount(int count);
    int activeCount() const { return count_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_ = 0;
};

// One active filter as the chip row shows it.
struct ActiveFilter {
    QString label;
    std::function<void(ExerciseQueryNotifier&)> remove;  // takes exactly this value out of the query
};

// Every active filter of `query` in chip order: muscles, equipment and patterns in the order chosen (named from
// their facets, the key when no facet has it), then kinds, difficulties, forces and impacts in their option
// order, then tags, "Favourites" and "Base movements only".
QList<ActiveFilter> activeFilters(const ExerciseQuery& query, const AsyncValue<QList<ExerciseFacet>>& muscles,
                                  const AsyncValue<QList<ExerciseFacet>>& equipment,
                                  const AsyncValue<QList<ExerciseFacet>>& patterns);

// The removable chips of the active filters and a last "Clear all" chip; nothing without a filter.
class ActiveFilterChips final : public QWidget {
    Q_OBJECT
public:
    ActiveFilterChips(ExerciseQueryNotifier& notifier, QWidget* parent = nullptr);
    void setFilters(const QList<ActiveFilter>& filters);
    QStringList labels() const { return labels_; }

private:
    ExerciseQueryNotifier& notifier_;
    FlowLayout* flow_;
    QStringList labels_;
};

// Stands in for the list: the empty view (a title and advice chosen by the query, with "Clear filters" while a
// filter is active) or the error view.
class LibraryStateView final : public QWidget {
    Q_OBJECT
public:
    explicit LibraryStateView(QWidget* parent = nullptr);
    void showEmpty(const ExerciseQuery& query);
    void showError(const QString& error);
    QString title() const;
    QString message() const;

Q_SIGNALS:
    void clearFiltersRequested();

private:
    QLabel* icon_;
    QLabel* title_;
    QLabel* message_;
    TvlButton* clear_;
};

// The title and advice of the empty view for `query`.
struct EmptyTexts {
    QString title, message;
};
EmptyTexts emptyTexts(const ExerciseQuery& query);

}  // namespace tvl
