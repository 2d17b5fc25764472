#pragma once

// What the settings screen reports about the packaged food library: whether it is attached, how many foods can be
// searched and how much disk space it takes.

#include <QFuture>
#include <QString>

#include <optional>

namespace tvl {

class TvlDatabase;

struct FoodLibraryStatus {
    bool attached = false;
    // Foods the user can search: live own foods, plus the library's foods that have no live copy.
    qint64 foodCount = 0;
    // Length of the assembled library file; 0 without a path or a file.
    qint64 bytesOnDisk = 0;
    // Message of a failed library preparation.
    std::optional<QString> error;
    bool operator==(const FoodLibraryStatus&) const = default;
};

class FoodLibraryStatusRepository {
public:
    explicit FoodLibraryStatusRepository(std::shared_ptr<TvlDatabase> db) : db_(std::move(db)) {}

    // Counts on the database worker; `path` is the assembled library file, `error` a failed preparation's message.
    QFuture<FoodLibraryStatus> status(std::optional<QString> path, std::optional<QString> error) const;

private:
    std::shared_ptr<TvlDatabase> db_;
};

}  // namespace tvl
