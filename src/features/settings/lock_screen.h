#pragma once

// What the window shows while locked: one entry and the Unlock button, nothing that skips the lock. When the lock
// cannot be checked on this device at all (the verifier is missing, as after moving the database to another
// machine, or there are no parameters), it offers to set a new lock instead of shutting the user out for good.

#include "platform/reactive/provider_scope.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tvl {

class LockScreen final : public QWidget {
public:
    // `params` are the stored key-derivation parameters of the lock, none when the settings name none.
    LockScreen(ProviderScope& scope, std::optional<QString> params, QWidget* parent);

    void setParams(std::optional<QString> params);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void restyle();
    void setChecking(bool checking);
    void attempt();
    void finish(bool ok);
    // Finds out whether this lock can be checked here at all.
    void checkRecoverable();
    void offerRecovery(bool canSetNew);
    void recover();

    ProviderScope& scope_;
    std::optional<QString> params_;
    QLineEdit* entry_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* unlock_ = nullptr;
    QLabel* recoveryText_ = nullptr;
    QPushButton* recovery_ = nullptr;
    int failures_ = 0;
    bool checking_ = false;
    bool canSetNew_ = true;
};

}  // namespace tvl
