#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

class AppSettings;

/** The other named instances of the program and the start of one of them.

    Each instance keeps its settings in its own file in the settings folder, named after the
    program with the instance name as extension ("Vuxstage.live"); the default instance's is
    "Vuxstage.settings". Names become part of that file name and an argument of the started
    program, so only names of the characters below, at most 25 of them, are ever listed or
    started.
*/
namespace InstanceNames
{
    /** The characters an instance name may hold. */
    inline constexpr const char* allowedCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    inline constexpr int maxLength = 25;

    /** Not empty, at most maxLength of the allowed characters, and not the default instance. */
    bool isValid (const juce::String& name);

    /** The program launchInstance() starts: this executable unless another one was set. */
    void setProgram (const juce::File& program);
    juce::File getProgram();
}

/** The names of the other named instances: the extensions of the settings files beside this
    instance's (the settings' file), without this instance and without the default one. Empty
    when the folder is missing. Files whose extension is no valid instance name are not
    instances.
*/
juce::StringArray getInstanceNames (const AppSettings& settings);

/** Starts the program as the named instance ("-in=" name, and "-firstTime" for a new one),
    each argument handed over as it is, never through a shell. For a new instance whose
    settings file does not exist yet, this instance's settings are copied to it first, inside
    the settings folder. False for a name that isValid() refuses (nothing is started or
    copied) and when the program could not be started.
*/
bool launchInstance (AppSettings& settings, const juce::String& name, bool firstTime);

} // namespace vux
