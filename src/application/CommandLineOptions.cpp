/*
 * Turns a start's command line into an instance name, a document and switches, and answers the
 * options that only print text. parse() fills a plain record and changes nothing else;
 * applyInstanceSwitches() later carries that record into Globals and the settings, and resets part
 * of the settings for a named instance started with -firstTime. The first argument and a document
 * handed over by another start are resolved by the same helper, so quotes and relative paths mean
 * the same in both. parse() stores an instance name untested; isUsableInstanceName() is a separate
 * question for the caller to ask.
 */
#include "application/CommandLineOptions.h"

#include "app/AppSettings.h"
#include "app/Globals.h"

namespace vux
{

namespace
{
constexpr const char* namedInstanceSwitch = "-in=";

/** Anything that exists (a folder, a pipe) is passed on: the show loader tells the user why
    it won't open, instead of the name being dropped without a word.
*/
juce::File existingPathNamedBy (const juce::String& text)
{
    // The trim comes first so that outer spaces don't hide the quotes: a text of  "My Show.vux"
    // with spaces around it becomes My Show.vux, its inner space kept.
    const auto path = text.trim().unquoted();

    // An empty name would resolve to the working directory itself, which exists and would be
    // passed on as the document.
    if (path.isEmpty())
        return {};

    // A relative path is resolved against this process's working directory; an absolute one
    // replaces it.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    return file.exists() ? file : juce::File();
}
} // namespace

CommandLineOptions CommandLineOptions::parse (const juce::String& commandLine, const juce::StringArray& arguments)
{
    CommandLineOptions options;
    const auto firstArgument = arguments.isEmpty() ? juce::String() : arguments[0];

    // The instance switch counts only at the very start of the text, while the two switches below
    // are looked for anywhere in it.
    options.namedStart = commandLine.startsWith (namedInstanceSwitch);
    options.noSave = commandLine.contains ("-nosave");
    options.firstTime = commandLine.contains ("-firstTime");

    // "-in=Stage" gives the name "Stage". A named start leaves both document fields empty,
    // whatever other arguments follow.
    if (options.namedStart)
        options.instanceName = firstArgument.replace (namedInstanceSwitch, {});
    else if (firstArgument.isNotEmpty() && ! firstArgument.startsWith ("-"))
    {
        options.fileToOpen = existingPathNamedBy (firstArgument);

        // Kept even when nothing is there: with a.vux missing from /shows, fileToOpen is no file
        // but documentPath is "/shows/a.vux".
        if (const auto path = firstArgument.trim().unquoted(); path.isNotEmpty())
            options.documentPath = juce::File::getCurrentWorkingDirectory().getChildFile (path).getFullPathName();
    }

    return options;
}

std::optional<juce::String> CommandLineOptions::getInformationAskedFor (const juce::StringArray& arguments)
{
    // The first match in argument order decides, so "-v -h" prints the version.
    for (const auto& argument : arguments)
    {
        if (argument == "--help" || argument == "-h")
            return getUsageText();

        if (argument == "--version" || argument == "-v")
            return juce::String ("Vuxstage ") + VUX_VERSION_STRING + "\n";
    }

    return std::nullopt;
}

juce::String CommandLineOptions::getUsageText()
{
    return "Usage: Vuxstage [SHOW.vux] [-nosave]\n"
           "       Vuxstage -in=NAME [-firstTime] [-nosave]\n"
           "\n"
           "  SHOW.vux      the show to open once the program has started (the first argument);\n"
           "                a second start of the default instance hands it to the running one\n"
           "  -in=NAME      run the instance NAME, with settings of its own, beside any other\n"
           "                (only as the first argument)\n"
           "  -firstTime    with -in=: set up the instance afresh (its own OSC port, no global\n"
           "                MIDI mappings, no saved window layout or recent shows)\n"
           "  -nosave       never offer to save the show when quitting\n"
           "  -h, --help    print this and exit\n"
           "  -v, --version print the version and exit\n"
           "\n"
           "Settings are kept in $XDG_CONFIG_HOME/Vuxstage/ (~/.config/Vuxstage/), the log of\n"
           "this run and of the one before in $XDG_STATE_HOME/Vuxstage/ (~/.local/state/Vuxstage/).\n";
}

bool CommandLineOptions::isUsableInstanceName (const juce::String& name)
{
    // The settings file's name, with the suffix of the temporary file it is saved through,
    // must stay within a file system's 255 bytes: a longer name would keep no settings.
    if (name.containsAnyOf ("/\\") || name.getNumBytesAsUTF8() > maxInstanceNameBytes)
        return false;

    // Refuses the ASCII control codes only; accented and other non-ASCII letters pass.
    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return false;

    return true;
}

juce::String CommandLineOptions::describeUnusableInstanceName (const juce::String& name)
{
    return "The instance name \"" + name + "\" cannot be used: it names the instance's settings file, "
           "so it must not contain \"/\", \"\\\" or control characters, "
           "and must be at most " + juce::String (maxInstanceNameBytes) + " bytes long.";
}

juce::File CommandLineOptions::getHandedOverDocument (const juce::String& otherCommandLine) const
{
    if (otherCommandLine.startsWith ("-") || namedStart)
        return {};

    // The whole text is taken as one path, so a name with spaces works without quotes.
    return existingPathNamedBy (otherCommandLine);
}

void CommandLineOptions::applyInstanceSwitches (Globals& globals, AppSettings& settings) const
{
    // Stands before the check of the name, so that it holds for the default instance too.
    if (noSave)
        globals.setNoSave (true);

    // Only the exact default name counts here; "Settings" is a named instance of its own.
    if (instanceName == "settings")
        return;

    // Only named instances get this far, so -firstTime has no effect on the default one.
    globals.setInstanceName (instanceName);
    settings.setAutoUpdate (false);

    if (firstTime)
        resetForFirstStart (settings, globals);
}

void CommandLineOptions::resetForFirstStart (AppSettings& settings, Globals& globals) const
{
    globals.setFirstTime (true);

    // A new instance beside a running one must not answer on the same OSC port.
    const auto port = settings.userSettings->getIntValue ("OSCRemoteClientListeningPort", 54341);
    // With no port stored, 54341 becomes 54342.
    settings.setOSCRemoteClientListeningPort (port + 1);

    for (auto number : AppSettings::getGlobalMIDIMappingOrder())
        settings.resetGlobalMIDIMapping (globals, number);

    settings.setAcceptAnyPCMessages (globals, false);

    {
        // Held for the clearing alone; the block ends before the emptied list is saved.
        const juce::ScopedLock sl (globals.getMidiCallbackLock());
        globals.getAllowedPCDevices().clear();
    }

    settings.saveAllowedPCDevices (globals);

    // Removed rather than blanked, so that later reads find no value and fall back to their
    // defaults.
    for (const auto* key : { "mainWindowState", "mainSplitterPos", "listWindowPos", "recentVuxRackFiles" })
        settings.userSettings->removeValue (key);

    settings.saveIfNeeded();
}

} // namespace vux
