#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace juce { class DocumentWindow; }

namespace vux
{

class ActivityLight;
class AppSettings;
class Globals;

/** Makes the parts of the user interface that start-up builds before the main window: the
    activity lights and the hidden MIDI monitor window. The application gives Globals the
    user interface's own factory, so that the services never reach up into it; without one,
    start-up builds none of these.
*/
class UserInterfaceFactory
{
public:
    virtual ~UserInterfaceFactory() = default;

    virtual std::unique_ptr<ActivityLight> createActivityLight (juce::Colour onColour, juce::Colour offColour,
                                                                juce::Colour outlineColour) const = 0;

    /** Built hidden; the window hides itself when closed. It works with the services and
        settings given, which outlive it. */
    virtual std::unique_ptr<juce::DocumentWindow> createMidiMonitorWindow (Globals& services, AppSettings& settings) const = 0;
};

} // namespace vux
