/*
 * Fills a dialog's controls from one rackspace and writes them back in a single step when the user
 * applies. The constructor sets up the controls, loads the rackspace's values and remembers its
 * uid. Until then the callbacks only tidy what is shown or turn keys into button clicks; apply()
 * looks the rackspace up again, copies the controls into it and tells the show. Both buttons end
 * the modal state of the parent component, not of this one.
 */
#include "ui/browser/RackspaceProperties.h"

#include "document/RackSpaceManager.h"
#include "document/RackSpacePlayHead.h"
#include "document/RackSpace.h"
#include "ui/browser/BrowserControls.h"

namespace vux
{

// Ranges and choices are set before the values are loaded, because a slider limits a value to the
// range it has at that moment. When the index names no rackspace, the controls keep their
// defaults, such as the 2.5 s tail, and the uid stays empty.
RackspaceProperties::RackspaceProperties (RackSpaceManager& showToEdit, int index)
    : show (showToEdit), rackspaceIndex (index)
{
    lblName.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (lblName);

    edtName.setMultiLine (false);
    edtName.setReturnKeyStartsNewLine (false);
    edtName.setCaretVisible (true);
    edtName.setPopupMenuEnabled (true);
    addAndMakeVisible (edtName);

    tglChangeTimeInfo.setTooltip ("If enabled - switching to this rackspace will change the time information");
    tglExternalClock.setTooltip ("If enabled - this rackspace will synch the tempo with external MIDI clock.");

    for (auto* label : { &lblTempo, &lblBpm, &lblTime, &lblNumerator })
        label->setJustificationType (juce::Justification::centredRight);

    lblSlash.setJustificationType (juce::Justification::centredLeft);
    lblTailLength.setJustificationType (juce::Justification::centredLeft);
    lblTailLength.setTooltip ("Maximum time to persist audio smoothly after switching to another rackspace");
    lblDeactivationTimeoutText.setJustificationType (juce::Justification::centredRight);

    setUpTempoSlider (sliderBPM, 20);
    sliderBPM.addListener (this);

    lblNumerator.setTooltip ("Beats per bar (double click to edit)");
    // A single or a double click opens the editor. The last argument keeps the typed text when the
    // focus leaves the label instead of discarding it.
    lblNumerator.setEditable (true, true, false);
    lblNumerator.addListener (this);
    fillDenominatorChoices (cbDenominator);
    cbDenominator.addListener (this);

    sliderRackspaceDeactivationTimeout.setSliderStyle (juce::Slider::LinearHorizontal);
    sliderRackspaceDeactivationTimeout.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // The range also limits what is loaded below: a rackspace with 12 s shows 10.0, one with 2.54
    // s shows 2.5, and Apply stores the value shown.
    sliderRackspaceDeactivationTimeout.setRange (0.0, 10.0, 0.1);
    sliderRackspaceDeactivationTimeout.setValue (2.5, juce::dontSendNotification);
    sliderRackspaceDeactivationTimeout.addListener (this);

    tglPatchPersist.setTooltip ("Held notes stay on in new rackspace until keys and/or sustain pedal are released");

    for (auto* child : std::initializer_list<juce::Component*> {
             &tglChangeTimeInfo, &tglExternalClock, &lblTempo, &lblBpm, &sliderBPM, &lblTime, &lblNumerator, &lblSlash,
             &cbDenominator, &lblTailLength, &sliderRackspaceDeactivationTimeout, &lblDeactivationTimeoutText,
             &tglPatchPersist, &btnCancel, &btnApply })
        addAndMakeVisible (*child);

    for (auto* button : std::initializer_list<juce::Button*> { &tglChangeTimeInfo, &tglExternalClock, &tglPatchPersist, &btnCancel, &btnApply })
        button->addListener (this);

    if (auto* rackSpace = findRackSpace())
    {
        // From here on the dialog is tied to this rackspace and not just to its index;
        // findRackSpace() compares against this uid.
        rackSpaceUid = rackSpace->uid;
        edtName.setText (rackSpace->getName(), true);
        tglChangeTimeInfo.setToggleState (rackSpace->resetTimeInfo, juce::dontSendNotification);

        // With Link on, the clock toggle shows off; Apply keeps syncClock unless the user
        // changes the toggle (see apply()).
        externalClockShown = rackSpace->syncClock && ! show.getPlayHead().isLinkEnabled();
        tglExternalClock.setToggleState (externalClockShown, juce::dontSendNotification);

        sliderBPM.setValue (rackSpace->bpm, juce::dontSendNotification);
        lblNumerator.setText (juce::String (rackSpace->timeNum), juce::dontSendNotification);
        // Text that matches one of the choices selects it; any other value is still shown, as
        // plain text.
        cbDenominator.setText (juce::String (rackSpace->timeDen), juce::dontSendNotification);
        sliderRackspaceDeactivationTimeout.setValue (rackSpace->maxDeactivationTime, juce::dontSendNotification);
        tglPatchPersist.setToggleState (rackSpace->usePatchPersist, juce::dontSendNotification);
    }

    // The slider was loaded without a notification, so sliderValueChanged() has not run and the
    // seconds text must be brought in line here.
    showTailLength();
    paintCount = 0;
    edtName.addListener (this);
    // Setting the size runs resized(), which gives the children their places.
    setSize (450, 300);
}

RackspaceProperties::~RackspaceProperties() = default;

// Looks the rackspace up afresh on each call, so no pointer is held while the dialog is open.
// During construction the uid is still empty and whatever is at the index is accepted; later the
// uid must match too. Null means that there is nothing to edit.
RackSpace* RackspaceProperties::findRackSpace() const
{
    auto* rackSpace = show.getRackSpace (rackspaceIndex);

    // A rackspace removed while the dialog was open is not replaced by the one that took its place.
    if (rackSpace != nullptr && rackSpaceUid.isNotEmpty() && rackSpace->uid != rackSpaceUid)
        return nullptr;

    return rackSpace;
}

void RackspaceProperties::showTailLength()
{
    // One decimal fits the slider's step of 0.1: 2.5 reads "2.5s" and 10 reads "10.0s".
    lblDeactivationTimeoutText.setText (juce::String (sliderRackspaceDeactivationTimeout.getValue(), 1) + "s",
                                        juce::dontSendNotification);
}

//==============================================================================
void RackspaceProperties::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffc5c3cf));
    g.fillRect (3, 108, getWidth() - 12, 6);
    g.fillRect (6, 242, getWidth() - 12, 2);

    // The name takes the focus in the first two paints that happen on screen. Later paints must
    // leave it alone, or each repaint would pull the focus back and select the name while the user
    // works in another control.
    if (paintCount < 2 && isShowing())
    {
        ++paintCount;
        edtName.grabKeyboardFocus();
        edtName.selectAll();
    }
}

void RackspaceProperties::resized()
{
    // The time controls and buttons are placed from the right edge, the rest from the left. At 450
    // by 300, Cancel spans x 266 to 346 and Apply 354 to 434, both at y 260, below the line
    // painted at 242.
    const auto w = getWidth(), h = getHeight();
    lblName.setBounds (0, 8, 48, 24);
    edtName.setBounds (48, 8, w - 66, 24);
    tglChangeTimeInfo.setBounds (40, 40, 176, 24);
    tglExternalClock.setBounds (40, 64, 176, 24);
    lblTempo.setBounds (w - 230, 40, 64, 24);
    lblBpm.setBounds (w - 226, 60, 60, 24);
    sliderBPM.setBounds (w - 164, 46, 54, 36);
    lblTime.setBounds (w - 96, 44, 78, 16);
    lblNumerator.setBounds (w - 106, 60, 30, 24);
    lblSlash.setBounds (w - 82, 60, 22, 24);
    cbDenominator.setBounds (w - 66, 62, 48, 20);
    lblTailLength.setBounds (8, 147, 432, 16);
    sliderRackspaceDeactivationTimeout.setBounds (8, 164, 352, 24);
    lblDeactivationTimeoutText.setBounds (368, 164, 48, 24);
    tglPatchPersist.setBounds (8, 204, 280, 24);
    btnCancel.setBounds (w - 184, h - 40, 80, 24);
    btnApply.setBounds (w - 96, h - 40, 80, 24);
}

//==============================================================================
void RackspaceProperties::editorShown (juce::Label* label, juce::TextEditor& editor)
{
    if (label == &lblNumerator)
        restrictNumeratorEditor (editor);
}

void RackspaceProperties::labelTextChanged (juce::Label* label)
{
    // Shows the number that apply() will store in place of what was typed. Without
    // dontSendNotification the new text would call this method again.
    if (label == &lblNumerator)
        lblNumerator.setText (juce::String (parseNumerator (lblNumerator.getText())), juce::dontSendNotification);
}

void RackspaceProperties::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &edtName)
        btnApply.triggerClick();
}

void RackspaceProperties::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == &edtName)
        btnCancel.triggerClick();
}

// A tempo change made with no mouse button held, by the wheel for example, opens the text box for
// typing. During a drag it stays closed, as it would take over in the middle of the gesture.
void RackspaceProperties::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &sliderRackspaceDeactivationTimeout)
        showTailLength();
    else if (slider == &sliderBPM && slider->isShowing() && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        slider->showTextBox();
}

void RackspaceProperties::buttonClicked (juce::Button* button)
{
    // The toggles report here as well but need no action: apply() reads their states.
    if (button == &btnApply)
        apply();
    else if (button == &btnCancel)
        if (auto* parent = getParentComponent())
            parent->exitModalState (1);
}

void RackspaceProperties::apply()
{
    // With no matching rackspace nothing is written and the dialog stays open.
    auto* rackSpace = findRackSpace();

    if (rackSpace == nullptr)
        return;

    const auto newName = edtName.getText().trim();

    // A name that is unchanged or differs only in case, such as "piano" made "Piano", is taken as
    // typed; any other goes through the show to be made unique.
    if (newName.equalsIgnoreCase (rackSpace->getName()))
        rackSpace->name = newName;
    else
        rackSpace->name = show.makeUniqueRackSpaceName (newName).trim();

    rackSpace->resetTimeInfo = tglChangeTimeInfo.getToggleState();

    // Compares with what was shown, not with syncClock. With Link on and syncClock true the toggle
    // starts off; left alone, false equals false and syncClock stays true.
    if (tglExternalClock.getToggleState() != externalClockShown)
        rackSpace->setSyncClock (tglExternalClock.getToggleState());

    rackSpace->bpm = (float) sliderBPM.getValue();
    rackSpace->timeNum = parseNumerator (lblNumerator.getText());

    // The check uses the numerator just stored, so that assignment must come first. If the pair is
    // not valid, the rackspace keeps its former denominator.
    if (const auto unit = cbDenominator.getText().getIntValue(); RackSpaceManager::isValidTimeSignature (rackSpace->timeNum, unit))
        rackSpace->timeDen = unit;

    rackSpace->maxDeactivationTime = (float) sliderRackspaceDeactivationTimeout.getValue();
    rackSpace->usePatchPersist = tglPatchPersist.getToggleState();
    show.markChanged();
    // Comes after the fields are written, so that the show works from the new values.
    show.applyRackSpaceTimeInfo (show.indexOfRackSpace (rackSpace));

    if (auto* parent = getParentComponent())
        parent->exitModalState (0);
}

} // namespace vux
