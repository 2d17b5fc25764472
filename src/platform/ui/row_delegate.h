#pragma once

// Paints one row of a list view the way the kit's list tiles look: an optional glyph of the icon font at the left, an
// optional short leading text (a time of day),
// a headline, an optional supporting line under it and an optional trailing text at the right, each on one line and
// elided, never wrapped or clipped. The leading text sets its digits in cells of one width, so a column of times
// lines up. Hover,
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
    static constexpr int leadingRole = Qt::UserRole + 3;
    // A Tone as int: the colour of the supporting line (muted when absent).
    static constexpr int supportingToneRole = Qt::UserRole + 4;
    enum class Tone { muted, danger };
    // True: the headline is struck through and muted (a cancelled booking).
    static constexpr int struckRole = Qt::UserRole + 5;
    // A QColor for the trailing text (a grade in its colour); muted when absent.
    static constexpr int trailingColorRole = Qt::UserRole + 6;
    // The name of a glyph of the icon font shown at the row's left ("emoji_events"), and its QColor (muted when
    // absent).
    static constexpr int glyphRole = Qt::UserRole + 7;
    static constexpr int glyphColorRole = Qt::UserRole + 8;
    static constexpr int glyphSize = 24;

    static constexpr int horizontalPadding = 16;
    static constexpr int verticalPadding = 12;
    static constexpr int radius = 6;
    static constexpr int minHeight = 56;  // at the normal text size, as a list tile

    explicit RowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The three texts as they fit a row `width` wide: elided where they are too long (for tests and the gallery).
    struct Texts {
        QString headline, supporting, trailing, leading;
    };
    static Texts fitted(const QModelIndex& index, int width);
};

}  // namespace tvl
