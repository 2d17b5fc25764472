#pragma once

// Pieces the plan sheets and dialogs share: their labels, a thin divider, the one-line name dialog, work on a pool
// thread and the busy mark that a running write holds.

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

// A plain-text label in a style and colour of the theme, named for tests.
StyledLabel* sheetLabel(const QString& text, StyledLabel::Style style, StyledLabel::Role color, QWidget* parent,
                        const QString& name = {});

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

enum class BusyUntil { done, failed };

// Marks `sheet` busy now and takes the mark away (on the UI thread, while the sheet exists) when `future` ends, or
// only when it fails; the future returned ends as `future` did, after that.
template <class T>
QFuture<T> keepBusy(QWidget* sheet, std::function<void(bool)> setBusy, QFuture<T> future, BusyUntil until) {
    setBusy(true);
    QPointer<QWidget> guard(sheet);
    return future.then(QCoreApplication::instance(), [guard, setBusy = std::move(setBusy), until](QFuture<T> f) {
        auto clear = [&guard, &setBusy] {
            if (guard) setBusy(false);
        };
        try {
            if constexpr (std::is_void_v<T>) {
                f.waitForFinished();
                if (until == BusyUntil::done) clear();
            } else {
                T value = f.result();
                if (until == BusyUntil::done) clear();
                return value;
            }
        } catch (...) {
            clear();
            throw;
        }
    });
}

}  // namespace tvl
