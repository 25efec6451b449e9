#pragma once
// A small file system to fill and a file-size limit, for writes that must fail cleanly.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

// A small tmpfs, mounted for one test and taken away after it; mounting needs root, and error
// then says why there is none.
struct SmallFileSystem {
    QByteArray at;
    QString error;
    SmallFileSystem(const QString& folder, const QByteArray& options) : at(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        if (::mount("tmpfs", at.constData(), "tmpfs", 0, options.constData()) != 0) {
            error = QStringLiteral("mounting a tmpfs failed (%1); it needs root").arg(QString::fromLocal8Bit(std::strerror(errno)));
            at.clear();
        }
    }
    ~SmallFileSystem()
    {
        if (!at.isEmpty())
            ::umount2(at.constData(), MNT_DETACH);
    }
    // Takes every free block with the file name, so the next write fails with ENOSPC.
    bool fill(const QString& name) const
    {
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        static const char block[4096] = {};
        ssize_t n = 0;
        while ((n = ::write(fd, block, sizeof block)) > 0) {
        }
        const bool full = n < 0 && errno == ENOSPC;
        ::close(fd);
        return full;
    }
};

// Limits the size of the files this process writes (ulimit -f) while it lives. SIGXFSZ is ignored
// meanwhile, as the program ignores it, so a write past the limit fails with EFBIG.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        ok_ = ::getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~ScopedFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, handler_);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*handler_)(int) = SIG_DFL;
    bool ok_ = false;
};

} // namespace testsupport
