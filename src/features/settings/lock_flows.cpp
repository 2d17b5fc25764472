#include "features/settings/lock_flows.h"

#include "features/settings/confirm_lock_dialog.h"
#include "features/settings/set_lock_dialog.h"
#include "platform/text/error_text.h"
#include "platform/ui/overlay_host.h"
#include "platform/futures.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/security/lock_providers.h"
#include "state/settings/settings_providers.h"
#include "system_tables.g.h"

#include <QCoreApplication>
#include <QPointer>

namespace tvl {

namespace {

const QString kWhatToDo = QStringLiteral(
    "Make sure the system keyring is running and unlocked (on Linux, GNOME Keyring or KWallet), then try again.");
const QString kCannotSet =
    QStringLiteral("Secure storage is not available on this computer, so a lock cannot be set. ") + kWhatToDo;
const QString kSaveFailed = QStringLiteral("The lock could not be saved. Nothing was changed.");
const QString kNotCurrent = QStringLiteral("That is not the current lock.");

bool isUnavailable(std::exception_ptr e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const SecureStorageError& error) {
        return error.unavailable();
    } catch (...) {
    }
    return false;
}

// `message` with the reason the store or the database gave, so that a failure that repeats can be told apart.
QString withReason(const QString& message, std::exception_ptr e) {
    QString reason = errorText(e).trimmed();
    while (reason.endsWith(u'.')) reason.chop(1);
    if (reason.isEmpty()) return message;
    return message + QStringLiteral(" The reason given: ") + reason + QLatin1Char('.');
}

std::optional<QString> storedParams(ProviderScope& scope) {
    const std::optional<AppSetting>& row = scope.read(settingsProvider).valueOrNull();
    return row ? row->appLockKdfParams : std::nullopt;
}

void snack(const QPointer<QWidget>& anchor, const QString& message) {
    if (anchor) OverlayHost::of(anchor).showSnackBar(message);
}

// Deletes what a lock leaves in secure storage beside the settings. A failed delete leaves a verifier that matches
// no lock and is replaced by the next, or a count of wrong tries that the next right passphrase clears.
void forgetStored(ProviderScope& scope, bool verifierToo) {
    QObject* app = QCoreApplication::instance();
    if (verifierToo) {
        for (const QString& key : {AppLock::verifierKey, AppLock::paramsKey})
            whenDone(scope.read(secureStorageProvider)->remove(key), app, [] {}, [](std::exception_ptr) {});
    }
    whenDone(scope.read(lockThrottleProvider)->clear(), app, [] {}, [](std::exception_ptr) {});
}

// Stores `derived` as the lock: the verifier first, then the switch with the parameters, so the settings never
// name a lock whose verifier was not written. When the settings write fails, the verifier that was there before
// is put back, so an existing lock still opens with its old passphrase. `finished` gets none once the lock is
// stored, or the reason it is not.
void storeLock(ProviderScope& scope, const DerivedLock& derived,
               std::function<void(const std::optional<QString>&)> finished) {
    std::shared_ptr<SecureStorage> storage = scope.read(secureStorageProvider);
    std::shared_ptr<SettingsRepository> settings = scope.read(settingsRepositoryProvider);
    QObject* ctx = scope.context();
    auto fail = [finished](std::exception_ptr e) {
        finished(withReason(isUnavailable(e) ? kCannotSet : kSaveFailed, e));
    };
    // The settings are written last; when that fails, the verifier that was there before is put back.
    auto writeSettings = [&scope, storage, settings, derived, finished, ctx](std::optional<QString> previous) {
        whenDone(
            settings->setAppLock(true, derived.params), ctx,
            [&scope, finished] {
                // A new lock starts with no wrong tries behind it.
                forgetStored(scope, false);
                finished(std::nullopt);
            },
            [storage, previous, finished](std::exception_ptr e) {
                storage->remove(AppLock::paramsKey);
                if (previous) {
                    storage->write(AppLock::verifierKey, *previous);
                } else {
                    storage->remove(AppLock::verifierKey);
                }
                finished(withReason(kSaveFailed, e));
            });
    };
    // The parameters the verifier belongs to go beside it, so that a restored older lock can be told from this
    // one. They are removed first: while the verifier changes, none stored means "fits whatever is set".
    auto writeKey = [storage, derived, ctx, fail, writeSettings](std::optional<QString> previous) {
        whenDone(
            storage->remove(AppLock::paramsKey), ctx,
            [storage, derived, ctx, fail, writeSettings, previous] {
                whenDone(
                    storage->write(AppLock::verifierKey, derived.verifier), ctx,
                    [storage, derived, ctx, fail, writeSettings, previous] {
                        whenDone(
                            storage->write(AppLock::paramsKey, derived.params), ctx,
                            [writeSettings, previous] { writeSettings(previous); },
                            [storage, previous, fail](std::exception_ptr e) {
                                if (previous) {
                                    storage->write(AppLock::verifierKey, *previous);
                                } else {
                                    storage->remove(AppLock::verifierKey);
                                }
                                fail(e);
                            });
                    },
                    fail);
            },
            fail);
    };
    // A store that cannot be read cannot be relied on to hold the new verifier either.
    whenDone(storage->read(AppLock::verifierKey), ctx, writeKey, fail);
}

}  // namespace

QString cannotCheckText(std::exception_ptr error) {
    if (isUnavailable(error)) {
        return QStringLiteral("Secure storage is not available, so the passphrase cannot be checked. ") + kWhatToDo;
    }
    return QStringLiteral("Secure storage did not hand over the stored key, so the passphrase cannot be checked. "
                          "Allow access if the keyring asks for it, then try again.");
}

void runSetLock(ProviderScope& scope, QWidget* anchorWidget, bool askCurrent, std::function<void(bool)> done) {
    QPointer<QWidget> anchor(anchorWidget);
    if (!done) done = [](bool) {};
    auto askNew = [&scope, anchor, done] {
        if (!anchor) return done(false);
        // A store already known to be missing is said at once; "Set it" still tries again, as the keyring may have
        // been started meanwhile.
        const QString notice = scope.read(secureStorageProvider)->isAvailable() ? QString() : kCannotSet;
        openSetLockDialog(
            anchor, notice,
            [&scope, anchor, done](const QString& passphrase, SetLockReply reply) {
                if (!anchor) {
                    reply(std::nullopt);
                    return done(false);
                }
                whenDone(
                    scope.read(appLockProvider)->derive(passphrase), scope.context(),
                    [&scope, anchor, done, reply](DerivedLock derived) {
                        storeLock(scope, derived, [anchor, done, reply](const std::optional<QString>& error) {
                            reply(error);
                            if (error) return;
                            snack(anchor, QStringLiteral("Lock set."));
                            done(true);
                        });
                    },
                    [reply](std::exception_ptr e) { reply(withReason(kSaveFailed, e)); });
            },
            [done] { done(false); });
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
                [anchor, done](std::exception_ptr e) {
                    snack(anchor, cannotCheckText(e));
                    done(false);
                });
        });
}

// The switch is cleared before the verifier is deleted: the other order could leave a lock switched on with
// nothing to check it against when the second write fails.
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
                    whenDone(
                        scope.read(settingsRepositoryProvider)->setAppLock(false, std::nullopt), scope.context(),
                        [&scope, anchor] {
                            forgetStored(scope, true);
                            snack(anchor, QStringLiteral("Lock removed."));
                        },
                        [anchor](std::exception_ptr) { snack(anchor, QStringLiteral("The lock could not be removed.")); });
                },
                [anchor](std::exception_ptr e) { snack(anchor, cannotCheckText(e)); });
        });
}

}  // namespace tvl
