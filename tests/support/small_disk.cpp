/*
 * Mounts a tmpfs of a given size over a temporary folder so that a test can run a real file system
 * out of space. The constructor either mounts it or leaves the reason in why_, and the destructor
 * detaches it if it was mounted. fill() and unfill() share one file name in the root, which is how
 * unfill() finds what fill() wrote.
 */
#include "support/small_disk.h"

#include <QDir>
#include <QFile>

#if defined(Q_OS_LINUX)
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#endif

namespace tvl::test {

namespace {
const char* const kFiller = "filler";
}

SmallDisk::SmallDisk(qint64 bytes) {
#if defined(Q_OS_LINUX)
    if (!folder_.isValid()) {
        why_ = QStringLiteral("no temporary folder");
        return;
    }
    const QByteArray target = QFile::encodeName(folder_.path());
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tvl_small_disk", target.constData(), "tmpfs", 0, options.constData()) != 0) {
        why_ = QStringLiteral("a tmpfs cannot be mounted here (") + QString::fromLocal8Bit(std::strerror(errno)) +
               QStringLiteral("); it needs root or CAP_SYS_ADMIN");
        return;
    }
    mounted_ = true;
#else
    Q_UNUSED(bytes);
    why_ = QStringLiteral("a tmpfs is mounted only on Linux");
#endif
}

SmallDisk::~SmallDisk() {
#if defined(Q_OS_LINUX)
    // Runs before folder_ is destroyed, so the folder is removed after the mount is gone from it.
    // MNT_DETACH detaches even while a file on the disk is still open.
    if (mounted_) ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
#endif
}

void SmallDisk::fill() {
    QFile filler(QDir(path()).filePath(QLatin1String(kFiller)));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    const QByteArray block(4096, 'f');
    // Flushing after each block passes Qt's buffer on to the file system, so a full disk ends the
    // loop here.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // The last block may have gone in part; single bytes take what is left.
    while (filler.write("f", 1) == 1 && filler.flush()) {
    }
}

void SmallDisk::unfill() { QFile::remove(QDir(path()).filePath(QLatin1String(kFiller))); }

}  // namespace tvl::test
