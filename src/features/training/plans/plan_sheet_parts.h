#pragma once

// Pieces the plan sheets and dialogs share: their labels, a thin divider and the one-line name dialog.

#include "platform/futures.h"
#include "platform/ui/text_style.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QThreadPool>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QLineEdit;
class QVBoxLayout;

namespace tvl {

class TvlDialog;

// A one-pixel line in the palette's border colour.
class SheetDivider final : public QWidget {
public:
    explicit SheetDivider(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {1, 9}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

struct NameRequest {
    QString title;
    QString hint;
    QString initial;
    QString label;          // above the field; none when empty
    QString confirm;        // the confirming button
    bool selectAll = false; // the initial text selected, so typing replaces it
};

// A dialog with one text field, focused at once; Enter and the confirming button answer the text trimmed, Cancel,
// Escape and a click beside it answer nothing.
TvlDialog* askForName(QWidget* anchor, const NameRequest& request,
                      std::function<void(std::optional<QString>)> answer);

}  // namespace tvl
