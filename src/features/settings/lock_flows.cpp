#include "features/settings/lock_flows.h"

#include "features/settings/confirm_lock_dialog.h"
#include "features/settings/set_lock_dialog.h"
#include "platform/ui/overlay_host.h"
#include "platform/when_done.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/security/lock_providers.h"
#include "state/settings/settings_providers.h"
#include "system_tables.g.h"

#include <QCoreApplication>
#include <QPointer>

namespace tvl {

namespace {

const QString kUnavailable =
    QStringLiteral("This device has no secure storage for the lock, so a lock cannot be set.");
const QString kSaveFailed = QStringLiteral("The lock could not be saved. Nothing was changed.");
const QString kNotCurrent = QStringLiteral("That is not the current lock.");

std::optional<QString> storedParams(ProviderScope& scope) {
    const std::optional<AppSetting>& row = scope.read(settingsProvider).valueOrNull();
    return row ? row->appLockKdfParams : std::nullopt;
}

void snack(const QPointer<QWidget>& anchor, const QString& message) {
    if (anchor) OverlayHost::of(anchor).showSnackBar(message);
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

}  // namespace

void runSetLock(ProviderScope& scope, QWidget* anchorWidget, bool askCurrent, std::function<void(bool)> done) {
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

}  // namespace tvl
