#pragma once

// What the window shows while locked: one entry and the Unlock button, nothing that skips the lock. After five
// wrong tries in a row each further try waits, counted down on the screen, and the wait holds across a restart.
// When the passphrase cannot be checked because secure storage cannot be reached or refuses the read, the screen
// says so and offers to try again; such a try never counts as a wrong one. When the lock cannot be checked on this
// device at all (no key for it is stored, as after moving the database to another machine, or there are no
// parameters), it offers to set a new lock instead of shutting the user out for good.

#include "data/security/lock_throttle.h"
#include "platform/reactive/provider_scope.h"

#include <QWidget>

#include <exception>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace tvl {

class LockScreen final : public QWidget {
public:
    // `params` are the stored key-derivation parameters of the lock, none when the settings name none.
    LockScreen(ProviderScope& scope, std::optional<QString> params, QWidget* parent);

    void setParams(std::optional<QString> params);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the note under the Unlock button is about, with the action its button offers.
    enum class Notice { none, noKey, storageFailed };

    void restyle();
    void updateControls();
    void attempt();
    void check(const QString& passphrase);
    void finish(bool ok);
    void storageFailed(std::exception_ptr error);
    void startWait();
    void tick();
    // Finds out whether this lock can be checked here at all.
    void checkRecoverable();
    void showNotice(Notice notice, const QString& text);
    void act();

    ProviderScope& scope_;
    std::shared_ptr<LockThrottle> throttle_;
    QVBoxLayout* outer_ = nullptr;
    std::optional<QString> params_;
    QLineEdit* entry_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* unlock_ = nullptr;
    QLabel* wait_ = nullptr;
    QTimer* waitTimer_ = nullptr;
    QLabel* noticeText_ = nullptr;
    QPushButton* noticeButton_ = nullptr;
    LockThrottleRecord record_;
    Notice notice_ = Notice::none;
    int failures_ = 0;  // on this screen, for the message; the throttle keeps its own count
    bool checking_ = false;
    bool waiting_ = false;
    bool throttleLoaded_ = false;
};

}  // namespace tvl
