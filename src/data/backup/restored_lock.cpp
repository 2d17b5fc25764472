#include "data/backup/restored_lock.h"

#include "data/security/app_lock.h"

#include <QtConcurrent>

namespace tvl {

QFuture<bool> releaseOrphanedLock(std::shared_ptr<TvlDatabase> db, std::shared_ptr<SecureStorage> storage) {
    return storage->read(AppLock::verifierKey)
        .then(QtFuture::Launch::Async, [db](const std::optional<QString>& verifier) {
            if (verifier && !verifier->isEmpty()) return false;
            return db
                ->run([](Connection& c) {
                    const bool on =
                        c.selectValue(QStringLiteral("SELECT app_lock_enabled FROM app_settings LIMIT 1")).toInteger() != 0;
                    if (!on) return false;
                    c.customStatement(QStringLiteral("UPDATE app_settings SET app_lock_enabled = 0, "
                                                     "app_lock_kdf_params = NULL, revision = revision + 1"),
                                      {}, {QStringLiteral("app_settings")});
                    return true;
                })
                .result();
        });
}

}  // namespace tvl
