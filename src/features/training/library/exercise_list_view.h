#pragma once

// The library's list: its rows (one per exercise and, when the list is full, a last "Show more" row), the model
// that keeps them, the delegate that paints a row and the view that turns clicks and keys into what a row offers.
//
// A row's trailing controls are painted by the delegate, not made as widgets, so a list of thousands of rows costs
// one row's painting per visible row. The view finds which control a click hit from the delegate's zones.

#include "data/repositories/training/exercise_repository.h"
#include "platform/ui/list_model.h"
#include "platform/ui/row_list_view.h"

#include <QAbstractItemDelegate>
#include <QList>
#include <QString>

#include <optional>

namespace tvl {

// One row of the list: an exercise, or the "Show more" row that ends a full list.
struct LibraryRow {
    std::optional<ExerciseSummary> exercise;  // none for the "Show more" row

    bool isShowMore() const { return !exercise.has_value(); }
    friend bool operator==(const LibraryRow&, const LibraryRow&) = default;
};

// The rows to show for `rows` of a query with row limit `limit`: one per exercise, then "Show more" when the list
// holds at least `limit` rows (the list query never returns more, so fewer means there is nothing more).
QList<LibraryRow> libraryRows(const QList<ExerciseSummary>& rows, int limit);

// The supporting line of an exercise's row: its movement pattern made readable, its difficulty and, for "high" and
// "low" impact, the impact, joined by " · ".
QString exerciseSubtitle(const ExerciseSummary& exercise);
// The icon glyph name standing for an exercise's kind.
QString kindGlyph(ExerciseKind kind);

using LibraryListModel = WatchedListModel<LibraryRow>;
// A model whose data() gives the row's name (display role, "Show more" for the last row) and its subtitle (tool
// tip role, for the accessible description).
LibraryListModel* makeLibraryListModel(QObject* parent);

class ExerciseTileDelegate final : public QAbstractItemDelegate {
    Q_OBJECT
public:
    // The parts of a row a pointer can be over.
    enum class Zone { none, row, addToPlan, favourite, showMore };

    ExerciseTileDelegate(bool pickMode, QObject* parent = nullptr);

    // Whether browse rows offer the add-to-plan control (only when something can take the request).
    void setOffersPlan(bool offers) { offersPlan_ = offers; }
    bool offersPlan() const { return offersPlan_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // What lies at `pos` in a row painted in `rect`.
    Zone zoneAt(const LibraryRow& row, const QRect& rect, const QPoint& pos) const;
    // The tool tip of a zone of a row ("Add Squat to favourites"); empty where there is none.
    QString tooltipFor(const LibraryRow& row, Zone zone, const QRect& rect, const QPoint& pos) const;

private:
    QRect favouriteRect(const QRect& rect) const;
    QRect planRect(const QRect& rect) const;
    QRect researchRect(const LibraryRow& row, const QRect& rect) const;
    QRect leadingRect(const QRect& rect) const;
    QRect showMoreRect(const QRect& rect) const;

    bool pickMode_;
    bool offersPlan_ = false;
};

class ExerciseListView final : public RowListView {
    Q_OBJECT
public:
    ExerciseListView(bool pickMode, QWidget* parent = nullptr);

    ExerciseTileDelegate* tileDelegate() const { return tiles_; }
    LibraryListModel* rows() const { return model_; }

    // What a click on `index` at `pos` (viewport coordinates) does; the view calls it, tests may too.
    void activateAt(const QModelIndex& index, ExerciseTileDelegate::Zone zone);

Q_SIGNALS:
    void exerciseChosen(const QString& uuid);
    void addToPlanRequested(const QString& uuid, const QString& name);
    void favouriteRequested(const QString& uuid, bool favourite);
    void showMoreRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    LibraryListModel* model_;
    ExerciseTileDelegate* tiles_;
    bool pickMode_;
};

}  // namespace tvl
