/*
 * Shows two device lists, one for inputs and one for outputs, and hands each of them this page as
 * its selector. A device counts as ticked when its name is missing from the exclusion list that
 * Globals keeps for that direction. Toggling reads this state first and then asks Globals for the
 * opposite, so the page has no copy that could drift.
 */
#include "ui/options/OptionsMidiPortManager.h"

#include "app/Globals.h"
#include "ui/options/OptionsPageStyle.h"

namespace vux
{

OptionsMidiPortManager::OptionsMidiPortManager (const ProgramServices& programServices)
    : services (programServices)
{
    addAndMakeVisible (lbMidiInputDeviceSelector);
    lbMidiInputDeviceSelector.setName ("lbMidiInputDeviceSelector");

    addAndMakeVisible (lblMidiInputPorts);
    OptionsPageStyle::styleLabel (lblMidiInputPorts, juce::Justification::centredLeft);
    lblMidiInputPorts.setBounds (8, 8, 150, 24);

    addAndMakeVisible (lbMidiOutputDeviceSelector);
    lbMidiOutputDeviceSelector.setName ("lbMidiOutputDeviceSelector");

    addAndMakeVisible (lblMidiOutputPorts);
    OptionsPageStyle::styleLabel (lblMidiOutputPorts, juce::Justification::centredLeft);

    // Comes last because it triggers resized(), which places the two lists and the output label;
    // only the input label has fixed bounds.
    setSize (600, 400);
}

OptionsMidiPortManager::~OptionsMidiPortManager() = default;

void OptionsMidiPortManager::paint (juce::Graphics& g)
{
    g.fillAll (OptionsPageStyle::getBackgroundColour());
}

void OptionsMidiPortManager::resized()
{
    const auto h1 = juce::roundToInt (getHeight() * 0.4506);
    const auto h2 = juce::roundToInt (getHeight() * 0.4201);
    lbMidiInputDeviceSelector.setBounds (8, 32, getWidth() - 17, h1);
    // Follows the input list's height: on a 400 pixel page h1 is 180, so that list ends at 212 and
    // this label starts at 222.
    lblMidiOutputPorts.setBounds (8, h1 + 42, 150, 24);
    lbMidiOutputDeviceSelector.setBounds (8, h1 + 66, getWidth() - 17, h2);
}

bool OptionsMidiPortManager::isDeviceSelected (const juce::String& deviceName, bool isInput)
{
    const auto& globals = services.globals;
    const auto& disabled = isInput ? globals.getExcludedMidiInputs() : globals.getExcludedMidiOutputs();
    // The false turns off case folding, so names differing only in case are separate devices.
    return ! disabled.contains (deviceName, false);
}

void OptionsMidiPortManager::toggleDeviceSelection (const juce::String& deviceName, bool isInput)
{
    auto& globals = services.globals;

    if (isDeviceSelected (deviceName, isInput))
        globals.excludeMidiDevice (deviceName, isInput);
    else
        globals.includeMidiDevice (deviceName, isInput);
}

} // namespace vux
