#include "features/settings/lock_screen.h"

#include "features/settings/lock_flows.h"
#include "features/settings/settings_widgets.h"
#include "platform/ui/button.h"
#include "platform/ui/icons.h"
#include "platform/ui/theme_host.h"
#include "state/security/lock_providers.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

constexpr int kMaxWidth = 360;
constexpr int kMinSide = 16;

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
    : QWidget(parent), scope_(scope), throttle_(scope.read(lockThrottleProvider)), params_(std::move(params)) {
    setObjectName(QStringLiteral("lockScreen"));
    setAutoFillBackground(true);
    outer_ = new QVBoxLayout(this);
    outer_->addStretch(1);
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new LockIcon(block), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(new StyledLabel(QStringLiteral("PIN or passphrase"), &TvlTextTheme::labelMedium, &TvlPalette::textMuted, block, QStringLiteral("lockEntryLabel")));
    entry_ = secretEntry(block, "lockEntry", QStringLiteral("PIN or passphrase"));
    column->addWidget(entry_);
    error_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::danger, block, QStringLiteral("lockError"));
    error_->hide();
    column->addWidget(error_);
    wait_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, block, QStringLiteral("lockWait"));
    wait_->hide();
    column->addWidget(wait_);
    column->addSpacing(8);
    unlock_ = new TvlButton(QStringLiteral("Unlock"), TvlButton::Variant::filled, block);
    unlock_->setObjectName(QStringLiteral("unlockButton"));
    column->addWidget(unlock_);
    noticeText_ =
        new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, block, QStringLiteral("lockRecoveryText"));
    noticeText_->hide();
    column->addWidget(noticeText_);
    noticeButton_ = new TvlButton(QString(), TvlButton::Variant::outlined, block);
    noticeButton_->setObjectName(QStringLiteral("lockRecoveryButton"));
    noticeButton_->hide();
    column->addWidget(noticeButton_);
    // Full width inside side margins that resizeEvent sets: a block placed by alignment would get the height of
    // its widest wrap and cut off the last lines of a long message.
    outer_->addWidget(block);
    outer_->addStretch(1);

    // Counts the wait down; each tick reads the throttle's clock, so a late or early tick never shows a wrong time.
    waitTimer_ = new QTimer(this);
    waitTimer_->setObjectName(QStringLiteral("lockWaitTimer"));
    waitTimer_->setInterval(1000);
    connect(waitTimer_, &QTimer::timeout, this, [this] { tick(); });

    connect(unlock_, &QPushButton::clicked, this, [this] { attempt(); });
    connect(entry_, &QLineEdit::returnPressed, this, [this] { attempt(); });
    connect(noticeButton_, &QPushButton::clicked, this, [this] { act(); });
    restyle();
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] { restyle(); });
    entry_->setFocus();

    // A wait left from before a restart shows at once. When the record cannot be read now, the next attempt reads
    // it again before checking, so a store that was out of reach for a moment does not wipe the count.
    whenDone(
        throttle_->load(), this,
        [this](LockThrottleRecord record) {
            if (throttleLoaded_) return;
            record_ = record;
            throttleLoaded_ = true;
            if (!checking_ && throttle_->remainingMs(record_) > 0) startWait();
        },
        [](std::exception_ptr) {});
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

void LockScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int column = std::min(kMaxWidth, std::max(0, width() - 2 * kMinSide));
    const int side = (width() - column) / 2;
    outer_->setContentsMargins(side, kMinSide, width() - column - side, kMinSide);
}

void LockScreen::restyle() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tvlPalette().background);
    setPalette(pal);
}

void LockScreen::updateControls() {
    const bool busy = checking_ || waiting_;
    entry_->setEnabled(!busy);
    unlock_->setEnabled(!busy);
    unlock_->setText(checking_ ? QStringLiteral("Checking…") : QStringLiteral("Unlock"));
    noticeButton_->setEnabled(!busy);
}

void LockScreen::attempt() {
    if (checking_ || waiting_) return;
    checking_ = true;
    error_->clear();
    error_->hide();
    if (notice_ == Notice::storageFailed) showNotice(Notice::none, QString());
    updateControls();
    const QString passphrase = entry_->text();
    if (throttleLoaded_) return check(passphrase);
    whenDone(
        throttle_->load(), this,
        [this, passphrase](LockThrottleRecord record) {
            record_ = record;
            throttleLoaded_ = true;
            check(passphrase);
        },
        [this](std::exception_ptr e) { storageFailed(e); });
}

void LockScreen::check(const QString& passphrase) {
    if (throttle_->remainingMs(record_) > 0) {
        checking_ = false;
        return startWait();
    }
    whenDone(
        scope_.read(appLockProvider)->verify(passphrase, params_), this, [this](bool ok) { finish(ok); },
        [this](std::exception_ptr e) { storageFailed(e); });
}

void LockScreen::finish(bool ok) {
    if (ok) {
        if (record_.failures > 0) {
            whenDone(throttle_->clear(), QCoreApplication::instance(), [] {}, [](std::exception_ptr) {});
        }
        scope_.notifier(lockedProvider).unlock();
        return;
    }
    checking_ = false;
    ++failures_;
    entry_->clear();
    error_->setText(QStringLiteral("That is not it. (%1)").arg(failures_));
    error_->show();
    record_ = throttle_->afterFailure(record_);
    // Kept even when this screen is gone by the time the write ends.
    whenDone(throttle_->save(record_), QCoreApplication::instance(), [] {}, [](std::exception_ptr) {});
    if (throttle_->remainingMs(record_) > 0) return startWait();
    updateControls();
    entry_->setFocus();
}

// Neither right nor wrong: the typed text stays for the next try and nothing is counted.
void LockScreen::storageFailed(std::exception_ptr error) {
    checking_ = false;
    showNotice(Notice::storageFailed, cannotCheckText(error));
    updateControls();
    entry_->setFocus();
}

void LockScreen::startWait() {
    waiting_ = true;
    updateControls();
    waitTimer_->start();
    tick();
}

void LockScreen::tick() {
    const qint64 remaining = throttle_->remainingMs(record_);
    if (remaining <= 0) {
        waitTimer_->stop();
        waiting_ = false;
        wait_->clear();
        wait_->hide();
        updateControls();
        entry_->setFocus();
        return;
    }
    wait_->setText(QStringLiteral("Too many tries. Try again in %1 s.").arg((remaining + 999) / 1000));
    wait_->show();
}

// A lock whose parameters are gone, whose verifier is missing here, or whose verifier belongs to other parameters
// (an older lock brought back by a restore) can never be opened, so the screen offers to set a new one. That
// offer is no way around the lock: the lock is a gate in front of the screens, not encryption of the file, and
// whoever can edit the database to take the parameters or the verifier away can switch the lock off there too.
void LockScreen::checkRecoverable() {
    if (!params_) return showNotice(Notice::noKey, QString());
    whenDone(
        scope_.read(appLockProvider)->keyFits(params_), this,
        [this](bool fits) {
            if (!fits) {
                showNotice(Notice::noKey, QString());
            } else if (notice_ == Notice::storageFailed) {
                showNotice(Notice::none, QString());
            }
        },
        [this](std::exception_ptr e) { showNotice(Notice::storageFailed, cannotCheckText(e)); });
}

void LockScreen::showNotice(Notice notice, const QString& text) {
    notice_ = notice;
    switch (notice) {
    case Notice::none:
        noticeText_->clear();
        noticeButton_->setText(QString());
        break;
    case Notice::noKey:
        noticeText_->setText(QStringLiteral("No key for this lock is stored on this device, so it cannot be checked. "
                                            "Set a new PIN or passphrase to go on."));
        noticeButton_->setText(QStringLiteral("Set a new lock"));
        break;
    case Notice::storageFailed:
        noticeText_->setText(text);
        noticeButton_->setText(QStringLiteral("Try again"));
        break;
    }
    noticeText_->setVisible(notice != Notice::none);
    noticeButton_->setVisible(notice != Notice::none);
}

void LockScreen::act() {
    if (notice_ == Notice::storageFailed) {
        // With a passphrase typed, check it again; without one, find out whether the store answers now.
        if (entry_->text().isEmpty()) return checkRecoverable();
        return attempt();
    }
    if (notice_ != Notice::noKey) return;
    ProviderScope& scope = scope_;
    runSetLock(scope, this, false, [&scope](bool stored) {
        if (stored) scope.notifier(lockedProvider).unlock();
    });
}

}  // namespace tvl
