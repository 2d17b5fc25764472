#pragma once

// The body of the Tools destination: the fixed list of timers and calculators as cards. A card opens its tool as a
// full page over the list; the tool's back arrow or Escape returns to the list.

#include <QWidget>

#include <functional>

namespace tvl {

class PageStack;
class ProviderScope;

struct ToolEntry {
    QString title;
    QString description;
    QString icon;
    QString name;  // the card's object name
    std::function<QWidget*(ProviderScope&)> open;
};

// The tools in the order the list shows them.
const QList<ToolEntry>& toolEntries();

class ToolsScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ToolsScreen(ProviderScope& scope, QWidget* parent = nullptr);

    PageStack* pages() const { return pages_; }
    // Opens the tool at `index` of toolEntries() over the list.
    void openTool(int index);

private:
    ProviderScope& scope_;
    PageStack* pages_;
};

}  // namespace tvl
