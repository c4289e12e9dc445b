#pragma once

#include "app/AppSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>

namespace vux::test
{

inline juce::PropertiesFile& userSettings()
{
    return *AppSettings::getInstance().userSettings;
}

/** The page's control of that component name and type, searched through the whole page;
    the test fails (through an exception) when there is none. */
template <typename ComponentType>
ComponentType& control (juce::Component& page, const juce::String& name)
{
    for (auto* c : page.getChildren())
    {
        if (auto* typed = dynamic_cast<ComponentType*> (c); typed != nullptr && c->getName() == name)
            return *typed;

        if (! c->getChildren().isEmpty())
        {
            try { return control<ComponentType> (*c, name); }
            catch (const std::out_of_range&) {}
        }
    }

    throw std::out_of_range (("no control " + name).toStdString());
}

/** A page the size the dialog gives it, on the desktop so that it can be clicked. */
inline void placeLikeTheDialog (juce::Component& page)
{
    page.setBounds (0, 0, 608, 585);
}

/** A mouse event at that point of the component, as the list hands it to its model. */
inline juce::MouseEvent mouseAt (juce::Component& component, float x, float y, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, juce::ModifierKeys(),
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, { x, y }, now, clicks, false);
}

} // namespace vux::test
