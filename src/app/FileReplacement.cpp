/*
 * Saves an XML document by writing a hidden sibling file, giving it the old permissions and
 * renaming it over the target. Links are resolved first, so the temporary file lies beside the
 * real file and the link itself survives.
 */
#include "app/FileReplacement.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace vux
{
namespace
{
juce::File resolveLinks (const juce::File& file)
{
    char resolved[PATH_MAX];

    // A link that realpath() cannot resolve, such as one to a missing file, is used as it stands.
    if (file.isSymbolicLink() && ::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr)
        return juce::File (juce::CharPointer_UTF8 (resolved));

    return file;
}

bool writeXml (const juce::File& file, const juce::XmlElement& element, const juce::XmlElement::TextFormat& format)
{
    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    element.writeTo (out, format);
    out.flush(); // and synced to the disk, before the rename makes it the document
    return out.getStatus().wasOk();
}
} // namespace

juce::File FileReplacement::temporaryFor (const juce::File& target)
{
    return target.getSiblingFile ("." + target.getFileName() + ".saving");
}

bool FileReplacement::isReadOnly (const juce::File& target)
{
    struct stat info {};

    // A target that does not exist yet is not read-only, so a first save can go on.
    if (::stat (target.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    // The mode bits are tested on their own because write access is granted to the superuser even
    // at mode 0444.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ! target.hasWriteAccess();
}

juce::String FileReplacement::describeReadOnly (const juce::File& target)
{
    return "The file is read-only: " + target.getFullPathName();
}

void FileReplacement::removeLeftoverOf (const juce::File& target)
{
    const auto leftover = temporaryFor (resolveLinks (target));

    if (leftover.existsAsFile() || leftover.isSymbolicLink())
        leftover.deleteFile();
}

juce::Result FileReplacement::replaceWithXml (const juce::File& requested, const juce::XmlElement& element,
                                              const juce::XmlElement::TextFormat& format)
{
    const auto target = resolveLinks (requested);

    if (isReadOnly (target))
        return juce::Result::fail (describeReadOnly (target));

    const auto temporary = temporaryFor (target);
    // FileOutputStream appends to an existing file, so an old leftover would end up in front of
    // the new XML.
    removeLeftoverOf (target);

    struct stat old {};
    const auto existed = ::stat (target.getFullPathName().toRawUTF8(), &old) == 0;

    // The order matters: the permissions are set before the rename, so the target never appears
    // with the wrong ones. The mask drops the file type: 0100640 becomes 0640.
    if (! writeXml (temporary, element, format)
         || (existed && ::chmod (temporary.getFullPathName().toRawUTF8(), old.st_mode & 07777) != 0)
         || ! temporary.replaceFileIn (target))
    {
        temporary.deleteFile();
        return juce::Result::fail ("Couldn't write to the file");
    }

    return juce::Result::ok();
}

} // namespace vux
