/*
 * Holds a non-blocking exclusive flock through an owned file descriptor: take opens and checks the
 * file before locking it, and the descriptor moves from claim to claim until release closes it,
 * which drops the lock.
 */
#include "projects/LockFileClaim.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace bramble
{

LockFileClaim::~LockFileClaim()
{
    release();
}

LockFileClaim::LockFileClaim (LockFileClaim&& other) noexcept : fd (std::exchange (other.fd, -1)), busy (other.busy) {}

LockFileClaim& LockFileClaim::operator= (LockFileClaim&& other) noexcept
{
    if (this != &other)
    {
        // Closes the descriptor held so far; overwriting it would leave its lock held with no
        // owner.
        release();
        fd = std::exchange (other.fd, -1);
        busy = other.busy;
    }

    return *this;
}

LockFileClaim LockFileClaim::take (const juce::File& lockFile, bool create)
{
    LockFileClaim claim;
    const auto flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0);
    const auto fd = ::open (lockFile.getFullPathName().toRawUTF8(), flags, S_IRUSR | S_IWUSR);

    if (fd < 0)
        return claim;

    // An open file description of its own: flock excludes it from every other, in this process too.
    struct stat info;

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        return claim;
    }

    if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        // Read before close, which may change errno; only EWOULDBLOCK means another holder has the
        // lock.
        claim.busy = errno == EWOULDBLOCK;
        ::close (fd);
        return claim;
    }

    claim.fd = fd;
    return claim;
}

void LockFileClaim::release() noexcept
{
    if (fd >= 0)
        ::close (std::exchange (fd, -1));
}

} // namespace bramble
