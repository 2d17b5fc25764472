#include "features/settings/app_lock_card.h"

#include "platform/ui/card.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icons.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "platform/when_done.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/settings/settings_providers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWindow>

namespace tvl {

namespace {

const QString kUnavailable =
    QStringLiteral("This device has no secure storage for the lock, so a lock cannot be set.");
const QString kSaveFailed = QStringLiteral("The lock could not be saved. Nothing was changed.");
const QString kNotCurrent = QStringLiteral("That is not the current lock.");

qint64 monotonicMs() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

const std::optional<AppSetting>& settingsRow(ProviderScope& scope) {
    return scope.read(settingsProvider).valueOrNull();
}

std::optional<QString> storedParams(ProviderScope& scope) {
    const auto& row = settingsRow(scope);
    return row ? row->appLockKdfParams : std::nullopt;
}

// A label in a text style and palette role that follows theme changes.
QLabel* styledLabel(const QString& text, QWidget* parent, const char* name, TvlTextStyle TvlTextTheme::*style,
                    QColor TvlPalette::*role) {
    auto* label = new StyledLabel(text, style, role, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLineEdit* secretEntry(QWidget* parent, const char* name, const QString& accessible) {
    auto* entry = new QLineEdit(parent);
    entry->setObjectName(QString::fromLatin1(name));
    entry->setEchoMode(QLineEdit::Password);
    // The bullet U+2022, whatever the style would pick.
    entry->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
    entry->setAccessibleName(accessible);
    return entry;
}

// Takes Enter away from a line edit (so the dialog under it does not press its filled button) and runs `onEnter`.
class EnterFilter final : public QObject {
public:
    EnterFilter(QObject* parent, std::function<void()> onEnter) : QObject(parent), onEnter_(std::move(onEnter)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if (onEnter_) onEnter_();
        return true;
    }

private:
    std::function<void()> onEnter_;
};

void snack(const QPointer<QWidget>& anchor, const QString& message) {
    if (anchor) OverlayHost::of(anchor).showSnackBar(message);
}

// Asks for a new PIN or passphrase twice. `done` gets the text, or none when the dialog was cancelled.
void openSetLockDialog(QWidget* anchor, std::function<void(std::optional<QString>)> done) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("setLockContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(styledLabel(QStringLiteral("PIN or passphrase"), content, "newLockLabel",
                                  &TvlTextTheme::labelMedium, &TvlPalette::textMuted));
    QLineEdit* first = secretEntry(content, "newLockEntry", QStringLiteral("PIN or passphrase"));
    column->addWidget(first);
    column->addWidget(styledLabel(QStringLiteral("A phrase is far stronger than four digits."), content,
                                  "newLockHelper", &TvlTextTheme::bodySmall, &TvlPalette::textMuted));
    column->addSpacing(8);
    column->addWidget(styledLabel(QStringLiteral("Again"), content, "againLabel", &TvlTextTheme::labelMedium,
                                  &TvlPalette::textMuted));
    QLineEdit* second = secretEntry(content, "againEntry", QStringLiteral("Again"));
    column->addWidget(second);
    QLabel* error = styledLabel(QString(), content, "setLockError", &TvlTextTheme::bodySmall, &TvlPalette::danger);
    error->hide();
    column->addWidget(error);
    column->addSpacing(8);
    column->addWidget(styledLabel(
        QStringLiteral("There is no way to recover this. Nothing about it leaves the device, so nobody — including "
                       "us — can reset it for you. If you forget it, the way back in is a backup you made "
                       "beforehand."),
        content, "setLockWarning", &TvlTextTheme::bodySmall, &TvlPalette::danger));
    for (QLineEdit* e : {first, second}) e->installEventFilter(new EnterFilter(e, {}));

    TvlDialog* dialog = OverlayHost::of(anchor).showDialog(content, QStringLiteral("Set a lock"));
    QPointer<TvlDialog> guard(dialog);
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [guard] {
        if (guard) guard->close();
    });
    dialog->addButton(QStringLiteral("Set it"), TvlDialog::Role::primary, [guard, first, second, error] {
        if (!guard) return;
        QString message;
        if (first->text().length() < 4) {
            message = QStringLiteral("At least 4 characters.");
        } else if (second->text() != first->text()) {
            message = QStringLiteral("Those do not match.");
        }
        if (message.isEmpty()) {
            guard->close(QVariant(first->text()));
            return;
        }
        error->setText(message);
        error->show();
    });
    QObject::connect(dialog, &ModalLayer::finished, dialog, [done = std::move(done)](const QVariant& result) {
        done(result.isValid() ? std::optional<QString>(result.toString()) : std::nullopt);
    });
    first->setFocus();
}

// Asks for the current PIN or passphrase. `done` gets the typed text (empty included), or none when cancelled.
void openConfirmLockDialog(QWidget* anchor, const QString& title, const QString& message,
                           std::function<void(std::optional<QString>)> done) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("confirmLockContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(styledLabel(message, content, "confirmLockMessage", &TvlTextTheme::bodyMedium,
                                  &TvlPalette::text));
    column->addSpacing(8);
    column->addWidget(styledLabel(QStringLiteral("PIN or passphrase"), content, "confirmLockLabel",
                                  &TvlTextTheme::labelMedium, &TvlPalette::textMuted));
    QLineEdit* entry = secretEntry(content, "confirmLockEntry", QStringLiteral("PIN or passphrase"));
    column->addWidget(entry);

    TvlDialog* dialog = OverlayHost::of(anchor).showDialog(content, title);
    QPointer<TvlDialog> guard(dialog);
    auto confirm = [guard, entry] {
        if (guard) guard->close(QVariant(entry->text()));
    };
    entry->installEventFilter(new EnterFilter(entry, confirm));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [guard] {
        if (guard) guard->close();
    });
    dialog->addButton(QStringLiteral("Confirm"), TvlDialog::Role::primary, confirm);
    QObject::connect(dialog, &ModalLayer::finished, dialog, [done = std::move(done)](const QVariant& result) {
        done(result.isValid() ? std::optional<QString>(result.toString()) : std::nullopt);
    });
    entry->setFocus();
}

// Stores `derived` as the lock: the verifier first, then the switch with the parameters, so the settings never
// name a lock whose verifier was not written. When the settings write fails, the verifier that was there before
// is put back, so an existing lock still opens with its old passphrase.
void storeLock(ProviderScope& scope, const DerivedLock& derived, QPointer<QWidget> anchor,
               std::function<void(bool)> done) {
    std::shared_ptr<SecureStorage> storage = scope.read(secureStorageProvider);
    std::shared_ptr<SettingsRepository> settings = scope.read(settingsRepositoryProvider);
    QObject* ctx = scope.context();
    auto fail = [anchor, done](std::exception_ptr e) {
        bool unavailable = false;
        try {
            if (e) std::rethrow_exception(e);
        } catch (const SecureStorageError& error) {
            unavailable = error.unavailable();
        } catch (...) {
        }
        snack(anchor, unavailable ? kUnavailable : kSaveFailed);
        done(false);
    };
    whenDone(
        storage->read(AppLock::verifierKey), ctx,
        [storage, settings, derived, anchor, done, fail, ctx](std::optional<QString> previous) {
            whenDone(
                storage->write(AppLock::verifierKey, derived.verifier), ctx,
                [storage, settings, derived, anchor, done, previous, ctx] {
                    whenDone(
                        settings->setAppLock(true, derived.params), ctx,
                        [anchor, done] {
                            snack(anchor, QStringLiteral("Lock set."));
                            done(true);
                        },
                        [storage, previous, anchor, done](std::exception_ptr) {
                            if (previous) {
                                storage->write(AppLock::verifierKey, *previous);
                            } else {
                                storage->remove(AppLock::verifierKey);
                            }
                            snack(anchor, kSaveFailed);
                            done(false);
                        });
                },
                fail);
        },
        // A store that cannot be read cannot be relied on to hold the new verifier either.
        fail);
}

// Set-lock flow: the new passphrase twice, derive, store. `askCurrent` first checks the lock in place.
void runSetLock(ProviderScope& scope, QWidget* anchorWidget, bool askCurrent, std::function<void(bool)> done = {}) {
    QPointer<QWidget> anchor(anchorWidget);
    if (!done) done = [](bool) {};
    if (!scope.read(secureStorageProvider)->isAvailable()) {
        snack(anchor, kUnavailable);
        done(false);
        return;
    }
    auto askNew = [&scope, anchor, done] {
        if (!anchor) return;
        openSetLockDialog(anchor, [&scope, anchor, done](std::optional<QString> passphrase) {
            if (!passphrase || passphrase->length() < 4 || !anchor) return done(false);
            whenDone(
                scope.read(appLockProvider)->derive(*passphrase), scope.context(),
                [&scope, anchor, done](DerivedLock derived) { storeLock(scope, derived, anchor, done); },
                [anchor, done](std::exception_ptr) {
                    snack(anchor, kSaveFailed);
                    done(false);
                });
        });
    };
    if (!askCurrent) return askNew();
    openConfirmLockDialog(
        anchor, QStringLiteral("Change the lock"), QStringLiteral("Enter your current PIN or passphrase."),
        [&scope, anchor, done, askNew](std::optional<QString> current) {
            if (!current || !anchor) return done(false);
            whenDone(
                scope.read(appLockProvider)->verify(*current, storedParams(scope)), anchor.data(),
                [anchor, done, askNew](bool ok) {
                    if (!ok) {
                        snack(anchor, kNotCurrent);
                        return done(false);
                    }
                    askNew();
                },
                [anchor, done](std::exception_ptr) {
                    snack(anchor, kNotCurrent);
                    done(false);
                });
        });
}

// Remove-lock flow. The switch is cleared before the verifier is deleted: the other order could leave a lock
// switched on with nothing to check it against when the second write fails.
void runRemoveLock(ProviderScope& scope, QWidget* anchorWidget) {
    QPointer<QWidget> anchor(anchorWidget);
    openConfirmLockDialog(
        anchor, QStringLiteral("Remove the lock"), QStringLiteral("Enter your current PIN or passphrase."),
        [&scope, anchor](std::optional<QString> current) {
            if (!current || !anchor) return;
            whenDone(
                scope.read(appLockProvider)->verify(*current, storedParams(scope)), anchor.data(),
                [&scope, anchor](bool ok) {
                    if (!ok) return snack(anchor, kNotCurrent);
                    std::shared_ptr<SecureStorage> storage = scope.read(secureStorageProvider);
                    whenDone(
                        scope.read(settingsRepositoryProvider)->setAppLock(false, std::nullopt), scope.context(),
                        [storage, anchor] {
                            // A verifier left behind by a failed delete matches no lock and is replaced by the next.
                            whenDone(storage->remove(AppLock::verifierKey), QCoreApplication::instance(),
                                     [] {}, [](std::exception_ptr) {});
                            snack(anchor, QStringLiteral("Lock removed."));
                        },
                        [anchor](std::exception_ptr) { snack(anchor, QStringLiteral("The lock could not be removed.")); });
                },
                [anchor](std::exception_ptr) { snack(anchor, kNotCurrent); });
        });
}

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

// What the window shows while locked: one entry and the Unlock button, nothing that skips the lock. When the lock
// cannot be checked on this device at all (the verifier is missing, as after moving the database to another
// machine, or there are no parameters), it offers to set a new lock instead of shutting the user out for good.
class LockScreen final : public QWidget {
public:
    LockScreen(ProviderScope& scope, std::optional<QString> params, QWidget* parent)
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
        unlock_ = new QPushButton(QStringLiteral("Unlock"), block);
        unlock_->setObjectName(QStringLiteral("unlockButton"));
        column->addWidget(unlock_);
        recoveryText_ = styledLabel(QString(), block, "lockRecoveryText", &TvlTextTheme::bodySmall,
                                    &TvlPalette::textMuted);
        recoveryText_->hide();
        column->addWidget(recoveryText_);
        recovery_ = new QPushButton(block);
        recovery_->setObjectName(QStringLiteral("lockRecoveryButton"));
        recovery_->setProperty("tvlVariant", QStringLiteral("outlined"));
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

    void setParams(std::optional<QString> params) {
        if (params == params_) return;
        params_ = std::move(params);
        checkRecoverable();
    }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        entry_->setFocus();
    }

private:
    void restyle() {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, tvlPalette().background);
        setPalette(pal);
    }

    void setChecking(bool checking) {
        checking_ = checking;
        entry_->setEnabled(!checking);
        unlock_->setEnabled(!checking);
        unlock_->setText(checking ? QStringLiteral("Checking…") : QStringLiteral("Unlock"));
    }

    void attempt() {
        if (checking_) return;
        setChecking(true);
        error_->clear();
        error_->hide();
        whenDone(
            scope_.read(appLockProvider)->verify(entry_->text(), params_), this,
            [this](bool ok) { finish(ok); }, [this](std::exception_ptr) { finish(false); });
    }

    void finish(bool ok) {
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

    // Finds out whether this lock can be checked here at all.
    void checkRecoverable() {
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

    void offerRecovery(bool canSetNew) {
        canSetNew_ = canSetNew;
        recoveryText_->setText(
            canSetNew ? QStringLiteral("No key for this lock is stored on this device, so it cannot be checked. "
                                       "Set a new PIN or passphrase to go on.")
                      : QStringLiteral("This device has no secure storage, so the lock cannot be checked here."));
        recovery_->setText(canSetNew ? QStringLiteral("Set a new lock") : QStringLiteral("Turn the lock off"));
        recoveryText_->show();
        recovery_->show();
    }

    void recover() {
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

}  // namespace

// --- TvlLockGate --------------------------------------------------------------------------------------------------

TvlLockGate::TvlLockGate(ProviderScope& scope, ChildFactory child, QWidget* parent, Clock clock)
    : ConsumerWidget(scope, parent), factory_(std::move(child)), clock_(std::move(clock)) {
    setObjectName(QStringLiteral("lockGate"));
    if (!clock_) clock_ = monotonicMs;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        switch (state) {
        case Qt::ApplicationActive: handleLifecycle(AppLifecycle::resumed); break;
        case Qt::ApplicationInactive: handleLifecycle(AppLifecycle::inactive); break;
        case Qt::ApplicationHidden: handleLifecycle(AppLifecycle::hidden); break;
        case Qt::ApplicationSuspended: handleLifecycle(AppLifecycle::paused); break;
        }
    });
    // Decided now, before the content is first built.
    rebuild();
}

TvlLockGate::~TvlLockGate() {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
}

void TvlLockGate::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    // On desktop systems the application state only says active or inactive; being minimised or hidden shows in
    // the window's own events.
    QWidget* w = window();
    if (w == watchedWindow_ || w == this) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = w;
    w->installEventFilter(this);
}

bool TvlLockGate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_) {
        if (event->type() == QEvent::WindowStateChange) {
            handleLifecycle(watchedWindow_->isMinimized() ? AppLifecycle::hidden : AppLifecycle::resumed);
        } else if (event->type() == QEvent::Hide) {
            handleLifecycle(AppLifecycle::hidden);
        } else if (event->type() == QEvent::Show && !watchedWindow_->isMinimized()) {
            handleLifecycle(AppLifecycle::resumed);
        }
    }
    return ConsumerWidget::eventFilter(watched, event);
}

void TvlLockGate::handleLifecycle(AppLifecycle state) {
    const auto& row = read(settingsProvider).valueOrNull();
    if (!row || !row->appLockEnabled) return;
    switch (state) {
    case AppLifecycle::hidden:
    case AppLifecycle::paused: leftAt_ = clock_(); break;
    case AppLifecycle::resumed:
        if (leftAt_) {
            if (clock_() - *leftAt_ >= row->appLockTimeoutSeconds * 1000) notifier(lockedProvider).lock();
            leftAt_.reset();
        }
        break;
    case AppLifecycle::inactive:
    case AppLifecycle::detached: break;
    }
}

void TvlLockGate::rebuild() {
    const auto& row = watch(settingsProvider).valueOrNull();
    const bool on = row && row->appLockEnabled;
    if (on && !startLocked_) {
        startLocked_ = true;
        notifier(lockedProvider).lock();
    }
    const bool locked = on && watch(lockedProvider);
    if (!locked) {
        delete lockScreen_.data();
        if (!child_ && factory_) {
            child_ = factory_(this);
            layout()->addWidget(child_);
            child_->show();
        }
        return;
    }
    delete child_.data();
    if (!lockScreen_) {
        lockScreen_ = new LockScreen(scope(), row->appLockKdfParams, this);
        layout()->addWidget(lockScreen_);
        lockScreen_->show();
    } else {
        static_cast<LockScreen*>(lockScreen_.data())->setParams(row->appLockKdfParams);
    }
}

// --- AppLockCard --------------------------------------------------------------------------------------------------

const std::array<AppLockCard::TimeoutOption, 5>& AppLockCard::timeoutOptions() {
    static const std::array<TimeoutOption, 5> options{{
        {"Straight away", 0},
        {"1 min", 60},
        {"5 min", 300},
        {"15 min", 900},
        {"1 hour", 3600},
    }};
    return options;
}

AppLockCard::AppLockCard(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("appLockCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new TvlCard(this);
    outer->addWidget(card);
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(12);

    switch_ = new SwitchRow(QStringLiteral("Ask for a PIN or passphrase"),
                            QStringLiteral("Asked when the app starts, and after it has been in the background for "
                                           "a while."),
                            card);
    switch_->setObjectName(QStringLiteral("appLockSwitch"));
    column->addWidget(switch_);

    picker_ = new QWidget(card);
    picker_->setObjectName(QStringLiteral("timeoutPicker"));
    auto* pickerColumn = new QVBoxLayout(picker_);
    pickerColumn->setContentsMargins(0, 0, 0, 0);
    pickerColumn->setSpacing(8);
    pickerColumn->addWidget(styledLabel(QStringLiteral("Lock again after"), picker_, "timeoutLabel",
                                        &TvlTextTheme::labelMedium, &TvlPalette::textMuted));
    auto* chipsBox = new QWidget(picker_);
    auto* flow = new FlowLayout(chipsBox, 4, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    chips_ = new ChipGroup(this);
    for (const TimeoutOption& option : timeoutOptions()) {
        auto* chip = new TvlChip(QString::fromUtf8(option.label), TvlChip::Kind::choice, chipsBox);
        chip->setObjectName(QStringLiteral("timeout_%1").arg(option.seconds));
        flow->addWidget(chip);
        chips_->addChip(chip);
        const qint64 seconds = option.seconds;
        connect(chip, &QAbstractButton::clicked, this, [this, seconds] {
            whenDone(read(settingsRepositoryProvider)->setAppLockTimeout(seconds), this, [] {},
                     [](std::exception_ptr) {});
        });
    }
    pickerColumn->addWidget(chipsBox);
    column->addWidget(picker_);

    change_ = new QPushButton(QStringLiteral("Change it"), card);
    change_->setObjectName(QStringLiteral("changeLockButton"));
    change_->setProperty("tvlVariant", QStringLiteral("outlined"));
    column->addWidget(change_, 0, Qt::AlignLeft);

    note_ = styledLabel(
        QStringLiteral("This locks the screen, not the file. Your data is stored unencrypted on this device, so "
                       "somebody with the device itself could still read it — the lock stops someone picking up "
                       "your unlocked phone, not a forensic examination. For data that is encrypted at rest, use an "
                       "encrypted backup."),
        card, "appLockNote", &TvlTextTheme::bodySmall, &TvlPalette::textMuted);
    column->addWidget(note_);

    connect(switch_, &SwitchRow::toggled, this, [this](bool on) { onSwitchToggled(on); });
    // Changing the passphrase first asks for the current one, so an unlocked window left alone is not enough to
    // replace the lock.
    connect(change_, &QPushButton::clicked, this, [this] { runSetLock(this->scope(), this, true); });
    rebuild();
}

void AppLockCard::onSwitchToggled(bool on) {
    // The switch shows the stored value only; it moves when the settings row does.
    rebuild();
    if (on) {
        runSetLock(scope(), this, false);
    } else {
        runRemoveLock(scope(), this);
    }
}

void AppLockCard::rebuild() {
    const auto& row = watch(settingsProvider).valueOrNull();
    const bool on = row && row->appLockEnabled;
    {
        const QSignalBlocker block(switch_);
        switch_->setChecked(on);
    }
    picker_->setVisible(on);
    change_->setVisible(on);
    const qint64 timeout = row ? row->appLockTimeoutSeconds : 300;
    int index = -1;
    for (int i = 0; i < static_cast<int>(timeoutOptions().size()); ++i) {
        if (timeoutOptions()[static_cast<size_t>(i)].seconds == timeout) index = i;
    }
    chips_->setCheckedIndex(index);
}

}  // namespace tvl
