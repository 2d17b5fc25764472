#pragma once

// The page that tells BMI, BMR and TDEE apart, naming the equation and the activity factor of the figures the
// header showed when it was opened (it does not follow later changes).

#include "domain/body/body_snapshot.h"

#include <QWidget>

namespace tvl {

class AppBar;

class BodyMetricsExplainerScreen final : public QWidget {
    Q_OBJECT
public:
    explicit BodyMetricsExplainerScreen(BodySnapshot snapshot, QWidget* parent = nullptr);

    AppBar* appBar() const { return appBar_; }
    const BodySnapshot& snapshot() const { return snapshot_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    BodySnapshot snapshot_;
    AppBar* appBar_;
};

}  // namespace tvl
