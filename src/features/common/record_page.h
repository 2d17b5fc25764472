#pragma once

// The frame of a page over one record or one loaded value (a plan, a gym, a recipe, a tool's figures): the shared
// page frame (StatePage) under an app bar, the page background under everything, and while the page was pushed
// over another a back arrow in the bar, with Escape going the same way back. showRecord() puts a load's state on
// the page in the one way every such page does: a progress ring while it loads, the load's error (selectable), the
// "gone" text when the record no longer exists, else the record for the page to fill its column with, after which
// it calls showContent(). An empty state (an icon over a title and a centred text) waits for showEmpty().
//
//     void rebuild() override {
//         const Gym* gym = showRecord(watch(gymProvider(uuid_)), QStringLiteral("That gym no longer exists."));
//         if (!gym) return;
//         ... fill column() ...
//         showContent();
//     }
//
// The widgets are named after the page: "<name>AppBar", "<name>Empty" and StatePage's own.

#include "features/common/state_page.h"
#include "platform/reactive/async_value.h"

#include <optional>

namespace tvl {

class AppBar;
class EmptyState;

class RecordPage : public StatePage {
    Q_OBJECT
public:
    ~RecordPage() override;

    AppBar* appBar() const { return appBar_; }
    EmptyState* emptyState() const { return empty_; }

protected:
    RecordPage(ProviderScope& scope, const QString& name, const QString& title, QWidget* parent = nullptr,
               TextStyleRole messageStyle = &TvlTextTheme::bodyLarge);

    void setEmptyState(const QString& glyphName, const QString& title, const QString& text);

    // The record when `value` holds one (the page then shows nothing new: fill the column, then showContent());
    // otherwise the page shows the load, its error or `goneText`, and the answer is null.
    template <class T>
    const T* showRecord(const AsyncValue<std::optional<T>>& value, const QString& goneText) {
        const std::optional<T>* record = showValue(value);
        if (!record) return nullptr;
        if (!*record) {
            showMessage(goneText, false);
            return nullptr;
        }
        return &**record;
    }
    // The value when `value` holds one; otherwise the page shows the load or its error, and the answer is null.
    template <class T>
    const T* showValue(const AsyncValue<T>& value) {
        if (value.hasError()) {
            showMessage(value.errorText(), true);
            return nullptr;
        }
        if (!value.hasData()) {
            showLoading();
            return nullptr;
        }
        return &value.value();
    }

    // Closes the page when it is the top one pushed on its stack; returns whether it did.
    bool leave();

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AppBar* appBar_ = nullptr;
    EmptyState* empty_ = nullptr;
};

}  // namespace tvl
