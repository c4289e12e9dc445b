/*
 * Writes text and page files through plain system calls, so that creation flags, permissions and
 * errors stay under control. replaceContents resolves links, checks permission, writes a temporary
 * file beside the target and renames it over the target. writeTo adds the case of a file that does
 * not exist, by creating an empty one for replaceContents to replace. createExclusively writes its
 * bytes unchanged, so its callers convert line ends beforehand.
 */
#include "chordpro/ChordProTextFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vux
{

namespace
{
juce::Result failure (const juce::String& what, const juce::File& file, int error)
{
    return juce::Result::fail (what + " " + file.getFullPathName() + ": " + juce::String (std::strerror (error)));
}

/** 0, or the error that stopped the write. */
int writeAll (int fd, std::string_view bytes)
{
    while (! bytes.empty())
    {
        // One write may take only part of the bytes; the loop goes on with the rest, and repeats a
        // call that a signal interrupted.
        const auto written = ::write (fd, bytes.data(), bytes.size());

        if (written < 0 && errno == EINTR)
            continue;

        if (written < 0)
            return errno;

        // A write of nothing sets no errno, and trying again could loop forever, so it counts as
        // an I/O error.
        if (written == 0)
            return EIO;

        bytes.remove_prefix ((size_t) written);
    }

    return 0;
}

/** Write permission as the user set it, whoever runs the program. */
bool hasWritePermissionSet (const juce::File& file, const struct stat& info)
{
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && file.hasWriteAccess();
}

juce::File resolveLinks (const juce::File& file)
{
    char resolved[PATH_MAX];

    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr)
        return juce::File (juce::CharPointer_UTF8 (resolved));

    // A path that can't be resolved is given back as it came, and the caller's stat then reports
    // the error.
    return file;
}
} // namespace

std::string ChordProTextFile::withWindowsLineEnds (std::string_view utf8)
{
    std::string converted;
    appendWithWindowsLineEnds (converted, utf8);
    return converted;
}

void ChordProTextFile::appendWithWindowsLineEnds (std::string& out, std::string_view utf8)
{
    out.reserve (out.size() + utf8.size() + utf8.size() / 32);
    // The last byte already in the output decides whether a line feed at the very start needs a
    // CR.
    auto previous = out.empty() ? '\0' : out.back();

    for (;;)
    {
        const auto lineFeed = utf8.find ('\n');
        const auto run = utf8.substr (0, lineFeed);
        out.append (run);

        if (lineFeed == std::string_view::npos)
            return;

        // For "a\nb\r\n" the first run "a" gets a CR, while the second run "b\r" already ends in
        // one. An empty run, as in a blank line, looks at the byte before it instead.
        if ((run.empty() ? previous : run.back()) != '\r')
            out += '\r';

        out += '\n';
        previous = '\n';
        utf8.remove_prefix (lineFeed + 1);
    }
}

juce::Result ChordProTextFile::replaceContents (const juce::File& file, const juce::String& text)
{
    const auto target = resolveLinks (file);
    struct stat info {};

    if (::stat (target.getFullPathName().toRawUTF8(), &info) != 0)
        return failure ("Couldn't find", target, errno);

    // Write permission is looked at even where the system would let the program write
    // (as the superuser does): a file the user made read-only keeps its contents.
    if (! hasWritePermissionSet (target, info))
        return juce::Result::fail ("The file is read-only: " + target.getFullPathName());

    const auto bytes = withWindowsLineEnds (text.toRawUTF8());
    // Being beside the target keeps it on the same file system, which rename needs. Its destructor
    // deletes the temporary file on every early return.
    juce::TemporaryFile temporary (target);
    const auto temporaryPath = temporary.getFile().getFullPathName();

    const auto fd = ::open (temporaryPath.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            info.st_mode & 07777);

    if (fd < 0)
        return failure ("Couldn't write", target, errno);

    // The new file gets the old one's permissions (the creation mode passed the umask).
    auto error = writeAll (fd, bytes);

    // The data is forced to disk before the rename, so the new name can't come to stand for
    // contents that were never stored.
    if (error == 0 && ::fsync (fd) != 0)
        error = errno;

    if (error == 0 && ::fchmod (fd, info.st_mode & 07777) != 0)
        error = errno;

    // The descriptor is closed whatever happened before, and an earlier error is kept over one
    // from close.
    if (::close (fd) != 0 && error == 0)
        error = errno;

    if (error != 0)
        return failure ("Couldn't write", target, error);

    if (::rename (temporaryPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return failure ("Couldn't replace", target, errno);

    return juce::Result::ok();
}

juce::Result ChordProTextFile::writeTo (const juce::File& file, const juce::String& text)
{
    if (file.exists())
        return replaceContents (file, text);

    const auto folder = resolveLinks (file.getParentDirectory());
    struct stat info {};

    if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return failure ("Couldn't find", folder, errno);

    // As for a file: a folder the user made read-only gets no new file.
    if (! hasWritePermissionSet (folder, info))
        return juce::Result::fail ("The folder is read-only: " + folder.getFullPathName());

    // replaceContents needs a target it can stat, so an empty file is made first; it is deleted
    // below if the text doesn't get in.
    if (const auto created = file.create(); created.failed())
        return created;

    const auto result = replaceContents (file, text);

    if (result.failed())
        file.deleteFile();

    return result;
}

juce::Result ChordProTextFile::createExclusively (const juce::File& file, std::string_view bytes, int* errorCode)
{
    const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            S_IRUSR | S_IWUSR);

    // errno is read straight after open, before another call can change it. The caller tells a
    // taken name from other failures by this code.
    if (errorCode != nullptr)
        *errorCode = fd < 0 ? errno : 0;

    if (fd < 0)
        return failure ("Couldn't create", file, errno);

    auto error = writeAll (fd, bytes);

    if (::close (fd) != 0 && error == 0)
        error = errno;

    if (error != 0)
    {
        if (errorCode != nullptr)
            *errorCode = error;

        return failure ("Couldn't write", file, error);
    }

    return juce::Result::ok();
}

} // namespace vux
