/*
 * Builds and runs the window content for editing a set of rigs. Edits go into the RigManager it
 * was given, and updateContent() then throws away all rows and makes new ones from it, so a change
 * to the setup shows in the lists only after that rebuild. Apply and Save are the steps that hand
 * the edited setup to the globals. MIDI takes its own path: handleIncomingMidiMessage() queues a
 * description under the lock, handleAsyncUpdate() empties the queue, and showIncomingMidi() passes
 * each entry to both panels and then to a label that a timer blanks.
 */
#include "ui/tools/RigManagerComponent.h"

#include "app/Globals.h"
#include "app/MidiMessageText.h"
#include "app/UserDialogs.h"
#include "midi/RigManager.h"
#include "ui/tools/RigManagerEntry.h"
#include "ui/tools/ToolPictures.h"
#include "widgets/VuxRackLookAndFeel.h"

namespace vux
{

namespace
{
const juce::Colour sunkenOutline { 0xff484848 };
const juce::Colour sunkenFill { 0xff1c1c1c };
const juce::Colour ruleColour { 0xffa0a0a0 };

// Shown by lblInstructions over the empty controls list, while deviceHint goes to lblInstructions2
// over the devices list. updateContent() hides each label once its list has a row.
const char* const controlHint = "Click the (+) button above to add a new control \n(E.g. Knob 1, Knob 2, Slider 1 ...) .\n\n"
                                "Then learn a new midi assignment for it.";
const char* const deviceHint = "Click the (+) button above to add a new name (alias) \n(E.g. Keyboard 1, Pedal 2, Pads 1 ...) .\n\n"
                               "Right click on the name or use the (...) button\nto assign a  midi device for it";

void styleLabel (juce::Label& label, const juce::String& name, const juce::String& text, juce::Justification justification)
{
    label.setName (name);
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setJustificationType (justification);
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
}

// The grey outline is drawn 2 pixels lower first, and the fill then covers it except for the part
// below the box, which leaves a light lower rim. The black outline comes last because the fill
// would cover its inner half.
void drawSunkenBox (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    const auto area = bounds.toFloat();
    g.setColour (sunkenOutline);
    g.drawRoundedRectangle (area.translated (0.0f, 2.0f), 4.0f, 1.0f);
    g.setColour (sunkenFill);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (area, 4.0f, 1.0f);
}

// Returns at once without waiting for the user, so callers carry on while the box is still open.
void showWarning (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, "OK");
}

void showInformation (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, message, "OK");
}
} // namespace

//==============================================================================
RigManagerComponent::RigManagerLookAndFeel::RigManagerLookAndFeel()
{
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff1c1c1c));
    setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::buttonColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
}

juce::Font RigManagerComponent::RigManagerLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (24.0f, juce::Font::bold);
}

//==============================================================================
RigManagerComponent::EntryHolderPanel::EntryHolderPanel() = default;

RigManagerComponent::EntryHolderPanel::~EntryHolderPanel()
{
    deleteAllRows();
}

// The rows array owns the row, since being a child component alone would not delete it. The row
// has to become a child before release() empties the pointer.
void RigManagerComponent::EntryHolderPanel::addRow (std::unique_ptr<RigManagerEntry> row)
{
    addAndMakeVisible (*row);
    rows.add (row.release());
}

// Deleting a component also takes it out of its parent, so the rows need no separate removal. Code
// inside a row that leads here must not touch the row's members afterwards, and no loop over the
// rows may be in progress.
void RigManagerComponent::EntryHolderPanel::deleteAllRows()
{
    rows.clear();
}

// The message goes to each row instead of stopping at the first match, since several rows can use
// the same device. A row must not rebuild the list from within this loop, which is why one that
// has learned posts its update.
void RigManagerComponent::EntryHolderPanel::handleIncomingMIDI (const juce::String& deviceName, const juce::String& key, int code)
{
    auto* view = findParentComponentOfClass<juce::Viewport>();

    for (auto* row : rows)
    {
        // A row returns true when it flashed, by a match or because it is learning. The call comes
        // first in the condition, so without an enclosing viewport the rows still get the message
        // and just the scrolling is left out.
        if (! row->handleIncomingMidi (deviceName, key, code) || view == nullptr)
            continue;

        const auto visible = view->getViewArea();
        const auto top = row->getY(), bottom = row->getBottom();

        // Both edges are tested, so a row that is partly cut off scrolls as well. With the view
        // showing y 40 to 240, a row from 32 to 64 has its top outside, and the view moves to y
        // 32.
        if (! visible.contains (0, top) || ! visible.contains (0, bottom))
        {
            // The scroll runs later from the message loop, when the viewport may be gone, hence
            // the SafePointer. The top is captured as a number because the row may have been
            // replaced by then. If several rows ask, the last callback decides the position.
            juce::Component::SafePointer<juce::Viewport> safeView (view);
            juce::MessageManager::callAsync ([safeView, top]
            {
                if (safeView != nullptr)
                    safeView->setViewPosition (0, top);
            });
        }
    }
}

// Each row keeps its own height and starts where the one above it ends, so rows of 32 pixels lie
// at y 0, 32 and 64. One pixel stays free on each side.
void RigManagerComponent::EntryHolderPanel::resized()
{
    int y = 0;

    for (auto* row : rows)
    {
        row->setBounds (1, y, getWidth() - 2, row->getHeight());
        y += row->getHeight();
    }
}

//==============================================================================
RigManagerComponent::RigManagerComponent (RigManager& editedSetup, Globals& programGlobals)
    : setup (editedSetup),
      globals (programGlobals),
      banner (ToolPictures::createRigManagerBanner()),
      lookAndFeel (std::make_unique<RigManagerLookAndFeel>())
{
    if (auto* theme = Globals::getLookAndFeel())
        backgroundImage = theme->getPanelBackgroundImage();

    // Gives paint() the rectangle for the bottom box. It is added before the buttons so that they
    // lie above it.
    pnlBottom.setName ("pnlBottom");
    pnlBottom.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (pnlBottom);

    cbRigs.setName ("cbRigs");
    cbRigs.setTooltip ("Select your current rig configuration");
    cbRigs.setEditableText (false);
    cbRigs.setJustificationType (juce::Justification::centred);
    cbRigs.setTextWhenNothingSelected ({});
    cbRigs.setTextWhenNoChoicesAvailable ("(no choices)");
    // A placeholder: refillRigChooser() clears it when updateContent() runs at the end of this
    // constructor.
    cbRigs.addItem ("Default", 1);
    cbRigs.setLookAndFeel (lookAndFeel.get());
    cbRigs.addListener (this);
    addAndMakeVisible (cbRigs);

    styleLabel (lblDevicesTitle, "lblDevicesTitle", "MIDI Input Devices", juce::Justification::centred);
    addAndMakeVisible (lblDevicesTitle);
    styleLabel (lblControlsTitle, "new label", "MIDI Controls", juce::Justification::centred);
    addAndMakeVisible (lblControlsTitle);

    // Both panels must exist before setSize() below, because that leads to resized(), which
    // dereferences the two pointers.
    for (auto [view, name, panel] : { std::tuple { &viewDevices, "viewDevices", &devicesPanel },
                                      std::tuple { &viewControls, "viewControls", &controlsPanel } })
    {
        view->setName (name);
        view->setScrollBarsShown (true, false);
        auto content = std::make_unique<EntryHolderPanel>();
        *panel = content.get();
        // With the true flag the viewport deletes its content, so the panel pointers stay valid
        // for as long as the viewports keep these panels.
        view->setViewedComponent (content.release(), true);
        addAndMakeVisible (*view);
    }

    // buttonClicked() tells the buttons apart by address and not by name, so a button added here
    // also needs a branch there.
    const auto addIconButton = [this] (juce::ImageButton& button, const char* name, const char* tooltip, ToolPictures::Icon icon)
    {
        button.setName (name);
        button.setTooltip (tooltip);
        ToolPictures::setIcon (button, icon);
        button.addListener (this);
        addAndMakeVisible (button);
    };

    const auto addTextButton = [this] (juce::TextButton& button, const char* name, const char* text, const char* tooltip)
    {
        button.setName (name);
        button.setButtonText (text);
        button.setTooltip (tooltip);
        button.addListener (this);
        addAndMakeVisible (button);
    };

    addIconButton (btnAddRig, "btnAddRig", "Add a new Rig", ToolPictures::Icon::add);
    addIconButton (btnRemoveRig, "btnRemoveRig", "Remove this Rig", ToolPictures::Icon::remove);
    addIconButton (btnRenameRig, "btnRenameRig", "Rename this Rig", ToolPictures::Icon::rename);

    styleLabel (lblMIDIData, "lblMIDIData", {}, juce::Justification::centred);
    lblMIDIData.setColour (juce::Label::textColourId, juce::Colour (0xff228b22));
    addAndMakeVisible (lblMIDIData);

    addTextButton (btnApply, "btnApply", "Apply", "Apply all changes now.");
    addTextButton (btnClose, "btnClose", "Close", "Closes this window");
    addTextButton (btnSave, "btnSave", "Save", "Save changes and close this window");
    addIconButton (btnAddDeviceName, "btnAddDeviceName", "Add a new global device name", ToolPictures::Icon::add);
    addIconButton (addControlName, "addControlName", "Add a new global control name", ToolPictures::Icon::add);

    styleLabel (lblInstructions, "lblInstructions", controlHint, juce::Justification::centredTop);
    addAndMakeVisible (lblInstructions);
    styleLabel (lblInstructions2, "lblInstructions2", deviceHint, juce::Justification::centredTop);
    addAndMakeVisible (lblInstructions2);

    addTextButton (btnExport, "btnExport", "Export", "Export entire setup to a file");
    addTextButton (btnImport, "btnImport", "Import", "Import from a file");

    // The size comes first so that the viewports have their width when updateContent() fits the
    // panels and rows to it.
    setSize (600, 400);
    updateContent();
}

RigManagerComponent::~RigManagerComponent()
{
    // An update or timer callback still waiting must not reach a component that is being
    // destroyed.
    cancelPendingUpdate();
    stopTimer();
    // The chooser does not own its look and feel, so it lets go of it before the object is deleted
    // with the other members.
    cbRigs.setLookAndFeel (nullptr);
}

//==============================================================================
void RigManagerComponent::updateContent()
{
    // Rebuilding can shrink the panel for a moment, which makes the viewport pull its position
    // back, so the position is kept here and restored once all rows are in. With 2 unassigned
    // devices and 10 named ones, the first addEntries() makes the panel 64 pixels high and the
    // second 384.
    const auto devicesPosition = viewDevices.getViewPosition();
    devicesPanel->deleteAllRows();
    refillRigChooser();

    // The device rows were built from these items, so the rows had to be deleted before the items
    // can go.
    unassignedDevices.clear();
    auto* rig = setup.getCurrentRig();

    // Without a current rig no rows are added to either list, and both hints appear.
    if (rig != nullptr)
        rig->getUnassignedMidiInputDevices (unassignedDevices, globals.getMidiInputNames());

    addEntries (*devicesPanel, unassignedDevices);

    if (rig != nullptr)
        addEntries (*devicesPanel, rig->devices);

    lblInstructions2.setVisible (devicesPanel->getNumRows() == 0);
    viewDevices.setViewPosition (devicesPosition);

    const auto controlsPosition = viewControls.getViewPosition();
    controlsPanel->deleteAllRows();

    if (rig != nullptr)
        addEntries (*controlsPanel, rig->controls);

    lblInstructions.setVisible (controlsPanel->getNumRows() == 0);
    viewControls.setViewPosition (controlsPosition);
}

// Clearing and selecting send no notification, because comboBoxChanged() would call
// updateContent() and so come back here.
void RigManagerComponent::refillRigChooser()
{
    cbRigs.clear (juce::dontSendNotification);

    // A JUCE combo box reserves id 0 for no selection, so rig 0 gets id 1. The callers use item
    // indexes, which equal the rig indexes because the items are added in order.
    for (int i = 0; i < setup.rigs.size(); ++i)
        cbRigs.addItem (setup.rigs[i]->name, i + 1);

    cbRigs.setSelectedItemIndex (setup.currentRig, juce::dontSendNotification);
}

// Appends to the rows already in the panel. That lets updateContent() call it twice for the
// devices list, with the unassigned inputs above the named ones.
void RigManagerComponent::addEntries (EntryHolderPanel& panel, const juce::OwnedArray<RigItem>& items)
{
    for (auto* item : items)
    {
        auto row = std::make_unique<RigManagerEntry> (*item, *this);
        row->setSize (400, 32);
        panel.addRow (std::move (row));
    }

    // This relies on all rows being as high as the first: five rows of 32 pixels give 160, and an
    // empty panel gives 0.
    const auto rowHeight = panel.getNumRows() > 0 ? panel.getRow (0)->getHeight() : 0;
    const auto* parent = panel.getParentComponent();
    panel.setSize (parent != nullptr ? parent->getWidth() : panel.getWidth(), rowHeight * panel.getNumRows());
    // setSize() calls resized() just when the size changes. After a rebuild with the same number
    // of rows it does not, and the new rows would all stay at the top left without this call.
    panel.resized();
}

//==============================================================================
void RigManagerComponent::midiMessageArrived (const juce::String& deviceName, const juce::MidiMessage& message)
{
    handleIncomingMidiMessage (deviceName, message);
}

void RigManagerComponent::handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message)
{
    // The texts are made before the lock is taken, to hold it as briefly as possible. Control rows
    // compare the key with the message they have stored, while the longer text is for the display
    // label.
    IncomingMidi incoming { deviceName, describeMidiMessage (deviceName, message),
                            deviceName + " --> " + midiMessageToText (message), getMidiMessageCode (message) };

    {
        // The rows belong to the message thread: they are rebuilt there by every refresh.
        const juce::ScopedLock sl (lock);

        // With 512 messages waiting, the new one is counted and dropped and the older ones are
        // kept. No update is requested here, since each message in the list comes with its own
        // request.
        if (pendingMidi.size() >= maxPendingMidi)
        {
            ++droppedMessages;
            return;
        }

        pendingMidi.push_back (std::move (incoming));
    }

    // Requests made before the update runs merge into one, so a burst of messages costs a single
    // handleAsyncUpdate() call that takes them all.
    triggerAsyncUpdate();
}

void RigManagerComponent::showIncomingMidi (const juce::String& deviceName, const juce::String& key, int code, const juce::String& text)
{
    devicesPanel->handleIncomingMIDI (deviceName, key, code);
    controlsPanel->handleIncomingMIDI (deviceName, key, code);

    // The countdown starts afresh with each message. After messages at 0 and 1500 ms the text is
    // blanked at about 3500 ms, not at 2000.
    stopTimer();
    lblMIDIData.setText (text, juce::dontSendNotification);
    startTimer (displayTime);
}

void RigManagerComponent::handleAsyncUpdate()
{
    std::vector<IncomingMidi> arrived;

    {
        const juce::ScopedLock sl (lock);
        // Swapping keeps the lock short, so the MIDI thread can file new messages while the rows
        // work through this batch in order of arrival.
        arrived.swap (pendingMidi);
        // The swap left the list without storage. Reserving what the batch had spares the MIDI
        // thread from growing it again step by step.
        pendingMidi.reserve (arrived.capacity());
    }

    for (const auto& incoming : arrived)
        showIncomingMidi (incoming.device, incoming.key, incoming.code, incoming.text);
}

void RigManagerComponent::timerCallback()
{
    // JUCE timers repeat until stopped, and the text needs blanking just once.
    stopTimer();
    lblMIDIData.setText ({}, juce::dontSendNotification);
}

//==============================================================================
void RigManagerComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &cbRigs)
        return;

    // The index is -1 when nothing is selected, and the current rig then stays as it was.
    // Switching rigs counts as a change to the setup, so Close will ask about it unless it is
    // applied first.
    if (const auto index = cbRigs.getSelectedItemIndex(); juce::isPositiveAndBelow (index, setup.rigs.size()))
    {
        setup.currentRig = index;
        setup.setChanged (true);
    }

    updateContent();
}

void RigManagerComponent::buttonClicked (juce::Button* button)
{
    if (button == &btnAddRig)
    {
        juce::PopupMenu menu;
        menu.addItem (1000, "Add new Rig");
        menu.addItem (1001, "Duplicate current Rig");
        // showMenu() waits for the choice and returns 0 when the menu is dismissed, in which case
        // no rig is added.
        const auto choice = menu.showMenu (juce::PopupMenu::Options().withTargetComponent (button));

        if (choice == 1000 || choice == 1001)
            addNewRig (choice == 1001);
    }
    else if (button == &btnRemoveRig)
    {
        removeRig();
    }
    else if (button == &btnRenameRig)
    {
        renameRig();
    }
    else if (button == &btnApply)
    {
        globals.applyRigSetup (setup);
        // Clearing the flag after applying keeps a later Close from asking about changes that have
        // already been handed over.
        setup.setChanged (false);
    }
    else if (button == &btnClose)
    {
        closeWithPrompt (setup.isChanged());
    }
    else if (button == &btnSave)
    {
        globals.applyRigSetup (setup);

        // The callback is copied first because the member it comes from is destroyed while it
        // runs. No member may be used after close().
        if (auto close = onCloseRequested)   // deletes this component
            close();
    }
    else if (button == &btnAddDeviceName || button == &addControlName)
    {
        addGlobalName (button == &btnAddDeviceName);
    }
    else if (button == &btnImport)
    {
        importSetup();
    }
    else if (button == &btnExport)
    {
        setup.saveAsInteractive (true);
    }
}

void RigManagerComponent::addNewRig (bool duplicate)
{
    juce::String name ("<new Rig>");

    if (! askForText ("Rig name", "Please enter a name for a new Rig", name, false))
        return;

    // The name variable carries the suggested text in and the user's answer out. A false result is
    // reported as a name already in use.
    if (setup.addRig (name, duplicate ? setup.getCurrentRig() : nullptr))
        updateContent();
    else
        showWarning ("Rig with a name", "'" + name + "' already exists. Rig names must be unique.");
}

void RigManagerComponent::removeRig()
{
    if (setup.rigs.size() < 2)
    {
        showInformation ("Remove Rig", "Vuxstage requires at least one Rig to be present in the system. You cannot remove this last Rig."
                                       "\n\nYou can create a new, empty Rig and then delete this one.");
        return;
    }

    if (! askOkCancel ("Are you sure you want to remove this Rig?\n\nAll MIDI associations with global names within this Rig will be removed.",
                       "Are you sure?", "OK", "Cancel", false))
        return;

    // The chooser's index is also the current rig's, since refillRigChooser() selects that one and
    // comboBoxChanged() stores each choice. The rows show the removed rig until the rebuild, so it
    // follows directly.
    if (setup.removeRig (cbRigs.getSelectedItemIndex()))
        updateContent();
    else
        showInformation ("Remove Rig", "Could not remove this Rig.");
}

void RigManagerComponent::renameRig()
{
    auto* rig = setup.getCurrentRig();
    juce::String name (rig != nullptr ? rig->name : juce::String());

    if (! askForText ("Rename this Rig", "Please enter a new name for this Rig.", name, false))
        return;

    if (setup.renameRig (cbRigs.getSelectedItemIndex(), name))
        updateContent();
    else
        showWarning ("Duplicate name", "You already have a Rig named " + name + "\n\n Rig names must be unique.");
}

void RigManagerComponent::addGlobalName (bool isDevice)
{
    juce::String name (isDevice ? "<New device>" : "<New control>");

    if (askForText ("Add global name", isDevice ? "Please enter a new device name" : "Please enter a new control name", name, false))
    {
        // Both calls return the id of the new name, or 0 if it was refused. The rows likewise
        // treat a nameUid of 0 as having no global name.
        const auto uid = isDevice ? setup.addDeviceAlias (name, false) : setup.addControlAlias (name, false);

        if (uid == 0)
        {
            showWarning ("Duplicate name", "'" + name + "' already exists as a name. Global names must be unique.");
            return;
        }
    }

    updateContent();
}

void RigManagerComponent::importSetup()
{
    if (! askOkCancel ("Are you sure you want to replace your rig manager setup by loading a new one from a file?\n"
                       "NOTE: Your changes will not be permanent unless your click 'Apply' or 'Save' afterwards.",
                       "Are you sure?", "OK", "Cancel", false))
        return;

    // The file is loaded into the edited setup, and the globals get it later through
    // applyRigSetup(). The rebuild runs whatever came of the load, so the rows match the setup
    // either way.
    setup.loadFromUserSpecifiedFile (true);
    updateContent();
}

// The caller decides whether there is anything to ask about: with changed false the window closes
// without a question.
void RigManagerComponent::closeWithPrompt (bool changed)
{
    if (changed && ! askOkCancel ("You made changes to your Rig setup.\n\nAre you sure you want to close without saving changes?",
                                  "Are you sure?", "OK", "Cancel", false))
        return;

    if (auto close = onCloseRequested)   // deletes this component
        close();
}

//==============================================================================
void RigManagerComponent::paint (juce::Graphics& g)
{
    ToolPictures::fillBackground (g, backgroundImage);

    // Children are painted after their parent, so the label's text and the buttons appear on top
    // of these boxes.
    drawSunkenBox (g, lblMIDIData.getBounds());
    drawSunkenBox (g, pnlBottom.getBounds());

    const auto w = getWidth(), h = getHeight();
    g.setColour (ruleColour);
    g.fillRect (0, 108, w, 2);
    // The divider runs from the upper rule to the bottom box: at a height of 400 it is 246 pixels
    // long, from y 108 to 354, where pnlBottom starts. These offsets have to change together with
    // those in resized().
    g.fillRect (w / 2 - 1, 108, 2, h - 154);

    // drawImage() uses the context's current opacity, so it is set here and not left to the last
    // colour.
    g.setOpacity (1.0f);
    g.drawImage (banner, 12, 4, 150, 39, 0, 0, banner.getWidth(), banner.getHeight());
}

void RigManagerComponent::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto half = juce::roundToInt (w * 0.5005);

    // The box is 2 pixels higher than the space left, which puts its lower edge outside the
    // component.
    pnlBottom.setBounds (0, h - 46, w, 48);
    // At a width of 600 the chooser runs from x 168 to 471 and the rename button starts at 479,
    // which leaves 8 pixels between them.
    cbRigs.setBounds (168, 8, w - 297, 32);
    btnRenameRig.setBounds (w - 121, 8, 32, 32);
    btnAddRig.setBounds (w - 81, 8, 32, 32);
    btnRemoveRig.setBounds (w - 49, 8, 32, 32);
    lblMIDIData.setBounds (16, 48, w - 33, 24);
    lblDevicesTitle.setBounds (half / 2 - 74, 80, 150, 24);
    btnAddDeviceName.setBounds (half / 2 + 79, 80, 24, 24);
    lblControlsTitle.setBounds (w / 2 + half / 2 - 75, 80, 150, 24);
    addControlName.setBounds (w / 2 + half / 2 + 80, 80, 24, 24);
    viewDevices.setBounds (0, 112, half, h - 158);
    viewControls.setBounds (w / 2, 112, half, h - 158);
    lblInstructions2.setBounds (24, 136, half - 53, 152);
    lblInstructions.setBounds (w / 2 + 28, 136, half - 53, 152);
    btnExport.setBounds (24, h - 36, 64, 24);
    btnImport.setBounds (96, h - 36, 64, 24);
    btnApply.setBounds (w - 251, h - 36, 64, 24);
    btnClose.setBounds (w - 161, h - 36, 64, 24);
    btnSave.setBounds (w - 89, h - 36, 64, 24);

    // The widths follow the viewports, while the heights stay as addEntries() worked them out from
    // the rows.
    for (auto [view, panel] : { std::pair { &viewDevices, devicesPanel }, std::pair { &viewControls, controlsPanel } })
    {
        panel->setSize (view->getMaximumVisibleWidth(), panel->getHeight());
        panel->resized();
    }
}

} // namespace vux
