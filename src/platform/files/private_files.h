#pragma once

// Owner-only access for the program's own files: the data folder with the database, its -wal and -shm files, the
// media folder and the food library. Health data must not be readable by other accounts of the machine.
//
// Folders get rwx for the owner only (0700), files rw for the owner only (0600). On Windows Qt maps permissions
// onto the read-only attribute alone, so there these calls only make sure the owner can write; the per-user
// profile folder's access list is what keeps others out. Every call is synchronous file-system work for a worker
// thread and never follows a symbolic link to change something elsewhere.

#include <QFile>
#include <QString>

namespace tvl {

inline constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates `path` and any missing parents owner-only (as the XDG base-directory rules ask for folders an
// application has to create) and tightens `path` itself when it already exists. Existing parents are left as they
// are: the user's home and the platform's data folder are not the program's. False when a folder cannot be
// created, `path` is something other than a folder, or its permissions cannot be set.
bool makePrivateFolder(const QString& path);

// Makes an existing file 0600 or folder 0700. True when that took effect or there is nothing to change (no such
// entry, or a symbolic link, which is left alone: changing its target could reach outside the program's folder).
bool restrictToOwner(const QString& path);

// Creates an empty file at `path` with owner-only permissions when nothing is there yet, then tightens whatever is
// there (see restrictToOwner). SQLite gives the -wal, -shm and journal files the database file's own mode, so a
// database file made this way before the first open keeps all of them private. False on failure.
bool makePrivateFile(const QString& path);

// restrictToOwner for `root` and every folder and file below it, without following symbolic links. Answers how
// many entries could not be changed.
int restrictTreeToOwner(const QString& root);

}  // namespace tvl
