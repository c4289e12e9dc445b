/*
 * Builds a fixed panel of ten MIDI command rows from one static table, which supplies their texts,
 * component names and vertical positions. A click is matched to its row and passed on by mapping
 * index to the MIDI control listener, which holds the assignments and the running learn; the panel
 * keeps no copy of either. The assignment labels start with a placeholder text until the host page
 * fills them in. A momentary box changes its mapping and sends a change message, while the
 * variation switching box writes straight to the settings. The Learn lights are set from the
 * listener's state, not by the click itself.
 */
#include "ui/options/OptionsMIDIAssignmentList.h"

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "app/ModifierKeyState.h"
#include "app/NotificationNames.h"
#include "midi/MIDIControlListener.h"
#include "ui/options/OptionsPageLook.h"
#include "ui/options/OptionsPageStyle.h"

namespace vux
{

namespace
{
// JUCE applies a radio group to buttons that share a parent, so lighting one Learn button turns
// off the other nine.
constexpr int learnRadioGroup = 3;
constexpr int rowHeight = 24;
// The lowest row starts at 283 and is 24 high, so the content ends at 307, just inside the 310. A
// further row needs more height here and in OptionsMIDIMappings::resized(), which sets 310 itself,
// and a higher numRows.
constexpr int panelWidth = 540, panelHeight = 310;

const char* const learnTooltip = "Learn MIDI by clicking this button and moving/pressing your MIDI controller.\n"
                                 "Hold SHIFT key while clicking to clear this assignment.";

// Here y is the top of the row in pixels and mappingIndex the listener's number for the command.
// Table order is not index order (mapping 7 is the third entry), so look rows up by index, not by
// position. The last three fields are component names; a null momentary means that the row has no
// box.
struct RowLayout
{
    int y, mappingIndex;
    const char* name;
    const char* tooltip;
    const char* assignment;
    const char* learn;
    const char* momentary;
};

// Top to bottom; the tuner's row shows its assignment like every other row.
const RowLayout rowLayouts[] = {
    { 0, 1, "Move up:", "Use a MIDI message to switch to the previous variation or rackspace",
      "lblVariationUp", "btnLearnMidiUp", "tglMidiUpMomentary" },
    { 27, 0, "Move down:", "Use a MIDI message to switch to the next variation or rackspace",
      "lblVariationDown", "btnLearnMidiDown", "tglMidiDownMomentary" },
    { 85, 7, "Direct access", "Use a CC MIDI message to switch to a specific variation in the current rackspace based on MIDI value",
      "lblVariationDirectAccess", "btnLearnMidiDirectAccess", nullptr },
    { 112, 8, "Prev Rackspace", "Use a MIDI message to switch to the previous rackspace",
      "lblPrevRackspace", "btnLearnMidiPrevRackspace", "tglMidiPrevRackspaceMomentary" },
    { 139, 9, "Next Rackspace", "Use a MIDI message to switch to the next rackspace",
      "lblNextRackspace", "btnLearnMidiNextRackspace", "tglMidiNextRackspaceMomentary" },
    { 175, 2, "Toggle tuner:", "Use a MIDI message to toggle the guitar tuner view",
      "lblTunerSwitch", "btnTunerSwitch", "tglMidiTunerMomentary" },
    { 202, 3, "Tap Tempo:", "Use a MIDI message to adjust the tempo based on tapping",
      "lblTapTempo", "btnLearnTapTempo", "tglMidiTapTempoMomentary" },
    { 229, 4, "Play/Stop:", "Use a MIDI message to control the global playhead",
      "lblPlayStopSwitch", "btnLearnPlayStop", "tglMidiPlayStopMomentary" },
    { 256, 5, "Panic:", "Use a MIDI message to stop all notes and/or to reset the audio engine",
      "lblPanicSwitch", "btnLearnPanic", "tglMidiPanicMomentary" },
    { 283, 6, "Master Fader", "Use a MIDI event to reset the master fader. CC messages allow continuous fades",
      "lblMasterFaderSwitch", "btnLearnMasterFader", "tglMasterFaderMomentary" },
};

// Searches the table for the top of a mapping's row, for example 85 for mapping 7. An unknown
// index gives 0, which is also the top of mapping 1; resized() asks just for rows built from this
// table, so it does not meet that case.
int rowY (int mappingIndex)
{
    for (const auto& row : rowLayouts)
        if (row.mappingIndex == mappingIndex)
            return row.y;

    return 0;
}
} // namespace

//==============================================================================
OptionsMIDIAssignmentList::OptionsMIDIAssignmentList (const ProgramServices& programServices)
    : services (programServices)
{
    // A null momentary name is turned into an empty string, which addRow takes to mean no box.
    for (const auto& row : rowLayouts)
        addRow (row.mappingIndex, row.name, row.tooltip, row.assignment, row.learn,
                row.momentary != nullptr ? row.momentary : "");

    tglVariationSwitchingOnly = std::make_unique<juce::ToggleButton> ("Variation switching only");
    tglVariationSwitchingOnly->setName ("tglVariationSwitchingOnly");
    tglVariationSwitchingOnly->setTooltip ("When enabled, up/down messages are restricted to the current rackspace");
    addAndMakeVisible (tglVariationSwitchingOnly.get());
    tglVariationSwitchingOnly->addListener (this);

    lblCCOnly = std::make_unique<juce::Label> ("new label", "CC only");
    OptionsPageStyle::styleLabel (*lblCCOnly, juce::Justification::centredLeft);
    lblCCOnly->setTooltip ("Only CC messages can be learned for this command");
    addAndMakeVisible (lblCCOnly.get());

    // Replaces the common tooltip that addRow gave this button. The row is found by its mapping
    // index, 7, because it is third in the array.
    if (auto* directAccess = findRow (7))
        directAccess->learn->setTooltip (juce::String (learnTooltip) + "\nNote: only CC messages can be used with this command");

    // Has to come last: the size change runs resized(), which uses the rows, the variation toggle
    // and the "CC only" label without null checks.
    setSize (panelWidth, panelHeight);
}

OptionsMIDIAssignmentList::~OptionsMIDIAssignmentList() = default;

MIDIControlListener& OptionsMIDIAssignmentList::listener() const
{
    return services.globals.getMidiControlListener();
}

// The array owns the new row, and each row is its own heap object, so the returned reference stays
// valid when further rows are added. Positions are left to resized().
OptionsMIDIAssignmentList::Row& OptionsMIDIAssignmentList::addRow (int mappingIndex, const juce::String& nameText,
                                                                   const juce::String& tooltip, const juce::String& assignmentName,
                                                                   const juce::String& learnName, const juce::String& momentaryName)
{
    auto& row = *rows.add (std::make_unique<Row>());
    row.mappingIndex = mappingIndex;

    row.name = std::make_unique<juce::Label> ("new label", nameText);
    OptionsPageStyle::styleLabel (*row.name, juce::Justification::centredRight);
    row.name->setFont (juce::Font (15.0f, juce::Font::bold));
    row.name->setTooltip (tooltip);
    addAndMakeVisible (row.name.get());

    row.assignment = std::make_unique<juce::Label> (assignmentName, notAssignedText);
    OptionsPageStyle::styleLabel (*row.assignment, juce::Justification::centredLeft);
    row.assignment->setFont (juce::Font (10.0f, juce::Font::plain));
    addAndMakeVisible (row.assignment.get());

    // The constructor uses this string as both name and button text; the next call replaces the
    // text, and the name remains for lookups such as OptionsMIDIMappings::findControl.
    row.learn = std::make_unique<juce::TextButton> (learnName);
    row.learn->setButtonText ("Learn");
    row.learn->setTooltip (learnTooltip);
    // The light must follow the listener's learn state. If a click toggled the button,
    // learnButtonClicked could no longer tell from it whether this row was already learning.
    row.learn->setClickingTogglesState (false);
    row.learn->setRadioGroupId (learnRadioGroup);
    row.learn->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff0000));
    addAndMakeVisible (row.learn.get());
    row.learn->addListener (this);

    if (momentaryName.isNotEmpty())
    {
        row.momentary = std::make_unique<juce::ToggleButton> ("Momentary");
        // The constructor text "Momentary" also became the component name, so the row's own name
        // has to be set afterwards.
        row.momentary->setName (momentaryName);
        row.momentary->setTooltip ("Check this box if this control is a momentary button");
        addAndMakeVisible (row.momentary.get());
        row.momentary->addListener (this);
    }

    return row;
}

OptionsMIDIAssignmentList::Row* OptionsMIDIAssignmentList::findRow (int mappingIndex) noexcept
{
    for (auto* row : rows)
        if (row->mappingIndex == mappingIndex)
            return row;

    return nullptr;
}

//==============================================================================
void OptionsMIDIAssignmentList::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x3d000000));
    // The lines fall in the gaps between groups: 80 is above direct access at 85, and 168 lies
    // between the end of the next rackspace row at 163 and the tuner row at 175.
    OptionsPageLook::drawSeparator (g, 0, 80, getWidth());
    OptionsPageLook::drawSeparator (g, 0, 168, getWidth());
}

void OptionsMIDIAssignmentList::resized()
{
    const auto w = getWidth();

    for (auto* row : rows)
    {
        const auto y = rowY (row->mappingIndex);
        row->name->setBounds (0, y, 96, rowHeight);
        row->assignment->setBounds (96, y, 312, rowHeight);
        // Buttons and boxes are placed from the right edge. At width 540 the Learn button covers
        // 376 to 432 and the momentary box 432 to 528.
        row->learn->setBounds (w - 164, y, 56, rowHeight);

        if (row->momentary != nullptr)
            row->momentary->setBounds (w - 108, y, 96, rowHeight);
    }

    tglVariationSwitchingOnly->setBounds (8, 50, 200, rowHeight);
    // Takes the place of the momentary box that the direct access row does not have.
    lblCCOnly->setBounds (w - 78, 84, 64, rowHeight);
}

//==============================================================================
void OptionsMIDIAssignmentList::buttonClicked (juce::Button* button)
{
    if (button == tglVariationSwitchingOnly.get())
    {
        variationSwitchingOnlyClicked();
        return;
    }

    for (auto* row : rows)
    {
        // For direct access the momentary pointer is null, which cannot equal the clicked button.
        if (button == row->learn.get())
            learnButtonClicked (row->mappingIndex);
        else if (button == row->momentary.get())
            momentaryClicked (*row);
    }
}

void OptionsMIDIAssignmentList::learnButtonClicked (int mappingIndex)
{
    auto& midi = listener();
    auto* row = findRow (mappingIndex);

    // Clearing does not end the method: a Shift click on an unlit button empties the mapping and
    // then starts learning it anew.
    if (isShiftKeyDown())
        if (auto* mapping = midi.getGlobalListener (mappingIndex))
            mapping->setMIDIAssignment ({}, {}, 0, 0, false, nullptr, nullptr, false);

    // A running learn has to be finished before another starts, whichever row it belongs to. A
    // false result from finishLearning is reported as a duplicate.
    if (midi.isLearning() && ! midi.finishLearning())
        showDuplicateAssignmentWarning();

    // The toggle state still dates from before the click. A lit button therefore just ends its
    // learn, and an unlit one goes on to start its own.
    if (row != nullptr && ! row->learn->getToggleState())
        midi.startLearningGlobalMapping (mappingIndex);

    if (row != nullptr)
        row->learn->setToggleState (midi.isLearning(), juce::dontSendNotification);

    // Goes over all rows again, so that the light of a row whose learn was ended by this click
    // goes out.
    showLearnState();
}

void OptionsMIDIAssignmentList::showLearnState()
{
    auto& midi = listener();
    const auto* target = midi.isLearning() ? midi.getLearnTarget() : nullptr;

    // The null check matters: with no learn running, a mapping index for which the listener
    // returns null would otherwise compare equal and light up.
    for (auto* row : rows)
        row->learn->setToggleState (target != nullptr && target == midi.getGlobalListener (row->mappingIndex),
                                    juce::dontSendNotification);
}

void OptionsMIDIAssignmentList::showDuplicateAssignmentWarning()
{
    OptionsPageLook::showWarning ("Duplicate MIDI assignment",
                                  "That MIDI control is already assigned to another global command.\n\n"
                                  "You cannot assign the same MIDI message to two global commands.");
}

void OptionsMIDIAssignmentList::momentaryClicked (const Row& row)
{
    if (auto* mapping = listener().getGlobalListener (row.mappingIndex))
    {
        mapping->setMomentary (row.momentary->getToggleState());
        // The host page answers this message by refreshing its rows and scheduling a save of the
        // mappings, so nothing is saved here.
        services.globals.getActionBroadcaster().sendActionMessage (MSG_GLOBAL_MIDI_CALLBACK_CHANGED);
    }
}

void OptionsMIDIAssignmentList::variationSwitchingOnlyClicked()
{
    auto& appSettings = services.settings;
    const auto restrict = tglVariationSwitchingOnly->getToggleState();
    // The settings lock is held while both the live flag and the stored value change, so code
    // taking the same lock does not see one without the other.
    const juce::ScopedLock sl (appSettings.userSettings->getLock());
    appSettings.restrictMoveToVariations = restrict;
    appSettings.userSettings->setValue ("restrictMoveToVariations", restrict);
    appSettings.saveIfNeeded();
}

} // namespace vux
