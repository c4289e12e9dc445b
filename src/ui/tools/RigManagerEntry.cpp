/*
 * Shows one rig item as a row with its name, its MIDI binding and a flashing light, and turns
 * clicks, menu choices and incoming MIDI into changes to that item or to the edited setup. After
 * such a change the owner rebuilds both lists, which deletes this row. Some menu actions do that
 * directly as their last step, but the MIDI path has to post it, because the panel is still
 * looping over its rows. Learning is kept in the row and not in the item, so it is not carried
 * over to the row that replaces it.
 */
#include "ui/tools/RigManagerEntry.h"

#include "app/Globals.h"
#include "app/UserDialogs.h"
#include "midi/RigManager.h"
#include "ui/common/ActivityIndicatorComponent.h"
#include "ui/tools/RigManagerComponent.h"
#include "ui/tools/ToolPictures.h"

namespace vux
{

namespace
{
// The input and output ids are bases to which the position in the device list is added: the third
// input gets 5002, the third output 10002. The ranges stay apart for up to 5000 inputs.
enum MenuIds
{
    addGlobalNameId = 1000,
    renameId = 1001,
    removeNameId = 1002,
    learnId = 1003,
    removeAssociationId = 1004,
    firstInputId = 5000,
    firstOutputId = 10000
};

// An empty device name counts as unbound, not as missing. A negative index means the device is not
// among the current MIDI inputs.
bool isMissing (Globals& globals, const juce::String& device)
{
    return device.isNotEmpty() && globals.getMidiInputIndex (device) < 0;
}
} // namespace

RigManagerEntry::RigManagerEntry (RigItem& itemToShow, RigManagerComponent& ownerComponent)
    : item (itemToShow),
      owner (ownerComponent),
      light (std::make_unique<ActivityIndicatorComponent> (juce::Colour (0xff228b22), juce::Colours::transparentBlack,
                                                           juce::Colours::transparentBlack))
{
    // The light covers the row and is added first, so the labels and the button lie above it.
    // Light and labels let clicks through, so that they reach mouseDown() of the row.
    light->setOpaque (false);
    light->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*light);

    lblName.setName ("new label");
    lblName.setFont (juce::Font (15.0f, juce::Font::plain));
    lblName.setJustificationType (juce::Justification::topLeft);
    lblName.setEditable (false, false, false);
    lblName.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (lblName);

    btnMenu.setName ("btnMenu");
    btnMenu.setTooltip ("Manage this entry");
    ToolPictures::setIcon (btnMenu, ToolPictures::Icon::menu);
    btnMenu.addListener (this);
    addAndMakeVisible (btnMenu);

    lblMIDIOut.setName ("lblMIDIOut");
    lblMIDIOut.setFont (juce::Font (14.0f, juce::Font::plain));
    lblMIDIOut.setJustificationType (juce::Justification::bottomRight);
    lblMIDIOut.setColour (juce::Label::textColourId, juce::Colour (0x80ffffff));
    lblMIDIOut.setEditable (false, false, false);
    lblMIDIOut.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (lblMIDIOut);

    setSize (400, 32);
    updateLabels();
}

RigManagerEntry::~RigManagerEntry()
{
    // Another row's rebuild can delete this one while its own update is still waiting.
    cancelPendingUpdate();
}

void RigManagerEntry::setLearning (bool shouldLearn)
{
    learning = shouldLearn;
    updateLabels();
}

// The order of the tests matters: an unassigned device does have a device name, so it must be
// picked out before the binding is looked at.
juce::Colour RigManagerEntry::getStateColour() const
{
    if (item.type == RigItem::unassignedDevice)
        return juce::Colours::transparentBlack;

    if (item.midiDevice.isEmpty())
        return juce::Colour (unboundColour);

    return juce::Colour (isMissing (owner.getGlobals(), item.midiDevice) ? missingColour : presentColour);
}

juce::String RigManagerEntry::getMainText() const   { return lblName.getText(); }
juce::String RigManagerEntry::getOutputText() const { return lblMIDIOut.getText(); }
bool RigManagerEntry::isLit() const                 { return light->isLit(); }

void RigManagerEntry::updateLabels()
{
    auto* rig = owner.getEditedSetup().getCurrentRig();
    const auto name = item.getAliasName();
    const auto& device = item.midiDevice;
    juce::String text, output;

    const auto outputFor = [&] { return rig != nullptr ? rig->getMidiOutputDeviceFor (device, {}, owner.getGlobals().getMidiOutputNames()) : juce::String(); };

    // Unassigned devices come first, so they keep this text whatever the learning state. For the
    // other kinds, learning hides the present binding.
    if (item.type == RigItem::unassignedDevice)
    {
        text = "(no name) --> " + device;
        output = outputFor();
    }
    else if (learning)
    {
        text = name + " --> Learning...click to cancel";
    }
    else if (item.type == RigItem::deviceBinding)
    {
        if (device.isNotEmpty())
        {
            text = name + " --> " + device;
            output = outputFor();
        }
        else
        {
            text = name + " --> not associated with a MIDI device)";
        }
    }
    else if (item.midiMessage.isNotEmpty())
    {
        // The stored message can contain the device's own name, which is swapped for its global
        // name. If it contains "Port A" and that device is named "Keyboard 1", the row shows
        // "Keyboard 1" in its place. Without a device or a name the message is shown unchanged.
        const auto alias = rig != nullptr ? rig->getDeviceAliasForMidiDevice (device) : juce::String();
        text = name + " --> " + (alias.isNotEmpty() && device.isNotEmpty() ? item.midiMessage.replace (device, alias) : item.midiMessage);
    }
    else
    {
        text = name + " --> not associated with a MIDI control)";
    }

    // This looks at the stored device alone, so the mark is also added while the row is learning.
    if (isMissing (owner.getGlobals(), device))
        text << " (MISSING)";

    // An output with the same name as the input tells the user nothing new, so just a differing
    // one is shown.
    if (output.isNotEmpty() && output != device)
        lblMIDIOut.setText ("out --> " + output, juce::dontSendNotification);
    else
    {
        lblMIDIOut.setText ({}, juce::dontSendNotification);
        lblName.setJustificationType (juce::Justification::centredLeft);
    }

    lblName.setText (text, juce::dontSendNotification);
    repaint();
}

//==============================================================================
bool RigManagerEntry::handleIncomingMidi (const juce::String& deviceName, const juce::String& key, int code)
{
    // A control row needs the whole message to match, while a device row reacts to anything from
    // its device.
    const auto matches = item.type == RigItem::controlBinding ? item.midiMessage == key : item.midiDevice == deviceName;

    if (! matches && ! learning)
        return false;

    // A learning row flashes for each message, even one it does not take, to show that MIDI is
    // coming in.
    light->flash (true);

    auto* rig = owner.getEditedSetup().getCurrentRig();

    // A message that already belongs to a control in this rig is not taken, and the row goes on
    // learning until a free one arrives or the user cancels.
    if (learning && rig != nullptr && rig->getControlAliasForMidiMessage (key).isEmpty())
    {
        learning = false;
        item.setMidiDevice (deviceName);

        if (item.type == RigItem::controlBinding)
        {
            item.midiMessage = key;
            item.midiData = code;
        }

        owner.getEditedSetup().setChanged (true);
        // The rebuild is posted because the panel calling this method is iterating over the rows
        // that updateContent() deletes.
        triggerAsyncUpdate();
    }

    return true;
}

void RigManagerEntry::handleAsyncUpdate()
{
    // This has to stay the last statement, since no member exists any more when the call returns.
    owner.updateContent();   // replaces this row
}

//==============================================================================
void RigManagerEntry::mouseDown (const juce::MouseEvent& event)
{
    // Each press on the row cancels learning first. In a double click the first press therefore
    // cancels and the second starts learning again.
    setLearning (false);

    if (event.mods.isPopupMenu())
        showMenu (nullptr);
    else if (event.getNumberOfClicks() == 2)
        setLearning (true);
}

void RigManagerEntry::buttonClicked (juce::Button* button)
{
    if (button == &btnMenu)
        showMenu (button);
}

void RigManagerEntry::showMenu (juce::Button* button)
{
    auto* rig = owner.getEditedSetup().getCurrentRig();
    // Renaming, removing the name and learning need an item with a global name, while adding one
    // is offered for unassigned devices. So exactly one of the first two entries fits a device
    // row.
    const auto hasUid = item.nameUid != 0;
    const auto hasDevice = item.midiDevice.isNotEmpty();
    auto& globals = owner.getGlobals();

    juce::PopupMenu menu;
    menu.addItem (addGlobalNameId, "Add global name for this item", item.type == RigItem::unassignedDevice);
    menu.addItem (renameId, "Rename", hasUid);
    menu.addItem (removeNameId, "Remove this global name", hasUid);
    menu.addSeparator();

    if (item.type == RigItem::deviceBinding)
    {
        juce::PopupMenu inputs;
        const auto names = globals.getMidiInputNames();

        // The device already in use is listed but disabled, so choosing it again is not possible.
        for (int i = 0; i < names.size(); ++i)
            inputs.addItem (firstInputId + i, names[i], names[i] != item.midiDevice);

        menu.addSubMenu ("Associate MIDI Device", inputs);
    }

    menu.addItem (learnId, "Learn midi", hasUid);
    menu.addItem (removeAssociationId, "Remove midi association", hasUid && hasDevice);

    // An output is set per input device, so the menu needs a bound device, and control rows do not
    // offer it.
    if (hasDevice && item.type != RigItem::controlBinding && rig != nullptr)
    {
        menu.addSeparator();
        juce::PopupMenu outputs;
        const auto names = globals.getMidiOutputNames();
        const auto current = rig->getMidiOutputDeviceFor (item.midiDevice, {}, names);

        for (int i = 0; i < names.size(); ++i)
            outputs.addItem (firstOutputId + i, names[i], names[i] != current);

        menu.addSubMenu ("Set MIDI Output Device", outputs);
    }

    auto options = juce::PopupMenu::Options();
    options = button != nullptr ? options.withTargetComponent (button) : options.withMousePosition();
    // The choice may delete this row, so nothing may follow. A dismissed menu gives 0, which
    // matches no branch.
    performMenuChoice (menu.showMenu (options));
}

void RigManagerEntry::performMenuChoice (int choice)
{
    auto& setup = owner.getEditedSetup();
    auto* rig = setup.getCurrentRig();

    if (choice == addGlobalNameId || choice == renameId)
    {
        setGlobalName();
    }
    else if (choice == removeNameId)
    {
        removeGlobalName();
    }
    else if (choice == learnId)
    {
        setLearning (true);
    }
    else if (choice == removeAssociationId)
    {
        // The stored message goes together with the device, or a control row would still match and
        // show it. The global name stays.
        item.setMidiDevice ({});
        item.midiMessage.clear();
        item.midiData = 0;
        setup.setChanged (true);
        owner.updateContent();   // replaces this row
    }
    else if (choice >= firstOutputId)
    {
        // The list is fetched again and may differ from the one the menu showed, hence the range
        // check. For id 10001 the index is 1.
        const auto outputs = owner.getGlobals().getMidiOutputNames();

        if (rig != nullptr && juce::isPositiveAndBelow (choice - firstOutputId, outputs.size()))
        {
            rig->setMidiOutputDeviceFor (item.midiDevice, outputs[choice - firstOutputId]);
            triggerAsyncUpdate();
        }
    }
    else if (choice >= firstInputId)
    {
        const auto inputs = owner.getGlobals().getMidiInputNames();

        if (juce::isPositiveAndBelow (choice - firstInputId, inputs.size()))
        {
            item.setMidiDevice (inputs[choice - firstInputId]);
            triggerAsyncUpdate();
        }
    }
}

void RigManagerEntry::setGlobalName()
{
    auto& setup = owner.getEditedSetup();
    juce::String text (item.type == RigItem::unassignedDevice ? juce::String() : item.getAliasName());

    if (! askForText ("Set global name", "Please enter a new name for this item", text, false))
        return;

    bool done = false;

    // An item with a name is renamed in the list for its kind. Without one it is an unassigned
    // device, as the menu offers naming to no other unnamed item, so a device name is created.
    if (item.nameUid != 0)
    {
        done = item.type == RigItem::deviceBinding ? setup.renameDeviceAlias (item.nameUid, text)
                                                   : setup.renameControlAlias (item.nameUid, text);
    }
    else if (const auto uid = setup.addDeviceAlias (text, true); uid != 0)
    {
        // The id links the item to its new name and has to be set before the item is handed to the
        // rig. If the name was refused, neither happens and the warning below appears.
        item.nameUid = uid;
        setup.setChanged (true);

        if (auto* rig = setup.getCurrentRig())
            rig->addDeviceItem (item);

        done = true;
    }

    if (! done)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Duplicate name",
                                                "'" + text + "' already exists as a name. Global names must be unique.", "OK");
        return;
    }

    owner.updateContent();   // replaces this row
}

void RigManagerEntry::removeGlobalName()
{
    if (! askOkCancel ("Are you sure you want to remove '" + item.getAliasName() + "' from your configuration?",
                       "Are you sure?", "OK", "Cancel", false))
        return;

    auto& setup = owner.getEditedSetup();

    // Device and control names are removed through separate calls, so the item's type decides
    // which one gets the id.
    if (item.type == RigItem::deviceBinding)
        setup.removeDeviceAlias (item.nameUid);
    else
        setup.removeControlAlias (item.nameUid);

    owner.updateContent();   // replaces this row
}

//==============================================================================
void RigManagerEntry::paint (juce::Graphics& g)
{
    g.fillAll (getStateColour());
    // A quarter-strength black darkens the state colour so that the text stands out. For an
    // unassigned device, whose colour is transparent, it is the whole background.
    g.fillAll (juce::Colour (0x40000000));
    g.setColour (juce::Colour (0xffa0a0a0));
    g.fillRect (0, getHeight() - 2, getWidth(), 2);
}

void RigManagerEntry::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The light stops 2 pixels above the bottom to leave the dividing rule from paint() uncovered.
    light->setBounds (0, 0, w, h - 2);
    lblName.setBounds (8, 2, w - 40, 24);
    btnMenu.setBounds (w - 24, 6, 18, 18);
    // This overlaps the name label, which ends at y 26. The two texts keep apart because the name
    // sits at the top left and the output at the bottom right.
    lblMIDIOut.setBounds (8, 15, w - 40, 16);
}

} // namespace vux
