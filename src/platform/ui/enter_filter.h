#pragma once

#include <QObject>

#include <functional>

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

}  // namespace tvl
