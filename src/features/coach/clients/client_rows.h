#pragma once

// Pieces the client page and its blocks share: rows of ready-made texts for the kit's list model and row list view,
// a block's rows with the placeholder line shown while there are none, a heading with a button at its right, and a
// row list that deletes a row swiped towards its start (or the current row on Delete).

#include "platform/ui/list_model.h"
#include "platform/ui/row_list_view.h"
#include "platform/ui/text_style.h"

#include <QString>
#include <QStringList>

#include <functional>

class QVBoxLayout;

namespace tvl {

class TvlButton;

// One row's texts as the row delegate draws them, keyed by the record's uuid.
struct ClientRowTexts {
    QString key;
    QString headline;
    QString supporting;
    QString trailing;
    bool struck = false;
    bool warning = false;
    bool operator==(const ClientRowTexts&) const = default;
};
using ClientRowModel = WatchedListModel<ClientRowTexts>;
ClientRowModel* makeClientRowModel(QObject* parent);

// A list that fits its rows, inside the page that scrolls, and the muted line that stands in for it while empty.
class ClientBlockRows {
public:
    ClientBlockRows(QVBoxLayout* column, QWidget* parent, const QString& name, const QString& placeholder,
                    RowListView* view = nullptr);
    void show(const QList<ClientRowTexts>& rows);
    ClientRowModel* model() const { return model_; }
    RowListView* view() const { return view_; }
    StyledLabel* placeholder() const { return placeholder_; }

private:
    ClientRowModel* model_;
    RowListView* view_;
    StyledLabel* placeholder_;
};

// A heading in capitals ("UPCOMING"), named `name`.
QWidget* clientHeading(const QString& text, QWidget* parent, const QString& name);
// A heading with a text button at its right, added to `column`; answers the button.
TvlButton* addClientHeadingRow(QVBoxLayout* column, QWidget* parent, const QString& heading, const QString& button,
                               const QString& glyph, const QString& name);

// A row list whose rows can be swiped away: a drag towards the start past 40 % of the width asks for the row's
// removal, as does Delete on the current row. While dragging, the danger colour and a delete mark show under the
// finger.
class SwipeRowList final : public RowListView {
    Q_OBJECT
public:
    explicit SwipeRowList(QWidget* parent = nullptr);
    // How far the row being dragged is moved (negative: towards the start), for the paint and for tests.
    int dragOffset() const { return offset_; }

Q_SIGNALS:
    void rowSwiped(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int pressRow_ = -1;
    int pressX_ = 0;
    int offset_ = 0;
};

}  // namespace tvl

namespace tvl {

// A dialog titled `title` offering one button per option, in order; `chosen` runs with the option's index once the
// dialog has closed on it. Escape, a click beside it or "Cancel" run nothing.
void showClientChoiceDialog(QWidget* from, const QString& title, const QStringList& options, const QString& name,
                            std::function<void(int)> chosen);

}  // namespace tvl
