#pragma once

#include "app/AppSettings.h"
#include "support/MessageLoop.h"
#include "support/SettingsFileReader.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux::test
{

/** The program's settings record. */
inline juce::PropertiesFile& settings()
{
    return *AppSettings::getInstance().userSettings;
}

/** A value as the settings file on disk holds it ("<absent>" when it does not). */
inline juce::String onDisk (const juce::String& key)
{
    return readStoredValue (settings().getFile(), key).value_or ("<absent>");
}

/** Clicks the button as the user would and lets the click be handled. */
inline void press (juce::Button& button)
{
    button.triggerClick();
    runPendingMessages();
}

} // namespace vux::test
