#include "ui/options/OptionsRecording.h"

#include "app/Globals.h"
#include "widgets/VuxRackLookAndFeel.h"

namespace vux
{

OptionsRecording::OptionsRecording()
{
    const auto now = juce::Time::getCurrentTime();

    for (auto* editor : { &txtHour, &txtMinute })
    {
        editor->setInputRestrictions (2, "0123456789");
        editor->setJustification (juce::Justification::centred);
        addAndMakeVisible (editor);
    }

    txtHour.setText (juce::String (now.getHours()).paddedLeft ('0', 2), false);
    txtMinute.setText (juce::String (now.getMinutes()).paddedLeft ('0', 2), false);
    addAndMakeVisible (lblStartAt);

    btnStartNow.onClick = [this] { finish (startNow); };
    btnStartAt.onClick = [this] { finish (startAtTime); };
    btnCancel.onClick = [this] { finish (cancelled); };

    for (auto* button : { &btnStartNow, &btnStartAt, &btnCancel })
        addAndMakeVisible (button);

    setSize (360, 120);
}

OptionsRecording::~OptionsRecording() = default;

int OptionsRecording::getStartHour() const
{
    return juce::jlimit (0, 23, txtHour.getText().getIntValue());
}

int OptionsRecording::getStartMinute() const
{
    return juce::jlimit (0, 59, txtMinute.getText().getIntValue());
}

void OptionsRecording::resized()
{
    lblStartAt.setBounds (12, 16, 150, 24);
    txtHour.setBounds (170, 16, 36, 24);
    txtMinute.setBounds (212, 16, 36, 24);
    btnStartNow.setBounds (12, 72, 104, 28);
    btnStartAt.setBounds (124, 72, 112, 28);
    btnCancel.setBounds (244, 72, 104, 28);
}

void OptionsRecording::finish (int result)
{
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}

int OptionsRecording::runModal (juce::Component* parent, int& hour, int& minute)
{
    OptionsRecording page;
    juce::DialogWindow::LaunchOptions options;
    options.content.setNonOwned (&page);
    options.dialogTitle = "Recording Options";

    auto background = juce::Colours::black;

    if (auto* look = Globals::getLookAndFeel())
        if (look->isColourSpecified (juce::ResizableWindow::backgroundColourId))
            background = look->findColour (juce::ResizableWindow::backgroundColourId);

    options.dialogBackgroundColour = background;
    options.componentToCentreAround = parent;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;

    const auto result = options.runModal();
    hour = page.getStartHour();
    minute = page.getStartMinute();
    return result;
}

} // namespace vux
