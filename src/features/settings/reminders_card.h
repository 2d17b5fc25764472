#pragma once

// The reminders section of the settings screen. The desktop build schedules no reminders, so the card says so
// instead of offering switches that would do nothing.

#include "platform/ui/card.h"

class QLabel;

namespace tvl {

class RemindersCard final : public TvlCard {
    Q_OBJECT
public:
    explicit RemindersCard(QWidget* parent = nullptr);

private:
    QLabel* text_;
};

}  // namespace tvl
