/*
 * Shows three script switches and keeps their state in the toggles until the page closes. The
 * constructor loads them from the user settings and remembers the import count. The destructor
 * writes all three back, unless that count has changed in the meantime, so closing the page is
 * what commits a change and the settings object must outlive it.
 */
#include "ui/options/OptionsScripting.h"

#include "app/AppSettings.h"
#include "ui/options/OptionsPageStyle.h"

namespace vux
{

OptionsScripting::OptionsScripting (AppSettings& settings)
    : appSettings (settings),
      importCountAtOpen (appSettings.getSettingsImportCount())
{
    addToggle (cbLogIncludesRackspace, "Prefix log entries with rackspace name",
               "Include the rackspace name automatically whenever you print to the log window");
    addToggle (cbIgnoreScriptErrorsWhenLoading, "Ignore script errors when loading vuxfiles",
               "Do not display compilation errors while loading rackspaces. (Warning: some rackspaces might not work correctly)");
    addToggle (cbAllowExternalPrograms, "Allow scripts to run external programs",
               "Let scripts start other programs and shell commands. Leave this off unless you trust every script you load.");

    const auto& user = *appSettings.userSettings;
    cbLogIncludesRackspace.setToggleState (user.getBoolValue (prefixLogKey, false), juce::dontSendNotification);
    cbIgnoreScriptErrorsWhenLoading.setToggleState (user.getBoolValue (ignoreErrorsKey, false), juce::dontSendNotification);
    cbAllowExternalPrograms.setToggleState (user.getBoolValue (allowProgramsKey, false), juce::dontSendNotification);

    // Triggers resized, which places the three toggles at fixed positions.
    setSize (580, 600);
}

OptionsScripting::~OptionsScripting()
{
    // A differing count means the toggles show values from before the import, so nothing is
    // written.
    if (appSettings.getSettingsImportCount() != importCountAtOpen)
        return;

    auto& settings = *appSettings.userSettings;

    // The first entry spells out its pair type so that the list's element type can be deduced; the
    // other two convert to it.
    for (const auto& [key, toggle] : { std::pair<const char*, juce::ToggleButton*> { prefixLogKey, &cbLogIncludesRackspace },
                                       { ignoreErrorsKey, &cbIgnoreScriptErrorsWhenLoading },
                                       { allowProgramsKey, &cbAllowExternalPrograms } })
    {
        settings.setValue (key, toggle->getToggleState());
        settings.saveIfNeeded();
    }
}

// The toggle is a member of the page, so adding it as a child passes no ownership.
void OptionsScripting::addToggle (juce::ToggleButton& toggle, const juce::String& text, const juce::String& tooltip)
{
    addAndMakeVisible (toggle);
    toggle.setTooltip (tooltip);
    toggle.setButtonText (text);
    toggle.addListener (this);
}

void OptionsScripting::paint (juce::Graphics& g)
{
    g.fillAll (OptionsPageStyle::getBackgroundColour());
}

void OptionsScripting::resized()
{
    cbLogIncludesRackspace.setBounds (8, 8, 368, 24);
    cbIgnoreScriptErrorsWhenLoading.setBounds (8, 40, 368, 24);
    cbAllowExternalPrograms.setBounds (8, 72, 368, 24);
}

} // namespace vux
