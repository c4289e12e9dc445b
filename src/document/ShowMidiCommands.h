#pragma once

#include "midi/MidiShowCommands.h"

#include <juce_core/juce_core.h>

namespace vux
{

class RackSpaceManager;

/** The show's side of what the MIDI control listener and its global commands ask of the
    rackspaces; installed by the show it serves, which outlives it. */
class ShowMidiCommands : public MidiShowCommands
{
public:
    explicit ShowMidiCommands (RackSpaceManager& show);

    void setBankMSB (int value) noexcept override;
    void setBankLSB (int value) noexcept override;
    bool switchByProgramChange (int program) override;
    bool hasCurrentRackSpace() const override;
    void togglePlayhead() override;

    void selectVariation (int variation) override;
    void stepVariation (bool down) override;
    void stepRackSpace (bool next) override;
    void panic() override;

private:
    RackSpaceManager& show;

    JUCE_DECLARE_NON_COPYABLE (ShowMidiCommands)
};

} // namespace vux
