#pragma once

#include "app/UserInterfaceFactory.h"

namespace vux
{

/** The program's own activity lights and MIDI monitor window, for start-up. */
class StandardUserInterfaceFactory final : public UserInterfaceFactory
{
public:
    std::unique_ptr<ActivityLight> createActivityLight (juce::Colour onColour, juce::Colour offColour,
                                                        juce::Colour outlineColour) const override;

    std::unique_ptr<juce::DocumentWindow> createMidiMonitorWindow() const override;
};

} // namespace vux
