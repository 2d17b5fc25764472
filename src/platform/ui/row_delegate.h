#pragma once

// Paints one row of a list view the way the kit's list tiles look: a headline, an optional supporting line under
// it and an optional trailing text at the right, each on one line and elided, never wrapped or clipped. Hover,
// selection and the current row of a focused view are tinted from the theme. Everything is drawn as plain text,
// whatever the model's strings contain.

#include <QAbstractItemDelegate>

namespace tvl {

class RowDelegate final : public QAbstractItemDelegate {
    Q_OBJECT
public:
    // The roles the delegate reads.
    static constexpr int headlineRole = Qt::DisplayRole;
    static constexpr int supportingRole = Qt::UserRole + 1;
    static constexpr int trailingRole = Qt::UserRole + 2;
    // True: the headline is struck through and muted (a cancelled booking).
    static constexpr int struckRole = Qt::UserRole + 3;
    // True: the supporting line is in the danger colour (something overdue).
    static constexpr int warningRole = Qt::UserRole + 4;

    static constexpr int horizontalPadding = 16;
    static constexpr int verticalPadding = 12;
    static constexpr int radius = 6;
    static constexpr int minHeight = 56;  // at the normal text size, as a list tile

    explicit RowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The three texts as they fit a row `width` wide: elided where they are too long (for tests and the gallery).
    struct Texts {
        QString headline, supporting, trailing;
    };
    static Texts fitted(const QModelIndex& index, int width);
};

}  // namespace tvl
