#include "features/settings/lock_screen.h"

#include "features/settings/lock_flows.h"
#include "features/settings/settings_widgets.h"
#include "platform/ui/button.h"
#include "platform/ui/icons.h"
#include "platform/ui/theme_host.h"
#include "state/profile/profile_providers.h"
#include "state/security/lock_providers.h"
#include "state/settings/settings_providers.h"

#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvl {

namespace {

// The lock icon, painted so that it follows the palette.
class LockIcon final : public QWidget {
public:
    explicit LockIcon(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("lockIcon"));
        setFixedSize(48, 48);
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintIcon(p, rect(), icon(u"lock"), tvlPalette().accent, 48);
    }
};

}  // namespace

LockScreen::LockScreen(ProviderScope& scope, std::optional<QString> params, QWidget* parent)
    : QWidget(parent), scope_(scope), params_(std::move(params)) {
    setObjectName(QStringLiteral("lockScreen"));
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* block = new QWidget(this);
    block->setMaximumWidth(360);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new LockIcon(block), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(styledLabel(QStringLiteral("PIN or passphrase"), block, "lockEntryLabel",
                                  &TvlTextTheme::labelMedium, &TvlPalette::textMuted));
    entry_ = secretEntry(block, "lockEntry", QStringLiteral("PIN or passphrase"));
    column->addWidget(entry_);
    error_ = styledLabel(QString(), block, "lockError", &TvlTextTheme::bodySmall, &TvlPalette::danger);
    error_->hide();
    column->addWidget(error_);
    column->addSpacing(8);
    unlock_ = new TvlButton(QStringLiteral("Unlock"), TvlButton::Variant::filled, block);
    unlock_->setObjectName(QStringLiteral("unlockButton"));
    column->addWidget(unlock_);
    recoveryText_ =
        styledLabel(QString(), block, "lockRecoveryText", &TvlTextTheme::bodySmall, &TvlPalette::textMuted);
    recoveryText_->hide();
    column->addWidget(recoveryText_);
    recovery_ = new TvlButton(QString(), TvlButton::Variant::outlined, block);
    recovery_->setObjectName(QStringLiteral("lockRecoveryButton"));
    recovery_->hide();
    column->addWidget(recovery_);
    outer->addWidget(block, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    connect(unlock_, &QPushButton::clicked, this, [this] { attempt(); });
    connect(entry_, &QLineEdit::returnPressed, this, [this] { attempt(); });
    connect(recovery_, &QPushButton::clicked, this, [this] { recover(); });
    restyle();
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] { restyle(); });
    entry_->setFocus();
    checkRecoverable();
}

void LockScreen::setParams(std::optional<QString> params) {
    if (params == params_) return;
    params_ = std::move(params);
    checkRecoverable();
}

void LockScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    entry_->setFocus();
}

void LockScreen::restyle() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tvlPalette().background);
    setPalette(pal);
}

void LockScreen::setChecking(bool checking) {
    checking_ = checking;
    entry_->setEnabled(!checking);
    unlock_->setEnabled(!checking);
    unlock_->setText(checking ? QStringLiteral("Checking…") : QStringLiteral("Unlock"));
}

void LockScreen::attempt() {
    if (checking_) return;
    setChecking(true);
    error_->clear();
    error_->hide();
    whenDone(
        scope_.read(appLockProvider)->verify(entry_->text(), params_), this, [this](bool ok) { finish(ok); },
        [this](std::exception_ptr) { finish(false); });
}

void LockScreen::finish(bool ok) {
    if (ok) {
        scope_.notifier(lockedProvider).unlock();
        return;
    }
    setChecking(false);
    ++failures_;
    entry_->clear();
    error_->setText(QStringLiteral("That is not it. (%1)").arg(failures_));
    error_->show();
    entry_->setFocus();
}

void LockScreen::checkRecoverable() {
    std::shared_ptr<SecureStorage> storage = scope_.read(secureStorageProvider);
    if (!storage->isAvailable()) return offerRecovery(false);
    if (!params_) return offerRecovery(true);
    whenDone(
        storage->read(AppLock::verifierKey), this,
        [this](std::optional<QString> stored) {
            if (!stored) offerRecovery(true);
        },
        [this](std::exception_ptr e) {
            try {
                if (e) std::rethrow_exception(e);
            } catch (const SecureStorageError& error) {
                if (error.unavailable()) offerRecovery(false);
            } catch (...) {
            }
        });
}

void LockScreen::offerRecovery(bool canSetNew) {
    canSetNew_ = canSetNew;
    recoveryText_->setText(
        canSetNew ? QStringLiteral("No key for this lock is stored on this device, so it cannot be checked. "
                                   "Set a new PIN or passphrase to go on.")
                  : QStringLiteral("This device has no secure storage, so the lock cannot be checked here."));
    recovery_->setText(canSetNew ? QStringLiteral("Set a new lock") : QStringLiteral("Turn the lock off"));
    recoveryText_->show();
    recovery_->show();
}

void LockScreen::recover() {
    ProviderScope& scope = scope_;
    QPointer<LockScreen> self(this);
    if (!canSetNew_) {
        whenDone(
            scope.read(settingsRepositoryProvider)->setAppLock(false, std::nullopt), scope.context(),
            [&scope] { scope.notifier(lockedProvider).unlock(); }, [](std::exception_ptr) {});
        return;
    }
    runSetLock(scope, this, false, [&scope](bool stored) {
        if (stored) scope.notifier(lockedProvider).unlock();
    });
}

}  // namespace tvl
