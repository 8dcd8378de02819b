/*
 * Writes a file's new content under a hidden name in the target's own folder and swaps it in with
 * one rename, through plain POSIX calls. The order is openStream, write and close the stream,
 * sync, then commit; replaceWithData runs that whole path. Until the rename succeeds the target
 * keeps its old content, and the destructor unlinks the unfinished file. Failures come back as a
 * juce::Result, or as a null stream from openStream.
 */
#include "projects/DurableFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace bramble
{

namespace
{
constexpr auto kTemporaryMarker = ".part-";
constexpr int kMaxNameAttempts = 16;
constexpr int kStreamBufferBytes = 32768;

/** A name suffix; each thread draws from its own generator, as saves run on more than one. */
juce::int64 randomSuffix()
{
    thread_local std::mt19937_64 generator { std::random_device {}() };
    return (juce::int64) generator();
}

std::atomic<DurableFile::SyncObserver> syncObserver { nullptr };

// Reads errno as it stands, so it has to run before another system call can overwrite the value.
juce::Result errnoResult (const juce::String& what)
{
    return juce::Result::fail (what + ": " + juce::String::fromUTF8 (std::strerror (errno)));
}

juce::Result syncPath (const juce::String& path, int flags)
{
    // Runs before the open, so the observer also hears of a path whose sync then fails.
    if (const auto observer = syncObserver.load())
        observer (path);

    const auto fd = ::open (path.toRawUTF8(), flags | O_CLOEXEC);

    if (fd < 0)
        return errnoResult ("could not open " + path);

    const auto synced = ::fsync (fd) == 0;
    // close may set errno itself; the value left by fsync is kept across it so that the message
    // names the real cause.
    const auto error = errno;
    ::close (fd);
    errno = error;
    return synced ? juce::Result::ok() : errnoResult ("could not sync " + path);
}
} // namespace

//==============================================================================
DurableFile::DurableFile (const juce::File& targetFile) : target (targetFile) {}

DurableFile::~DurableFile()
{
    // temporary stays empty until openStream has created a file, and after a commit its name is
    // gone, so neither case unlinks anything.
    if (! committed && temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());
}

std::unique_ptr<juce::FileOutputStream> DurableFile::openStream()
{
    // A fresh name each time: never write through something already lying there, such as
    // the leftover of a killed save.
    for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt)
    {
        // For "song.wav" this gives something like ".song.wav.part-1f3a". Staying in the same
        // folder keeps the rename within one file system, where it is atomic.
        const auto candidate = target.getSiblingFile ("." + target.getFileName() + kTemporaryMarker
                                                      + juce::String::toHexString (randomSuffix()));
        // O_EXCL makes the open fail with EEXIST if the name is taken, even by a symbolic link.
        const auto fd = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (fd < 0)
        {
            // Only a taken name is worth another draw; other errors would most likely repeat for
            // the next name too.
            if (errno == EEXIST)
                continue;

            return {};
        }

        ::close (fd);
        // Set as soon as the file exists, so the destructor removes it even when the stream below
        // fails to open.
        temporary = candidate;
        auto stream = std::make_unique<juce::FileOutputStream> (temporary, kStreamBufferBytes);
        return stream->openedOk() ? std::move (stream) : nullptr;
    }

    return {};
}

juce::Result DurableFile::sync()
{
    // fsync covers only what has reached the system, so the stream must be flushed first.
    return syncPath (temporary.getFullPathName(), O_RDONLY);
}

juce::Result DurableFile::commit()
{
    const auto path = target.getFullPathName();

    // lstat looks at a symbolic link itself, so a link passes both checks and is replaced. A
    // missing target skips them.
    if (struct stat info {}; ::lstat (path.toRawUTF8(), &info) == 0)
    {
        if (S_ISDIR (info.st_mode))
            return juce::Result::fail (path + " is a folder");

        // The rename would go through where the file itself forbids writing; honour it.
        if (S_ISREG (info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return juce::Result::fail (path + " is read-only");
    }

    if (std::rename (temporary.getFullPathName().toRawUTF8(), path.toRawUTF8()) != 0)
        return errnoResult ("could not rename over " + path);

    // Set before the folder sync: if that fails, the caller gets an error although the target
    // already holds the new content.
    committed = true;
    return syncFolder (target.getParentDirectory());
}

juce::Result DurableFile::replaceWithData (const juce::File& target, const void* data, size_t numBytes,
                                           const std::function<void()>& beforeCommit)
{
    DurableFile file (target);

    {
        auto stream = file.openStream();

        if (stream == nullptr)
            return juce::Result::fail ("could not create " + file.getTemporaryFile().getFullPathName());

        stream->write (data, numBytes);
        stream->flush();

        if (stream->getStatus().failed())
            return stream->getStatus();
    }

    // The inner block has closed the stream by now. If 1000 bytes were given and 600 arrived, this
    // returns and the target stays as it was.
    if (file.getTemporaryFile().getSize() != (juce::int64) numBytes)
        return juce::Result::fail ("only part of " + target.getFullPathName() + " could be written");

    if (const auto synced = file.sync(); synced.failed())
        return synced;

    // At this point the new content is synced while the target still holds the old one.
    if (beforeCommit)
        beforeCommit();

    return file.commit();
}

juce::Result DurableFile::syncFolder (const juce::File& folder)
{
    return syncPath (folder.getFullPathName(), O_RDONLY | O_DIRECTORY);
}

bool DurableFile::isTemporaryFileName (const juce::String& name)
{
    // Both parts are needed: ".song.wav.part-1f3a" matches, "song.part-1" lacks the leading dot
    // and does not.
    return name.startsWithChar ('.') && name.contains (kTemporaryMarker);
}

void DurableFile::setSyncObserver (SyncObserver observer) noexcept
{
    syncObserver.store (observer);
}

} // namespace bramble
