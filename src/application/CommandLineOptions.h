#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace vux
{

class AppSettings;
class Globals;

/** What a start's command line asks for: which instance this process is, the document
    to open, and the "-nosave" and "-firstTime" switches.
*/
class CommandLineOptions
{
public:
    /** Reads a command line (all arguments as one text) and its argument list. */
    static CommandLineOptions parse (const juce::String& commandLine, const juce::StringArray& arguments);

    /** What "--help"/"-h" or "--version"/"-v" (any argument) asks to be printed, or nothing
        when the arguments (those after the program's name) start the program. Needs neither
        a display nor the settings.
    */
    static std::optional<juce::String> getInformationAskedFor (const juce::StringArray& arguments);

    /** The switches the program understands, as "--help" prints them. */
    static juce::String getUsageText();

    /** The longest instance name, in UTF-8 bytes, that leaves its settings file a legal name. */
    static constexpr int maxInstanceNameBytes = 200;

    /** An instance name becomes part of a file name: it must stay one path component, short
        enough for the file system. */
    static bool isUsableInstanceName (const juce::String& name);

    /** The message for an instance name that isUsableInstanceName() refuses. */
    static juce::String describeUnusableInstanceName (const juce::String& name);

    /** The document that another start hands over, or no file when it is to be ignored:
        switches, texts that are not existing files, and everything while this process
        is a named instance.
    */
    juce::File getHandedOverDocument (const juce::String& otherCommandLine) const;

    /** Applies "-nosave" and the named-instance switches to the program's state and settings. */
    void applyInstanceSwitches (Globals& globals, AppSettings& settings) const;

    /** The command line began with "-in=". */
    bool isNamedStart() const noexcept { return namedStart; }

    /** "settings" for the default instance. */
    const juce::String& getInstanceName() const noexcept { return instanceName; }

    /** What the first argument of a default start names, if it exists (a file, or a folder
        or pipe that the show loader will refuse with a message), or no file. */
    const juce::File& getFileToOpen() const noexcept { return fileToOpen; }

    /** The full path the first argument of a default start names, whatever is there (a
        folder, nothing); empty without one. Start-up opens it only when it is a file. */
    const juce::String& getDocumentPath() const noexcept { return documentPath; }

    bool isNoSave() const noexcept    { return noSave; }
    bool isFirstTime() const noexcept { return firstTime; }

private:
    void resetForFirstStart (AppSettings& settings, Globals& globals) const;

    bool namedStart = false;
    juce::String instanceName { "settings" };
    juce::File fileToOpen;
    juce::String documentPath;
    bool noSave = false;
    bool firstTime = false;
};

} // namespace vux
