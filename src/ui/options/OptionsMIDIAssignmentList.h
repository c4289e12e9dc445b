#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

class MIDIControlListener;

/** The ten fixed global MIDI commands (move down and up, direct access, previous and next
    rackspace, tuner, tap tempo, play/stop, panic, master fader), each with its assignment,
    a Learn button and a momentary box, and whether moving down and up stays within the
    rackspace.

    It holds no assignment of its own: the host page (the global MIDI mappings page) fills
    its rows from the MIDI control listener and saves the mappings when one changes. The
    learn state lives in the listener. Message thread. */
class OptionsMIDIAssignmentList : public juce::Component,
                                  public juce::Button::Listener
{
public:
    /** One row: its mapping, its assignment label, its Learn button and its momentary box
        (none for direct access). */
    struct Row
    {
        int mappingIndex = -1;
        std::unique_ptr<juce::Label> name, assignment;
        std::unique_ptr<juce::TextButton> learn;
        std::unique_ptr<juce::ToggleButton> momentary;
    };

    static constexpr int numRows = 10;
    static constexpr const char* notAssignedText = "(not assigned yet)";

    explicit OptionsMIDIAssignmentList (const ProgramServices& services);
    ~OptionsMIDIAssignmentList() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** The Learn button of a mapping: Shift clears the mapping first; a running learn ends
        (a duplicate is reported); an unlit button starts learning its mapping. */
    void learnButtonClicked (int mappingIndex);

    /** The row of a mapping 0..9, or null. */
    Row* findRow (int mappingIndex) noexcept;
    juce::OwnedArray<Row>& getRows() noexcept                   { return rows; }
    juce::ToggleButton& getVariationSwitchingOnly() noexcept    { return *tglVariationSwitchingOnly; }

    /** Lights the Learn button of the mapping the MIDI control listener learns, and no other. */
    void showLearnState();

    /** Warns that a learned control belongs to another global command already. */
    static void showDuplicateAssignmentWarning();

private:
    MIDIControlListener& listener() const;
    Row& addRow (int mappingIndex, const juce::String& nameText, const juce::String& tooltip,
                 const juce::String& assignmentName, const juce::String& learnName, const juce::String& momentaryName);
    void momentaryClicked (const Row& row);
    void variationSwitchingOnlyClicked();

    const ProgramServices services;
    juce::OwnedArray<Row> rows;
    std::unique_ptr<juce::ToggleButton> tglVariationSwitchingOnly;
    std::unique_ptr<juce::Label> lblCCOnly;
    std::unique_ptr<juce::Label> lblTunerAssignment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsMIDIAssignmentList)
};

} // namespace vux
