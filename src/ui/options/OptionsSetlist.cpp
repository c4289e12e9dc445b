/*
 * Builds the setlist page: song part layout, MIDI assignments for song parts, lyrics folder and
 * MIDI output for songs. Most controls store their setting as soon as they change, and layout
 * changes also broadcast a rebuild message; the default parts are stored when the page closes.
 * Assignments live in the shared MIDI control listener, which the nested list box reads directly.
 * A change message for them repaints the selected row and schedules a save through the async
 * updater. Learning runs through learnButtonClicked, whether it was started from the button or
 * from the list. A settings import while the page is open suppresses the writes made on close.
 */
#include "ui/options/OptionsSetlist.h"

#include "app/AppSettings.h"
#include "app/FileChoosers.h"
#include "app/Globals.h"
#include "app/ModifierKeyState.h"
#include "app/NotificationNames.h"
#include "app/UserDialogs.h"
#include "midi/MIDIControlListener.h"
#include "ui/options/OptionsMIDIAssignmentList.h"
#include "ui/options/OptionsPageLook.h"

namespace vux
{

namespace
{
// Upper limit on the names normaliseDefaultParts keeps; further ones are cut off the end.
constexpr int maxDefaultParts = 24;
constexpr int learnRadioGroup = 3;
constexpr const char* learnTooltip = "Learn MIDI by clicking this button and moving/pressing your MIDI controller.\n"
                                     "Hold SHIFT key while clicking to clear this assignment.";
} // namespace

using OptionsPageLook::makeComboBox;
using OptionsPageLook::makeLabel;
using OptionsPageLook::makeTextButton;
using OptionsPageLook::makeToggle;

//==============================================================================
OptionsSetlist::OptionsSetlist (const ProgramServices& programServices)
    : services (programServices),
      importCountAtOpen (services.settings.getSettingsImportCount())
{
    // The group frames are added before the other controls, which puts them at the back, so that
    // the controls inside them are drawn on top and receive the clicks.
    grpChordPro = std::make_unique<juce::GroupComponent> ("new group", "Lyrics/Chords (ChordPro)");
    grpMIDI = std::make_unique<juce::GroupComponent> ("grpMIDI", "MIDI");
    grpParts = std::make_unique<juce::GroupComponent> ("grpParts", "Song parts");

    for (auto* group : { grpChordPro.get(), grpMIDI.get(), grpParts.get() })
    {
        group->setTextLabelPosition (juce::Justification::centredTop);
        addAndMakeVisible (group);
    }

    lblPartsPerRow = makeLabel ("new label", "Song parts per row");
    lblPartsPerRow->setBounds (24, 32, 128, 24);
    lblRows = makeLabel ("new label", "Number of rows");
    lblRows->setBounds (240, 32, 112, 24);

    cbSongPartsPerRow = makeComboBox ("cbSongPartsPerRow", "5");
    // Ids must not be 0, so they start at 1: "3" has id 1 and "8" has id 6. The id is therefore
    // not the number of parts, and storeLayoutChoice reads the text instead.
    for (int parts = 3; parts <= 8; ++parts)
        cbSongPartsPerRow->addItem (juce::String (parts), parts - 2);
    cbSongPartsPerRow->setBounds (160, 32, 48, 24);

    cbSongPartRows = makeComboBox ("cbSongPartRows", "1");
    for (int rows = 1; rows <= 3; ++rows)
        cbSongPartRows->addItem (juce::String (rows), rows);
    cbSongPartRows->setBounds (352, 32, 48, 24);

    tglInvertRows = makeToggle ("tglInvertRows", "Invert rows", "If enabled the first row of song parts will be displayed at the bottom");
    tglInvertRows->setBounds (424, 32, 103, 24);

    // The list works on the listener directly. It can reach the page only after it has been added
    // as a child further down.
    lbSongPartsMidi = std::make_unique<SongPartMidiListBox> (midiListener());

    btnLearnMidi = makeTextButton ("btnLearnMidi", "Learn MIDI for selected item", learnTooltip);
    btnLearnMidi->setRadioGroupId (learnRadioGroup);
    btnLearnMidi->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff0000));

    btnMidiMomentary = makeTextButton ("btnMidiMomentary", "MOMENTARY", "Switch this on if this control is a momentary button");
    btnMidiMomentary->setColour (juce::TextButton::buttonColourId, juce::Colour (0x40ffffff));
    btnMidiMomentary->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffa52a2a));
    btnMidiMomentary->setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));

    btnClear = makeTextButton ("btnClear", "Clear selected", "Clear the selected assignment");
    btnClearAll = makeTextButton ("btnClearAll", "Clear all", "Clear all assignments");

    tglSongPartSwitchingOnly = makeToggle ("tglSongPartSwitchingOnly", "Next/Prev song part stays within song",
                                           "When enabled, next/previous song part will be restricted to the current song");
    tglSongPartSwitchingOnly->setBounds (24, 400, 280, 24);

    lblChordProFolder = makeLabel ("lblChordProFolder", "<default>");
    lblChordProFolder->setTooltip ("All your lyrics/chords (ChordPro) files must be placed within this folder. ");
    btnRootChordProFolder = makeTextButton ("btnRootChordProFolder", "...", "Select master folder for lyrics/chords files");
    lblRootFolder = makeLabel ("new label", "Root folder:");
    lblRootFolder->setBounds (16, 528, 88, 16);
    lblDefaultParts = makeLabel ("new label", "Default parts:");
    lblDefaultParts->setBounds (24, 80, 96, 24);

    edtDefaultSongParts = std::make_unique<juce::TextEditor> ("edtDefaultSongParts");
    edtDefaultSongParts->setMultiLine (false);
    // A placeholder that the stored default parts replace before the constructor ends.
    edtDefaultSongParts->setText ("Intro,Verse,Chorus", false);
    edtDefaultSongParts->setTooltip ("Type the default song parts that will be created for each new song. "
                                     "Separate the parts with a comma or a semicolon");

    tglPCMessagesAlwaysControlSetlist = makeToggle ("tglPCMessagesAlwaysControlSetlist",
        "PC and Next/Previous MIDI assignments switches to setlist view automatically",
        "IMPORTANT: Selecting this option will prevent you from switching your rackspaces directly using MIDI controllers. "
        "When selected and such a MIDI message arrives - VX will switch to the setlist view automatically");
    tglPCMessagesAlwaysControlSetlist->setBounds (24, 424, 520, 24);

    cbMIDIOutDevice = makeComboBox ("cbMIDIOutDevice", {});
    cbMIDIOutDevice->setTooltip ("Select the MIDI out device to be used with Song changes");
    lblMidiOutDevice = makeLabel ("new label", "MIDI Out Device:");
    lblMidiOutPort = makeLabel ("new label", "MIDI Out Port:");
    cbMIDIOutChannel = makeComboBox ("cbMIDIOutChannel", "1");
    cbMIDIOutChannel->setTooltip ("Select the MIDI Out Channel");

    // The element type is spelled out because the pointers belong to different classes and no
    // common type would be deduced.
    for (auto* c : std::initializer_list<juce::Component*> {
             lblPartsPerRow.get(), lblRows.get(), cbSongPartsPerRow.get(), cbSongPartRows.get(), tglInvertRows.get(),
             lbSongPartsMidi.get(), btnLearnMidi.get(), btnMidiMomentary.get(), btnClear.get(), btnClearAll.get(),
             tglSongPartSwitchingOnly.get(), lblChordProFolder.get(), btnRootChordProFolder.get(), lblRootFolder.get(),
             lblDefaultParts.get(), edtDefaultSongParts.get(), tglPCMessagesAlwaysControlSetlist.get(), cbMIDIOutDevice.get(),
             lblMidiOutDevice.get(), lblMidiOutPort.get(), cbMIDIOutChannel.get() })
        addAndMakeVisible (c);

    for (auto* box : { cbSongPartsPerRow.get(), cbSongPartRows.get(), cbMIDIOutDevice.get(), cbMIDIOutChannel.get() })
        box->addListener (this);

    for (auto* button : std::initializer_list<juce::Button*> {
             tglInvertRows.get(), btnLearnMidi.get(), btnMidiMomentary.get(), btnClear.get(), btnClearAll.get(),
             tglSongPartSwitchingOnly.get(), btnRootChordProFolder.get(), tglPCMessagesAlwaysControlSetlist.get() })
        button->addListener (this);

    // The stored layout shows without being stored again.
    cbSongPartsPerRow->setText (juce::String (storedInRange ("songPartsPerRow", 5, 3, 8)), juce::sendNotificationAsync);
    // The posted notification reaches comboBoxChanged later. There storeLayoutChoice finds the
    // same number in the settings and returns, so opening the page causes neither a save nor a
    // rebuild.
    cbSongPartRows->setText (juce::String (storedInRange ("songPartRows", 1, 1, 3)), juce::sendNotificationAsync);
    // Set without notification: a click callback here would store the value again and broadcast a
    // rebuild.
    tglInvertRows->setToggleState (settings().getBoolValue ("songPartsInverted", false), juce::dontSendNotification);
    tglSongPartSwitchingOnly->setToggleState (settings().getBoolValue ("songPartSwitchingOnly", true), juce::dontSendNotification);

    // Selecting a row leads to selectedRowsChanged, which sets the momentary button. It looks for
    // the page among its parents, so the list must already have been added.
    lbSongPartsMidi->selectRow (0);

    const auto& appSettings = services.settings;
    lblChordProFolder->setText (appSettings.getChordFolder(), juce::dontSendNotification);
    edtDefaultSongParts->setText (appSettings.getDefaultParts(), false);
    tglPCMessagesAlwaysControlSetlist->setToggleState (settings().getBoolValue ("setlistAlwaysMidi", false), juce::dontSendNotification);

    fillMidiOutDevices();

    // Whatever the box was created with is dropped before the sixteen channels go in. Here the id
    // equals the channel, so the selected id can be stored as it is.
    cbMIDIOutChannel->clear (juce::dontSendNotification);
    for (int channel = 1; channel <= 16; ++channel)
        cbMIDIOutChannel->addItem (juce::String (channel), channel);
    cbMIDIOutChannel->setSelectedId (storedInRange ("songMidiOutCh", 1, 1, 16), juce::dontSendNotification);

    // Calls resized, which uses the controls made above and so has to come after them.
    setSize (580, 600);
    // Registered last, so that a message cannot find the page half built.
    services.globals.getActionBroadcaster().addActionListener (this);
}

OptionsSetlist::~OptionsSetlist()
{
    // Deregistered first, so that no further change message can schedule a save while the page is
    // going away.
    services.globals.getActionBroadcaster().removeActionListener (this);

    // Settings imported while the page was open stay as imported.
    if (services.settings.getSettingsImportCount() != importCountAtOpen)
        return;

    // A scheduled save would be dropped together with the page, so it is carried out here
    // directly. This has to stay behind the import check, which decides whether anything may be
    // written.
    if (isUpdatePending())
        handleAsyncUpdate();

    // The only place where the default parts are stored; the editor has no listener, so typing
    // changes nothing until the page closes.
    settings().setValue ("defaultParts", normaliseDefaultParts (edtDefaultSongParts->getText()));
    services.settings.saveIfNeeded();
}

juce::PropertiesFile& OptionsSetlist::settings() const
{
    return *services.settings.userSettings;
}

MIDIControlListener& OptionsSetlist::midiListener() const
{
    return services.globals.getMidiControlListener();
}

// Resets the mapping by giving it an empty assignment; the mapping object itself remains. An index
// without a mapping is ignored.
void OptionsSetlist::clearMapping (int mappingIndex)
{
    if (auto* mapping = midiListener().getGlobalListener (mappingIndex))
        mapping->setMIDIAssignment ({}, {}, 0, 0, false, nullptr, nullptr, false);
}

// Replaces a value outside the range with the default and does not clamp it: 12 stored for
// "songPartsPerRow" yields 5, not 8. The settings keep the 12.
int OptionsSetlist::storedInRange (const juce::String& key, int defaultValue, int minimum, int maximum) const
{
    const auto value = settings().getIntValue (key, defaultValue);
    return value >= minimum && value <= maximum ? value : defaultValue;
}

void OptionsSetlist::fillMidiOutDevices()
{
    cbMIDIOutDevice->clear (juce::dontSendNotification);
    auto names = services.globals.getMidiOutputNames();
    names.insert (0, "<none>");

    for (int i = 0; i < names.size(); ++i)
        cbMIDIOutDevice->addItem (names[i], i + 1);

    const auto stored = settings().getValue ("songMidiOutDev", {});

    if (stored.isEmpty())
        cbMIDIOutDevice->setSelectedId (1, juce::dontSendNotification);
    else if (const auto index = names.indexOf (stored, false); index >= 0)
        cbMIDIOutDevice->setSelectedId (index + 1, juce::dontSendNotification);
    else
        cbMIDIOutDevice->setText (stored + " (MISSING)", juce::dontSendNotification);
}

//==============================================================================
void OptionsSetlist::paint (juce::Graphics& g)
{
    OptionsPageLook::fillBackground (g, *this);
    // The line runs between the clear buttons, which end at y 384, and the first toggle at 400. At
    // a width of 580 its length is 528.
    OptionsPageLook::drawSeparator (g, 23, 393, juce::roundToInt (getWidth() * 0.9103));
}

// Handles the controls whose position or width follows the page; those placed once in the
// constructor are not repeated here. At a width of 580 the list spans 24 to 552, inside the MIDI
// frame that spans 8 to 568.
void OptionsSetlist::resized()
{
    const auto w = getWidth();
    grpChordPro->setBounds (8, 504, w - 20, 64);
    grpMIDI->setBounds (8, 128, w - 20, 368);
    grpParts->setBounds (8, 8, w - 20, 112);
    lbSongPartsMidi->setBounds (24, 176, w - 52, 176);
    btnLearnMidi->setBounds (24, 146, 184, 24);
    btnMidiMomentary->setBounds (w - 100, 154, 72, 16);
    btnClear->setBounds (24, 360, 94, 24);
    btnClearAll->setBounds (w - 92, 360, 62, 24);
    lblChordProFolder->setBounds (96, 528, w - 156, 16);
    btnRootChordProFolder->setBounds (w - 56, 528, 32, 18);
    edtDefaultSongParts->setBounds (120, 80, w - 148, 24);
    cbMIDIOutDevice->setBounds (144, 456, w - 348, 24);
    lblMidiOutDevice->setBounds (32, 456, 120, 24);
    lblMidiOutPort->setBounds (w - 196, 456, 104, 24);
    cbMIDIOutChannel->setBounds (w - 92, 456, 56, 24);
}

// Searches the direct children and returns the first match, so for a name used more than once the
// order of adding decides. Gives nullptr when nothing matches.
juce::Component* OptionsSetlist::findControl (const juce::String& name) const
{
    for (auto* child : getChildren())
        if (child->getName() == name)
            return child;

    return nullptr;
}

//==============================================================================
void OptionsSetlist::storeLayoutChoice (const juce::ComboBox& box, const juce::String& key, int defaultValue,
                                        int minimum, int maximum)
{
    // Takes the number from the text because the id differs from it: in the parts box "5" has id
    // 3.
    const auto chosen = box.getText().getIntValue();

    // Compares with the effective value, not the raw one. If 12 is stored and 5 is chosen, nothing
    // is written, since 12 already reads as 5.
    if (chosen == storedInRange (key, defaultValue, minimum, maximum))
        return;

    settings().setValue (key, chosen);
    services.settings.saveIfNeeded();
    // Sent after the value is stored, so that a receiver which reads the settings finds the new
    // layout.
    services.globals.getActionBroadcaster().sendActionMessage (MSG_REBUILD_SONG_PART_PANELS);
}

void OptionsSetlist::comboBoxChanged (juce::ComboBox* box)
{
    if (box == cbSongPartsPerRow.get())
    {
        storeLayoutChoice (*box, "songPartsPerRow", 5, 3, 8);
    }
    else if (box == cbSongPartRows.get())
    {
        storeLayoutChoice (*box, "songPartRows", 1, 1, 3);
    }
    else if (box == cbMIDIOutDevice.get())
    {
        services.settings.setSongMidiOutDevice (box->getSelectedItemIndex() < 1 ? juce::String() : box->getText());
    }
    else if (box == cbMIDIOutChannel.get())
    {
        // The ids run from 1 to 16 and are the channel numbers themselves.
        settings().setValue ("songMidiOutCh", box->getSelectedId());
        services.settings.saveIfNeeded();
    }
}

void OptionsSetlist::storeToggle (const juce::String& key, const juce::Button& toggle)
{
    settings().setValue (key, toggle.getToggleState());
    services.settings.saveIfNeeded();
}

int OptionsSetlist::getSelectedMapping() const
{
    // With no row selected the list reports -1, which is raised to 0, so the first mapping is
    // used.
    return juce::jmax (0, lbSongPartsMidi->getSelectedRow()) + firstMapping;
}

void OptionsSetlist::buttonClicked (juce::Button* button)
{
    const auto mappingIndex = getSelectedMapping();

    if (button == tglInvertRows.get())
    {
        // The order matters: the setting is saved before the panels are told to rebuild.
        storeToggle ("songPartsInverted", *button);
        services.globals.getActionBroadcaster().sendActionMessage (MSG_REBUILD_SONG_PART_PANELS);
    }
    else if (button == tglSongPartSwitchingOnly.get())
    {
        storeToggle ("songPartSwitchingOnly", *button);
    }
    else if (button == tglPCMessagesAlwaysControlSetlist.get())
    {
        // The MIDI listener holds its own copy of this flag. Setting it here makes the change
        // count at once, while storeToggle keeps it for later.
        midiListener().getProgramChangeSettings().setlistAlwaysMidi = button->getToggleState();
        storeToggle ("setlistAlwaysMidi", *button);
    }
    else if (button == btnRootChordProFolder.get())
    {
        const auto folder = FileChoosers::chooseFolder ("Please select the root folder for your lyrics/chords files...",
                                                        juce::File (services.settings.getChordFolder()));

        if (folder != juce::File())
            chooseChordProFolder (folder);
    }
    else if (button == btnLearnMidi.get())
    {
        learnButtonClicked (mappingIndex);
    }
    else if (button == btnMidiMomentary.get())
    {
        if (auto* mapping = midiListener().getGlobalListener (mappingIndex))
        {
            // Flips the flag in the mapping first and then announces it; the message brings
            // actionListenerCallback to repaint and save the selected row. The button finally
            // takes its state from the mapping, not from the click.
            mapping->setMomentary (! mapping->isMomentary());
            services.globals.getActionBroadcaster().sendActionMessage (MSG_GLOBAL_MIDI_CALLBACK_CHANGED);
            btnMidiMomentary->setToggleState (mapping->isMomentary(), juce::dontSendNotification);
        }
    }
    else if (button == btnClear.get())
    {
        clearMapping (mappingIndex);
    }
    else if (button == btnClearAll.get())
    {
        // Asks first because the mappings are emptied in place and this page offers no way to
        // restore them.
        if (askOkCancel ("Are you sure you want to remove ALL MIDI assignments on this screen?", "Are you sure?",
                         "OK", "Cancel", false))
            clearAllAssignments();
    }
}

// Tests the folder before touching label or setting, so false means that nothing has changed. The
// path is shown and stored in its full form.
bool OptionsSetlist::chooseChordProFolder (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return false;

    lblChordProFolder->setText (folder.getFullPathName(), juce::dontSendNotification);
    settings().setValue ("chordFolder", folder.getFullPathName());
    services.settings.saveIfNeeded();
    return true;
}

void OptionsSetlist::clearAllAssignments()
{
    // Covers the block of numMappings consecutive indices that starts at firstMapping, so other
    // global mappings are left alone.
    for (int index = firstMapping; index < firstMapping + numMappings; ++index)
        clearMapping (index);

    // The change callback repaints just the selected row, so the whole list is repainted here.
    lbSongPartsMidi->repaint();
}

// Serves as both start and stop. A running learn is finished first; a new one begins only if the
// button is off, and the button then takes its state from the listener. The list box calls it
// directly to move learning to another row.
void OptionsSetlist::learnButtonClicked (int mappingIndex)
{
    auto& midi = midiListener();

    if (isShiftKeyDown())
        clearMapping (mappingIndex);

    // finishLearning returns false when the learned control clashes with another assignment, which
    // the user is then told. The check on isLearning keeps the warning away when nothing was
    // running.
    if (midi.isLearning() && ! midi.finishLearning())
        OptionsMIDIAssignmentList::showDuplicateAssignmentWarning();

    if (! btnLearnMidi->getToggleState())
        midi.startLearningGlobalMapping (mappingIndex);

    // Taken from the listener, so the button shows whether learning really is active, without
    // triggering another click callback.
    btnLearnMidi->setToggleState (midi.isLearning(), juce::dontSendNotification);
}

void OptionsSetlist::actionListenerCallback (const juce::String& message)
{
    // The broadcaster carries other messages too, among them the rebuild message this page sends
    // itself.
    if (message != MSG_GLOBAL_MIDI_CALLBACK_CHANGED)
        return;

    const auto row = lbSongPartsMidi->getSelectedRow();

    if (row < 0)
        return;

    lbSongPartsMidi->repaintRow (row);

    // A burst of changes ("Clear all") is saved once, after the last of them.
    rowToSave = row;
    // Repeated triggers before the message loop gets round to it result in a single
    // handleAsyncUpdate call.
    triggerAsyncUpdate();
}

void OptionsSetlist::handleAsyncUpdate()
{
    // The import count is tested again because an import can happen between the trigger and this
    // call. The list row is turned into a global mapping index by adding firstMapping.
    if (rowToSave >= 0 && services.settings.getSettingsImportCount() == importCountAtOpen)
        services.settings.saveGlobalMIDIMapping (services.globals, rowToSave + firstMapping);

    // Marks the save as done, so a further call without a new change writes nothing.
    rowToSave = -1;
}

// Splits at commas and semicolons, drops blank names and keeps the first of names that differ only
// in case. "Intro,Verse;;verse, ,Chorus" becomes "Intro,Verse,Chorus". Blank input gives an empty
// string.
juce::String OptionsSetlist::normaliseDefaultParts (const juce::String& text)
{
    juce::StringArray names;
    names.addTokens (text, ",;", {});
    names.removeEmptyStrings (true);
    names.removeDuplicates (true);

    // Removes the entry at index 24 until 24 names are left, which keeps the first ones in their
    // order.
    while (names.size() > maxDefaultParts)
        names.remove (maxDefaultParts);

    return names.joinIntoString (",");
}

//==============================================================================
OptionsSetlist::SongPartMidiListBox::SongPartMidiListBox (MIDIControlListener& listener)
    : juce::ListBox ("lbSongPartsMidi", nullptr),
      midiListener (listener)
{
    setModel (this);
    setOutlineThickness (1);
    // The page works with one selected row for learning, clearing and saving, so selecting several
    // would be ambiguous.
    setMultipleSelectionEnabled (false);
}

OptionsSetlist::SongPartMidiListBox::~SongPartMidiListBox()
{
    // The list is its own model and detaches itself before its parts are torn down.
    setModel (nullptr);
}

// Returns nullptr while the list is not inside the page, so callers have to test the result.
OptionsSetlist* OptionsSetlist::SongPartMidiListBox::getPage() const
{
    return findParentComponentOfClass<OptionsSetlist>();
}

int OptionsSetlist::SongPartMidiListBox::getNumRows()
{
    return rowCount;
}

juce::String OptionsSetlist::SongPartMidiListBox::getRowText (int row) const
{
    const auto* mapping = midiListener.getGlobalListener (row + firstMapping);

    if (mapping == nullptr)
        return {};

    auto assignment = mapping->getAssignmentText();

    // Without an assignment of their own, rows 0 to 3 show that the global Up/Down assignments
    // apply; the later rows show the general "not assigned" text.
    if (assignment.isEmpty())
        assignment = row < 4 ? "Using global Up/Down assignments" : OptionsMIDIAssignmentList::notAssignedText;

    return mapping->getControlName() + " --> " + assignment;
}

void OptionsSetlist::SongPartMidiListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // ListBox can request painting for rows beyond the last one, to fill its visible area.
    if (row >= rowCount)
        return;

    if (selected)
    {
        const auto highlight = getLookAndFeel().findColour (juce::TextEditor::highlightColourId);
        g.fillAll (highlight.withMultipliedAlpha (0.3f));
    }

    auto colour = findColour (juce::ListBox::textColourId);
    g.setColour (isEnabled() ? colour : colour.withMultipliedAlpha (0.2f));
    g.setFont ((float) height * 0.6f);
    g.drawText (getRowText (row), textInset, 0, width - 6, height, juce::Justification::centredLeft, true);
}

void OptionsSetlist::SongPartMidiListBox::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    clickRow (row);
}

void OptionsSetlist::SongPartMidiListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    doubleClickRow (row);
}

// Outside learning a click just selects. During learning it moves the learn to the clicked row,
// for which the page is needed.
void OptionsSetlist::SongPartMidiListBox::clickRow (int row)
{
    auto* page = getPage();

    if (page == nullptr || ! midiListener.isLearning())
    {
        selectRow (row);
        return;
    }

    // Learning follows the clicked row.
    page->learnButtonClicked (getSelectedRow() + firstMapping);
    // The call above met the button switched on, so it finished the old row's learn and started no
    // new one. Selection changes only now, as the old row was needed for that step.
    selectRow (row);
    // The button is off after the first call, so this one starts learning for the clicked row.
    page->learnButtonClicked (row + firstMapping);
}

// Starts learning for the row. While learning is already running it does nothing, because clickRow
// deals with clicks in that state.
void OptionsSetlist::SongPartMidiListBox::doubleClickRow (int row)
{
    if (auto* page = getPage(); page != nullptr && ! midiListener.isLearning())
    {
        selectRow (row);
        page->learnButtonClicked (getSelectedRow() + firstMapping);
    }
}

void OptionsSetlist::SongPartMidiListBox::selectedRowsChanged (int lastRowSelected)
{
    // Keeps the momentary button in step with the selected mapping. A notification here would run
    // buttonClicked, which would flip the mapping's flag merely because a row was selected.
    if (auto* page = getPage())
        if (const auto* mapping = midiListener.getGlobalListener (lastRowSelected + firstMapping))
            page->btnMidiMomentary->setToggleState (mapping->isMomentary(), juce::dontSendNotification);
}

} // namespace vux
