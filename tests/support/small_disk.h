#pragma once

// A small file system of its own for a test that needs a disk that fills up: a tmpfs of a few megabytes mounted on
// a temporary folder. Mounting needs the right to (root, or CAP_SYS_ADMIN); where that is missing the disk is not
// there and the test skips, saying why. Unmounted when the object goes.

#include <QString>
#include <QTemporaryDir>

namespace tvl::test {

class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Whether the file system is mounted; when not, why().
    bool mounted() const { return mounted_; }
    const QString& why() const { return why_; }
    QString path() const { return folder_.path(); }

    // Writes a file in the disk's root until no byte more fits; removing it frees the disk again.
    void fill();
    void unfill();

private:
    QTemporaryDir folder_;
    bool mounted_ = false;
    QString why_;
};

}  // namespace tvl::test
