/*
 * Edits one variation's name and explicit program change. The constructor fills the controls from
 * the show; Apply reads them back, refuses or questions a number that clashes, and ends in
 * store(), which writes to the show and closes the dialog. Programs are shown with an offset of 0
 * or 1 taken from the user settings, while the show's keys are built from zero-based programs.
 * Because other code can change the show while the dialog or one of its questions is open, the
 * rackspace is looked up again before anything is written.
 */
#include "ui/browser/PresetProperties.h"

#include "app/AppSettings.h"
#include "app/UserDialogs.h"
#include "document/RackSpaceManager.h"
#include "document/Preset.h"
#include "document/RackSpace.h"
#include "ui/common/ProgramNumbering.h"

namespace vux
{

namespace
{
// Without a settings object the numbering counts from one, as it does when the setting is absent.
int programOffset (const AppSettings& appSettings)
{
    auto* settings = appSettings.userSettings;
    return settings != nullptr && settings->getBoolValue ("zeroBasedPC", false) ? 0 : 1;
}

void setUpNumberSlider (juce::Slider& slider, double minimum, double maximum)
{
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 40);
    slider.setRange (minimum, maximum, 1.0);
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff4a4a4a));
}
} // namespace

PresetProperties::PresetProperties (const ProgramServices& programServices, int rackspaceIndexToEdit, int variationIndexToEdit)
    : variationIndex (variationIndexToEdit), rackspaceIndex (rackspaceIndexToEdit), services (programServices)
{
    addAndMakeVisible (edtName);
    edtName.setMultiLine (false);

    for (auto* label : { &lblName, &lblPC, &lblBank })
    {
        label->setFont (juce::Font (15.0f, juce::Font::plain));
        label->setEditable (false, false, false);
        addAndMakeVisible (*label);
    }

    const auto offset = programOffset (services.settings);
    // With offset 1 the slider runs from 1 to 128 and program 0 appears as 1; apply() subtracts
    // the offset again.
    setUpNumberSlider (sliderPCNumber, offset, 127 + offset);
    setUpNumberSlider (sliderBank, 0, ProgramNumbering::maxBank);

    for (auto* slider : { &sliderPCNumber, &sliderBank })
    {
        slider->addListener (this);
        addAndMakeVisible (*slider);
    }

    // The list's element type is spelled out because the buttons have different classes and no
    // common type would be deduced.
    for (auto* button : std::initializer_list<juce::Button*> { &toggleUsePC, &btnApply, &btnCancel })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    if (auto* rackSpace = findRackSpace())
    {
        // From here on findRackSpace() insists on this uid; the lookup just made went by index
        // alone.
        rackSpaceUid = rackSpace->uid;
        const auto* variation = rackSpace->getVariations()[variationIndex];
        edtName.setText (variation != nullptr ? variation->name : juce::String(), false);
        const auto key = services.show.getProgramChangeForVariation (rackspaceIndex, variationIndex);

        // A negative key means that the variation has no explicit number; the toggle then stays
        // off.
        if (key >= 0)
        {
            toggleUsePC.setToggleState (true, juce::dontSendNotification);
            // The asynchronous notification reaches sliderValueChanged() from a later pass of the
            // message loop, not from inside this constructor.
            sliderPCNumber.setValue (ProgramNumbering::programOf (key) + offset, juce::sendNotificationAsync);
            sliderBank.setValue (ProgramNumbering::bankOf (key) & 0xffff, juce::sendNotificationAsync);
        }
    }

    // The toggle was set without a notification, so buttonClicked() has not run and the controls
    // must be matched to it here.
    enableNumberControls (toggleUsePC.getToggleState());
    setSize (300, 180);
    edtName.addListener (this);
}

PresetProperties::~PresetProperties() = default;

// Null means the dialog's target is gone. apply() and store() then write nothing and leave the
// dialog open, to be ended by Cancel or by closing the window.
RackSpace* PresetProperties::findRackSpace() const
{
    auto* rackSpace = services.show.getRackSpace (rackspaceIndex);

    // Once built, the dialog stands for that rackspace only: one removed or moved meanwhile
    // (OSC, a script) is not replaced by whatever took its place.
    if (rackSpace != nullptr && rackSpaceUid.isNotEmpty() && rackSpace->uid != rackSpaceUid)
        return nullptr;

    return rackSpace;
}

void PresetProperties::enableNumberControls (bool enabled)
{
    for (auto* control : std::initializer_list<juce::Component*> { &sliderPCNumber, &sliderBank, &lblPC, &lblBank })
        control->setEnabled (enabled);
}

//==============================================================================
void PresetProperties::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffc5c3cf));
    g.fillRect (6, 123, getWidth() - 12, 2);

    // Keyboard focus can only be taken once the component is on screen, hence from paint(). The
    // limit of two paints keeps later repaints from pulling the focus back out of the number
    // boxes.
    if (focusPaintCount < 2 && isShowing())
    {
        ++focusPaintCount;
        edtName.selectAll();
        edtName.grabKeyboardFocus();
    }
}

void PresetProperties::resized()
{
    const auto w = getWidth(), h = getHeight();
    lblName.setBounds (0, 8, 56, 24);
    lblPC.setBounds (40, 64, 150, 24);
    lblBank.setBounds (40, 92, 150, 24);
    edtName.setBounds (56, 8, w - 72, 24);
    toggleUsePC.setBounds (w - 244, 40, 232, 24);
    sliderPCNumber.setBounds (w - 100, 68, 88, 16);
    sliderBank.setBounds (w - 100, 96, 88, 16);
    btnCancel.setBounds (w - 184, h - 40, 80, 24);
    btnApply.setBounds (w - 96, h - 40, 80, 24);
}

void PresetProperties::buttonClicked (juce::Button* button)
{
    if (button == &toggleUsePC)
        enableNumberControls (toggleUsePC.getToggleState());
    else if (button == &btnCancel)
        finish (1);
    else if (button == &btnApply)
        apply();
}

void PresetProperties::sliderValueChanged (juce::Slider* slider)
{
    // Opens the number for typing after a change, but not while a mouse button is held, so a press
    // on the increment buttons is not interrupted. Notifications for a slider that is not on
    // screen are passed over.
    if ((slider == &sliderPCNumber || slider == &sliderBank) && slider->isShowing()
        && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        slider->showTextBox();
}

void PresetProperties::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // Going through the button gives Return the same path as a click on Apply, conflict checks
    // included.
    if (&editor == &edtName)
        btnApply.triggerClick();
}

void PresetProperties::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &edtName)
        btnCancel.triggerClick();
}

void PresetProperties::finish (int result)
{
    // The window around this component is the one running modally, so the result has to go to the
    // parent.
    if (auto* parent = getParentComponent())
        parent->exitModalState (result);
}

//==============================================================================
void PresetProperties::apply()
{
    auto& show = services.show;

    if (findRackSpace() == nullptr)
        return;

    // Removing the number claims nothing, so the conflict checks are skipped; the -1 tells store()
    // to clear the assignment.
    if (! toggleUsePC.getToggleState())
    {
        store (-1, 0);
        return;
    }

    const auto offset = programOffset (services.settings);
    const auto program = (int) sliderPCNumber.getValue() - offset;
    const auto bank = (int) sliderBank.getValue();
    const auto key = ProgramNumbering::makeKey (program, bank);

    if (const auto holder = show.getProgramChanges().find (key))
    {
        // The number is already this variation's own, which is no conflict; the name may still
        // have changed.
        if (holder->rackSpace == rackspaceIndex && holder->variation == variationIndex)
        {
            store (program, bank);
            return;
        }

        // The holder may no longer resolve to a rackspace or variation; the message then shows
        // empty names. The dialog stays open for another number.
        auto* other = show.getRackSpace (holder->rackSpace);
        const auto* otherVariation = other != nullptr ? other->getVariations()[holder->variation] : nullptr;
        showInfoBox ("Assignment conflict.",
                     "Program number " + juce::String (program + offset) + " is already in use by:\n\""
                         + (other != nullptr ? other->getName() : juce::String()) + "\" : "
                         + (otherVariation != nullptr ? otherVariation->name : juce::String())
                         + "\n\nPlease select a different PC number!",
                     false);
        return;
    }

    // In bank 0, a rackspace without explicit numbers answers to its own index. With offset 1,
    // typing 5 means program 4: in a show of six rackspaces this asks if rackspace 4 has no
    // numbers and is not the one being edited. With only four rackspaces, or in bank 1, there is
    // nothing to override.
    if (bank == 0 && program <= 127 && program < show.getNumRackSpaces() && ! show.getProgramChanges().hasNumbers (program)
        && program != rackspaceIndex)
    {
        auto* automatic = show.getRackSpace (program);
        const auto message = "Program number " + juce::String (program + offset) + " is automatically assigned to:\n\""
                             + (automatic != nullptr ? automatic->getName() : juce::String()) + "\"\n\n"
                             + "Assigning this PC message here will override the automatic mapping to that Rackspace.\n"
                               "Are you sure you want to do this?";

        // "No" returns before store(), so neither the name nor the number is changed.
        if (! askOkCancel (message, "Please confirm?", "Yes", "No", false))
            return;
    }

    store (program, bank);
}

void PresetProperties::store (int program, int bank)
{
    // The questions ran the message loop: the rackspace may have gone meanwhile.
    auto* rackSpace = findRackSpace();

    if (rackSpace == nullptr)
        return;

    rackSpace->renameVariation (variationIndex, edtName.getText());

    auto& show = services.show;

    // A negative program clears the assignment. A number equal to the stored one is not assigned
    // again, so renaming alone leaves the show's program changes untouched.
    if (program < 0)
        show.assignProgramChange (rackspaceIndex, variationIndex, -1, 0, false);
    else if (show.getProgramChangeForVariation (rackspaceIndex, variationIndex) != ProgramNumbering::makeKey (program, bank))
        show.assignProgramChange (rackspaceIndex, variationIndex, program, bank, false);

    finish (0);
}

} // namespace vux
