/*
 * Two event filters for Return and Enter. EnterFilter swallows each such press, with modifiers or
 * repeated, and runs its callback if it has one. DefaultButtonFilter is stricter: it clicks its
 * button only for a plain first press that reaches the page itself, and otherwise lets the event
 * go on.
 */
#include "platform/ui/enter_filter.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace tvl {

EnterFilter::EnterFilter(QObject* parent, std::function<void()> onEnter)
    : QObject(parent), onEnter_(std::move(onEnter)) {}

bool EnterFilter::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (onEnter_) onEnter_();
    return true;
}

namespace {

class DefaultButtonFilter final : public QObject {
public:
    DefaultButtonFilter(QWidget& page, QAbstractButton& button) : QObject(&page), page_(&page), button_(&button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != page_ || event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // Enter on the number pad carries KeypadModifier, so that one is masked out. Skipping
        // repeats means a held key clicks once.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat()) return false;
        if (!button_ || !button_->isEnabled() || !button_->isVisibleTo(page_)) return false;
        button_->click();
        return true;
    }

private:
    QPointer<QWidget> page_;
    // Turns null if the button is destroyed before the page, and the filter then lets the key
    // pass.
    QPointer<QAbstractButton> button_;
};

}  // namespace

void setDefaultButton(QWidget& page, QAbstractButton& button) {
    page.installEventFilter(new DefaultButtonFilter(page, button));
}

}  // namespace tvl
