#pragma once

// A base page with full pages pushed over it: an editor opened from a list, a detail opened from a summary. The
// pages underneath stay alive (and keep their scroll position and input) while hidden; popping hands a result back
// to whoever pushed.

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QStackedLayout;

namespace tvl {

class PageStack : public QWidget {
    Q_OBJECT
public:
    using ResultHandler = std::function<void(QVariant result)>;

    explicit PageStack(QWidget* parent = nullptr);
    ~PageStack() override;

    // The page at the bottom. The stack owns it; a base set before is deleted.
    void setBase(QWidget* page);
    QWidget* base() const { return base_; }

    // Shows `page` over everything else and takes ownership of it. `onResult` runs once the page is popped.
    void push(QWidget* page, ResultHandler onResult = {});
    // Removes the top pushed page (deleted later), shows the one under it, then calls its handler with `result`.
    // Does nothing when no page is pushed. An exception from the handler is caught and logged.
    void pop(QVariant result = {});

    // The number of pushed pages, not counting the base.
    int depth() const { return static_cast<int>(pages_.size()); }
    // The page shown: the top pushed page, or the base when nothing is pushed.
    QWidget* top() const;

    // The nearest PageStack among the ancestors of `widget`, or nullptr.
    static PageStack* of(const QWidget* widget);

Q_SIGNALS:
    void depthChanged(int depth);

private:
    struct Entry {
        QPointer<QWidget> page;
        ResultHandler onResult;
        QPointer<QWidget> focusBefore;  // what had the focus when the page was pushed, given back on pop
    };

    void forget(QObject* page);

    QStackedLayout* stack_ = nullptr;
    QPointer<QWidget> base_;
    QList<Entry> pages_;
};

}  // namespace tvl
