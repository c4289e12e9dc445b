/*
 * Draws and lays out what sits inside a plug-in window, a header strip above the hosted editor,
 * and turns header clicks into actions on the block's processor. setContent() supplies the editor
 * and the node; before that, or with a null node, getProcessor() gives null and the actions that
 * need a processor do nothing to it. Size flows from the editor outwards: its bounds set this
 * component's size, and the width then decides the header layout. Bypass runs both ways, from the
 * button to the rackspace and from the processor's suspended state back to the button.
 */
#include "ui/plugin/PluginWindowComponent.h"

#include "app/FileChoosers.h"
#include "app/ModifierKeyState.h"
#include "app/NotificationNames.h"
#include "app/PluginPresetsFolder.h"
#include "app/StretchedImage.h"
#include "document/RackSpace.h"
#include "plugins/PluginPresetFile.h"
#include "plugins/PluginPrograms.h"
#include "ui/plugin/PluginWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux
{

namespace
{
const juce::Colour hoverOverlay (0x36235b99);

/** A round grey button face; with dots, the presets button's three in a row. */
juce::Image makeRoundButtonImage (bool withDots)
{
    // Cleared to transparent, so the window texture shows through outside the circle.
    juce::Image image (juce::Image::ARGB, 32, 32, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffa0a0a0), 16.0f, 2.0f, juce::Colour (0xff505050), 16.0f, 30.0f, false));
    g.fillEllipse (1.0f, 1.0f, 30.0f, 30.0f);
    g.setColour (juce::Colour (0xff2a2a2a));
    g.drawEllipse (1.0f, 1.0f, 30.0f, 30.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.9f));

    if (withDots)
    {
        // Left edges fall at 8, 14.5 and 21, each dot being 4 wide.
        for (int i = 0; i < 3; ++i)
            g.fillEllipse (8.0f + (float) i * 6.5f, 14.0f, 4.0f, 4.0f);
    }
    else
    {
        // Five pips of a die.
        const juce::Point<float> pips[] = { { 10.0f, 10.0f }, { 19.0f, 10.0f }, { 14.5f, 14.5f }, { 10.0f, 19.0f }, { 19.0f, 19.0f } };

        for (const auto& pip : pips)
            g.fillEllipse (pip.x, pip.y, 3.5f, 3.5f);
    }

    return image;
}

/** The dark panel with curved corners drawn behind the top strip. */
juce::Image makeHeaderImage()
{
    juce::Image image (juce::Image::ARGB, 150, 60, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3a3a), 0.0f, 0.0f, juce::Colour (0xff1c1c1c), 0.0f, 60.0f, false));
    g.fillRoundedRectangle (0.5f, 0.5f, 149.0f, 59.0f, 12.0f);
    g.setColour (juce::Colour (0xff606060));
    g.drawRoundedRectangle (0.5f, 0.5f, 149.0f, 59.0f, 12.0f, 1.0f);
    return image;
}

/** A fine-grained dark texture, tiled over the whole window. */
juce::Image makeTextureImage()
{
    juce::Image image (juce::Image::RGB, 64, 64, false);
    // The fixed seed gives the same grain each time the image is made.
    juce::Random random (0x5eed);

    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // nextInt (10) yields 0 to 9, so the greys run from 46 to 55. Every pixel is written
            // here, which is why the image need not be cleared first.
            const auto level = (juce::uint8) (46 + random.nextInt (10));
            image.setPixelAt (x, y, juce::Colour (level, level, level));
        }

    return image;
}

// One image serves the normal, over and down states, and only the overlay colour tells them apart.
// The flags keep the button's own size and scale the image to it, so the 32-pixel face fits both
// the 24 and the 18-pixel layouts.
void setButtonImages (juce::ImageButton& button, const juce::Image& image, juce::Colour normalOverlay, juce::Colour overOverlay)
{
    button.setImages (false, true, true, image, 1.0f, normalOverlay, image, 1.0f, overOverlay, image, 1.0f, juce::Colours::transparentBlack);
}
} // namespace

PluginWindowComponent::PluginWindowComponent (RackSpace* windowRackSpace, juce::ActionBroadcaster& announcementsToFollow)
    : rackspace (windowRackSpace),
      announcements (announcementsToFollow),
      textureImage (makeTextureImage()),
      headerImage (makeHeaderImage())
{
    // This already runs resized(), which without an editor stops after the plain layout.
    setSize (600, 400);

    btnBypass.setButtonText ("Bypass");
    btnBypass.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff4444));
    btnBypass.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    btnBypass.addListener (this);

    laPluginName.setFont (juce::Font (12.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    laPluginName.setJustificationType (juce::Justification::centred);
    laPluginName.setEditable (false, false, false);

    btnPresets.setTooltip ("Load/ Save plugin presets");
    setButtonImages (btnPresets, makeRoundButtonImage (true), juce::Colours::transparentBlack, hoverOverlay);
    btnPresets.addListener (this);

    btnRandom.setTooltip ("Random Sound/FX Generator.\nClick to generate new parameter values.");
    setButtonImages (btnRandom, makeRoundButtonImage (false), juce::Colours::transparentBlack, hoverOverlay);
    // The click fires on the press, so buttonClicked() runs while the mouse button is still held
    // and can ask whether it is the right one.
    btnRandom.setTriggeredOnMouseDown (true);
    btnRandom.addListener (this);

    // The casts give the list a single pointer type, which its deduction needs. The panel is added
    // first so that it lies behind the controls.
    for (auto* child : { &pnlTop, (juce::Component*) &btnBypass, (juce::Component*) &laPluginName, (juce::Component*) &btnPresets })
        addAndMakeVisible (child);

    // Added hidden; the menu's enableRandomItem makes it visible.
    addChildComponent (btnRandom);
    // resized() places this button only when there is an editor, so its position without one is
    // set here.
    btnPresets.setBounds (392, 16, 24, 24);

    announcements.addActionListener (this);
}

PluginWindowComponent::~PluginWindowComponent()
{
    // The broadcaster is held by reference and must outlive this component.
    announcements.removeActionListener (this);
    // The editor goes first: it tells its processor that it is gone.
    content.reset();
}

// Owns the editor from here on and deletes the previous one. The node is only pointed to, so it
// has to stay alive while this component can still use it.
void PluginWindowComponent::setContent (std::unique_ptr<juce::Component> editor, AudioProcessorGraph::Node* blockNode)
{
    content = std::move (editor);
    node = blockNode;

    if (auto* processor = getProcessor())
        btnBypass.setToggleState (processor->isSuspended(), juce::dontSendNotification);

    if (content != nullptr)
    {
        addAndMakeVisible (*content);
        content->setTopLeftPosition (0, topHeight);
        // Called directly because an editor already at (0, topHeight) would not report a move. A
        // 500 x 300 editor makes this component 500 x 348.
        childBoundsChanged (content.get());
    }

    // An unchanged size triggers no resized(): a 600 x 352 editor gives 600 x 400, the
    // constructor's size, yet the header must still switch to the layout for a window with an
    // editor.
    resized();
}

void PluginWindowComponent::setLabelText (const juce::String& text)
{
    laPluginName.setText (text, juce::dontSendNotification);
}

juce::String PluginWindowComponent::getLabelText() const
{
    return laPluginName.getText();
}

juce::AudioProcessor* PluginWindowComponent::getProcessor() const
{
    return node != nullptr ? node->getProcessor() : nullptr;
}

//==============================================================================
void PluginWindowComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setTiledImageFill (textureImage, 0, 0, 1.0f);
    g.fillRect (getLocalBounds());

    // The panel paints nothing itself; its bounds just say where the header image goes. At a width
    // of 600 the strip is 590 x 38, starting at (5, 5).
    const auto strip = pnlTop.getBounds().reduced (5);
    drawStretchedImage (g, headerImage, strip.getX(), strip.getY(), strip.getWidth(), strip.getHeight(), 15.0, 15.0);
}

void PluginWindowComponent::resized()
{
    const auto w = getWidth();
    pnlTop.setBounds (0, 0, w, topHeight);
    btnBypass.setBounds (w / 2 - 40, 22, 80, 18);
    laPluginName.setBounds (w / 2 - (w - 133) / 2 - 36, 6, w - 133, 18);
    btnRandom.setBounds (360, 16, 24, 24);

    if (content == nullptr)
        return;

    int size = 0;

    // A width of 300 is still narrow, 301 is not. At 300 the bypass button starts at 119, the
    // presets button at 101 and the random button at 83, packed without gaps.
    if (w < 301)
    {
        btnBypass.setBounds (w / 2 - 31, 22, 80, 18);
        btnPresets.setBounds (btnBypass.getX() - 18, btnBypass.getY(), 18, 18);
        laPluginName.setBounds (10, 6, w - 10, 18);
        laPluginName.setJustificationType (juce::Justification::centred);
        size = 18;
    }
    else
    {
        btnBypass.setBounds (w - 96, 12, 80, 24);
        btnPresets.setBounds (btnBypass.getX() - 4 - btnPresets.getWidth(), btnBypass.getY(), 24, 24);
        laPluginName.setBounds (10, 12, btnPresets.getX() - 12, 24);
        laPluginName.setJustificationType (juce::Justification::centredLeft);
        size = 24;
    }

    btnRandom.setBounds (btnPresets.getX() - size, btnPresets.getY(), size, size);
}

// Keeps the editor under the strip and fits this component around it. Moving the editor here can
// call this method again, but the second pass finds it in place and ends there; resized() leaves
// the editor's bounds alone, so setSize() starts no loop.
void PluginWindowComponent::childBoundsChanged (juce::Component* child)
{
    if (child != nullptr && child == content.get())
    {
        content->setTopLeftPosition (0, topHeight);
        setSize (content->getWidth(), topHeight + content->getHeight());
    }
}

void PluginWindowComponent::actionListenerCallback (const juce::String& message)
{
    // The message does not say which block changed, so the state is read again from this window's
    // own processor. Sending no notification matters, as a notified change would count as a click
    // and toggle the bypass again.
    if (message == MSG_PLUGIN_BYPASS_CHANGED)
        if (auto* processor = getProcessor())
            btnBypass.setToggleState (processor->isSuspended(), juce::dontSendNotification);
}

//==============================================================================
void PluginWindowComponent::buttonClicked (juce::Button* button)
{
    if (button == &btnBypass)
    {
        toggleBypass();
    }
    else if (button == &btnRandom)
    {
        // The generator belongs to the enclosing window; outside a PluginWindow the click only
        // repaints the button.
        if (auto* window = findParentComponentOfClass<PluginWindow>())
            window->randomButtonPressed (getRecordedModifierKeys().isRightButtonDown());

        btnRandom.repaint();
    }
    else if (button == &btnPresets && getProcessor() != nullptr)
    {
        // show() blocks until the menu closes, so the handler fetches the processor afresh instead
        // of relying on the check above.
        handlePresetsMenuResult (createPresetsMenu().show());
    }
}

void PluginWindowComponent::toggleBypass()
{
    // A click does not flip this button by itself, so the wanted state is the opposite of the one
    // shown.
    const auto bypass = ! btnBypass.getToggleState();

    if (getProcessor() != nullptr && rackspace != nullptr)
        rackspace->setNodeBypassed (node->nodeId, bypass);

    btnBypass.setToggleState (bypass, juce::dontSendNotification);
}

juce::PopupMenu PluginWindowComponent::createPresetsMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Plugin Presets");
    menu.addSeparator();
    menu.addItem (loadItem, "Load...");
    menu.addItem (saveItem, "Save...");
    menu.addSeparator();
    menu.addItem (importItem, "Import FXP/FXB File...");
    menu.addItem (enableRandomItem, "Enable Random Parameter Generator");
    menu.addSeparator();
    menu.addSectionHeader ("Built-In Presets");

    if (auto* processor = getProcessor())
    {
        const auto current = PluginPrograms::getCurrentProgram (*processor);

        // Ids start at 1 because 0 is what a dismissed menu returns: program 0 gets id 1. The
        // fixed items start at 10000000, far above the program ids.
        for (int i = 0; i < PluginPrograms::getNumPrograms (*processor); ++i)
            menu.addItem (i + 1, PluginPrograms::getDisplayName (PluginPrograms::getProgramName (*processor, i)), true, i == current);
    }

    menu.addSeparator();
    menu.addItem (cancelItem, "Cancel");
    return menu;
}

void PluginWindowComponent::handlePresetsMenuResult (int result)
{
    auto* processor = getProcessor();

    if (processor == nullptr || result == 0 || result == cancelItem)
        return;

    // Null for a processor that is not a hosted plug-in instance; such a block uses the "Internal"
    // format for its preset extension.
    const auto* instance = dynamic_cast<juce::AudioPluginInstance*> (processor);
    const auto format = instance != nullptr ? instance->getPluginDescription().pluginFormatName : juce::String ("Internal");
    const juce::File folder (getPluginPresetsFolder (instance));
    const auto pattern = "*." + PluginPresetFile::getExtensionFor (format);

    switch (result)
    {
        case saveItem:
            // An empty File means the chooser was cancelled, here and in the two cases below.
            if (const auto file = askForFile ("Save plugin preset", getProposedPresetFile(), pattern, true); file != juce::File())
                savePreset (file);
            break;

        case loadItem:
            if (const auto file = askForFile ("Load plugin preset", folder, pattern, false); file != juce::File())
                loadPreset (file);
            break;

        case importItem:
            if (const auto file = askForFile ("Import FXP/FXB file", folder, "*.fxp;*.fxb", false); file != juce::File())
                importVstProgramFile (file);
            break;

        case enableRandomItem:
            btnRandom.setVisible (true);
            break;

        default:
            // Undoes the menu's offset: result 3 selects program index 2.
            PluginPrograms::setCurrentProgram (*processor, result - 1);
            break;
    }
}

// Follows the same folder and format rules as handlePresetsMenuResult(), so the proposed name
// agrees with the chooser's pattern.
juce::File PluginWindowComponent::getProposedPresetFile() const
{
    const auto* instance = dynamic_cast<const juce::AudioPluginInstance*> (getProcessor());
    const auto format = instance != nullptr ? instance->getPluginDescription().pluginFormatName : juce::String ("Internal");
    return juce::File (getPluginPresetsFolder (instance)).getChildFile (PluginPresetFile::getDefaultFileNameFor (format));
}

bool PluginWindowComponent::savePreset (const juce::File& file)
{
    auto* processor = getProcessor();

    // No processor means a plain false; the error box is kept for a failed write.
    if (processor == nullptr)
        return false;

    juce::MemoryBlock state;
    processor->getStateInformation (state);

    if (PluginPresetFile::write (file, state))
        return true;

    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, "Error",
                                       "The preset could not be saved to \"" + file.getFullPathName() + "\".");
    return false;
}

bool PluginWindowComponent::loadPreset (const juce::File& file)
{
    auto* processor = getProcessor();
    const auto state = processor != nullptr ? PluginPresetFile::readStateFromFile (file) : std::nullopt;

    // Covers both a missing processor and an unreadable file, so past this point the processor is
    // not null.
    if (! state.has_value())
        return false;

    try
    {
        processor->setStateInformation (state->getData(), (int) state->getSize());
    }
    catch (...)
    {
        // A plug-in that throws while taking a state keeps what it made of it.
    }

    // True means the state was read and handed over, even if the plug-in threw.
    return true;
}

bool PluginWindowComponent::importVstProgramFile (const juce::File& file)
{
    auto* instance = dynamic_cast<juce::AudioPluginInstance*> (getProcessor());

    // The match is exact, so "VST3" is turned away too, before the file is read.
    if (instance == nullptr || instance->getPluginDescription().pluginFormatName != "VST")
        return false;

    const auto data = PluginPresetFile::readVstProgramFile (file);

    // The data is checked against the current program before the plug-in's loader sees any of it.
    if (! data.has_value() || ! PluginPresetFile::isSafeVstProgramData (*data, instance->getCurrentProgram()))
        return false;

    return juce::VSTPluginFormat::loadFromFXBFile (instance, data->getData(), data->getSize());
}

juce::File PluginWindowComponent::askForFile (const juce::String& title, const juce::File& start, const juce::String& patterns, bool save) const
{
    if (chooseFile)
        return chooseFile (title, start, patterns, save);

    return save ? FileChoosers::chooseFileToSave (title, start, patterns)
                : FileChoosers::chooseFileToOpen (title, start, patterns);
}

void PluginWindowComponent::setRandomButtonLook (int mode)
{
    // The overlays are kept apart from the image, so taking it back from the button does not build
    // up tints over repeated mode changes.
    const auto image = btnRandom.getNormalImage();

    if (mode == 1)
    {
        setButtonImages (btnRandom, image, juce::Colour (0x3000ff00), juce::Colour (0x6000ff00));
        btnRandom.setTooltip ("Modify a parameter to add to the list.");
    }
    else if (mode == 2)
    {
        setButtonImages (btnRandom, image, juce::Colour (0x30ff0000), juce::Colour (0x60ff0000));
        btnRandom.setTooltip ("Modify a parameter to remove from the list");
    }
    else
    {
        // Any mode other than 1 or 2 restores the look and tooltip set in the constructor.
        setButtonImages (btnRandom, image, juce::Colours::transparentBlack, hoverOverlay);
        btnRandom.setTooltip ("Random Sound/FX Generator.\nClick to generate new parameter values.");
    }

    btnRandom.repaint();
}

} // namespace vux
