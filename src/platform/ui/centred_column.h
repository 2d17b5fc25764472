#pragma once

// A page's content as one column at most a given width, centred in a wider page, with margins around it.
//
// The column always gets the page's whole width up to its maximum and sits at the top, and the page asks for the
// height the column needs at exactly that width. (A box layout that centres an item by alignment gives it only its preferred width
// while it reserves the height for the full cell width, so word-wrapped text in a narrower column than planned
// runs out of room at the bottom.)

#include <QLayout>
#include <QMargins>

namespace tvl {

class CentredColumnLayout final : public QLayout {
public:
    CentredColumnLayout(QWidget* page, int maxWidth, const QMargins& margins);
    ~CentredColumnLayout() override;

    int maxColumnWidth() const { return maxWidth_; }
    // The column's width inside a page `pageWidth` wide.
    int columnWidth(int pageWidth) const;

    // Holds one item: adding another replaces it.
    void addItem(QLayoutItem* item) override;
    int count() const override { return item_ ? 1 : 0; }
    QLayoutItem* itemAt(int index) const override { return index == 0 ? item_ : nullptr; }
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int maxWidth_;
    QLayoutItem* item_ = nullptr;
};

// Makes `content` the centred column of `page` (which gets the layout). Returns the layout.
CentredColumnLayout* setCentredColumn(QWidget* page, QWidget* content, int maxWidth, const QMargins& margins);

}  // namespace tvl
