/*
 * Lists the program's other named instances by scanning the folder of the current settings file,
 * and starts one as a detached process. An instance is known here only by its file name: the
 * listing strips the shared prefix from each match, and a first-time launch creates such a file by
 * copying. Both paths put names through the same validity test before using them.
 */
#include "app/InstanceNames.h"

#include "app/AppSettings.h"
#include "platform/DetachedProcess.h"
#include "platform/ProgramFiles.h"

namespace vux
{

namespace
{
juce::File& programOverride()
{
    static juce::File program;
    return program;
}

// An empty File stands for settings that have no file behind them; callers test for it before
// listing or copying.
juce::File currentSettingsFile (const AppSettings& settings)
{
    if (auto* userSettings = settings.userSettings)
        return userSettings->getFile();

    return {};
}
} // namespace

bool InstanceNames::isValid (const juce::String& name)
{
    // The allowed characters include no dot or path separator, so a name stays a single extension
    // inside the settings folder.
    return name.isNotEmpty()
        && name.length() <= maxLength
        && name.containsOnly (allowedCharacters)
        && ! name.equalsIgnoreCase ("settings");
}

void InstanceNames::setProgram (const juce::File& program)
{
    programOverride() = program;
}

juce::File InstanceNames::getProgram()
{
    if (programOverride() != juce::File())
        return programOverride();

    return ProgramFiles::getExecutable();
}

juce::StringArray getInstanceNames (const AppSettings& settings)
{
    const auto settingsFile = currentSettingsFile (settings);
    const auto folder = settingsFile.getParentDirectory();
    juce::StringArray names;

    if (settingsFile == juce::File() || ! folder.isDirectory())
        return names;

    // With "Vuxstage.live" as the current file, prefix is "Vuxstage." and ownSuffix is "live", so
    // "Vuxstage.stage2" yields "stage2".
    const auto prefix = settingsFile.getFileNameWithoutExtension() + ".";
    const auto ownSuffix = settingsFile.getFileExtension().substring (1);

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, prefix + "*", juce::File::findFiles))
    {
        const auto suffix = entry.getFile().getFileName().substring (prefix.length());

        // "settings.damaged" and the like are no instances; neither is this one.
        if (suffix == ownSuffix || ! InstanceNames::isValid (suffix))
            continue;

        names.add (suffix);
    }

    return names;
}

bool launchInstance (AppSettings& settings, const juce::String& name, bool firstTime)
{
    if (! InstanceNames::isValid (name))
        return false;

    if (firstTime)
    {
        const auto settingsFile = currentSettingsFile (settings);
        const auto folder = settingsFile.getParentDirectory();
        const auto target = folder.getChildFile (settingsFile.getFileNameWithoutExtension() + "." + name);

        // A file already there is not overwritten, so that instance keeps its settings even when
        // firstTime is passed.
        if (settingsFile != juce::File() && target.getParentDirectory() == folder && ! target.exists())
        {
            // The copy starts from what this instance has now, not from what it last saved.
            settings.saveIfNeeded();
            settingsFile.copyFileTo (target);
        }
    }

    juce::StringArray arguments { InstanceNames::getProgram().getFullPathName(), "-in=" + name };

    if (firstTime)
        arguments.add ("-firstTime");

    return startDetachedProcess (arguments);
}

} // namespace vux
