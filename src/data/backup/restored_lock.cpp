/*
 * Reads the lock's entries from secure storage first, then compares them with the settings row and
 * switches off a lock that does not fit, in a single job on the database.
 */
#include "data/backup/restored_lock.h"

#include "data/security/app_lock.h"
#include "platform/futures.h"

#include <QtConcurrent>

namespace tvl {

// The continuation is launched asynchronously because it waits inside for the database job; its
// copy of `db` keeps the database alive until then.
QFuture<bool> releaseOrphanedLock(std::shared_ptr<TvlDatabase> db, std::shared_ptr<SecureStorage> storage) {
    return AppLock::readKey(*storage).then(
        QtFuture::Launch::Async, [db](const QList<QFuture<std::optional<QString>>>& reads) {
            // resultOf rethrows a store that could not be read: nothing is changed then.
            const std::optional<QString> verifier = resultOf(reads.at(0));
            const std::optional<QString> storedParams = resultOf(reads.at(1));
            return resultOf(db->run([verifier, storedParams](Connection& c) {
                    const QList<ResultRow> rows = c.customSelect(QStringLiteral(
                        "SELECT app_lock_enabled AS enabled, app_lock_kdf_params AS params FROM app_settings LIMIT 1"));
                    // The switch is read by position, so `enabled` has to stay the first column
                    // selected.
                    if (rows.isEmpty() || rows.first().values().value(0).toInteger() == 0) return false;
                    if (AppLock::fits(verifier, storedParams, rows.first().readOptionalText(QStringLiteral("params"))))
                        return false;
                    // With the switch at 0, a second call stops at the first check, so `revision`
                    // goes from 7 to 8 once, not again.
                    c.customStatement(QStringLiteral("UPDATE app_settings SET app_lock_enabled = 0, "
                                                     "app_lock_kdf_params = NULL, revision = revision + 1"),
                                      {}, {QStringLiteral("app_settings")});
                    return true;
                }));
        });
}

}  // namespace tvl
