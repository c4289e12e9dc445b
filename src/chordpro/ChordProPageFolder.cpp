/*
 * Finds or makes a folder of the user's own for the page files, trying the temporary folder first
 * and the settings folder second, and deletes both on request.
 */
#include "chordpro/ChordProPageFolder.h"
#include "app/AppSettings.h"

#include <sys/stat.h>
#include <unistd.h>

namespace vux
{

namespace
{
bool isOwnFolder (const juce::File& folder)
{
    struct stat info {};

    // lstat: a link never counts, whatever it points to.
    return ::lstat (folder.getFullPathName().toRawUTF8(), &info) == 0
        && S_ISDIR (info.st_mode)
        && info.st_uid == ::geteuid();
}

bool makePrivateFolder (const juce::File& folder)
{
    ::mkdir (folder.getFullPathName().toRawUTF8(), S_IRWXU);

    // The result of mkdir is not looked at, as an existing folder is fine too; this check decides.
    // The chmod then narrows a folder that was already there.
    if (! isOwnFolder (folder))
        return false;

    return ::chmod (folder.getFullPathName().toRawUTF8(), S_IRWXU) == 0;
}

juce::File getSharedLocation()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (ChordProPageFolder::folderName);
}

juce::File getPrivateLocation()
{
    return AppSettings::getSettingsFolder().getChildFile (ChordProPageFolder::folderName);
}
} // namespace

juce::File ChordProPageFolder::get()
{
    const auto shared = getSharedLocation();

    if (makePrivateFolder (shared))
        return shared;

    const auto own = getPrivateLocation();
    // mkdir makes one level only, so the settings folder has to exist first.
    own.getParentDirectory().createDirectory();

    if (makePrivateFolder (own))
        return own;

    return {};
}

void ChordProPageFolder::remove()
{
    for (const auto& folder : { getSharedLocation(), getPrivateLocation() })
        if (isOwnFolder (folder))
            folder.deleteRecursively (false);
}

} // namespace vux
