#pragma once

#include <QObject>

#include <functional>

class QAbstractButton;
class QWidget;

namespace tvl {

// Takes Return and Enter away from the object it filters (so a dialog under a line edit does not press its filled
// button) and runs `onEnter`, when there is one, instead.
class EnterFilter final : public QObject {
public:
    EnterFilter(QObject* parent, std::function<void()> onEnter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> onEnter_;
};

// Makes `button` the default of `page`, as a desktop dialog's OK is: Return or Enter pressed anywhere in the page
// and taken by no control inside it (a single-line field passes it on; a button, a multi-line field or a list
// keeps it) clicks `button` while it is visible and enabled. The filter lives as long as `page`.
void setDefaultButton(QWidget& page, QAbstractButton& button);

}  // namespace tvl
