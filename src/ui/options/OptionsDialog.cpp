#include "ui/options/OptionsDialog.h"

#include "app/UserDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

namespace
{
/** Named "OptionsDialog": the audio device watcher leaves device changes to an open dialog. */
class OptionsContent final : public juce::Component
{
public:
    explicit OptionsContent (int page)
    {
        setName ("OptionsDialog");
        tabs.setTabBarDepth (30);

        for (int i = 0; i < OptionsDialog::numPages; ++i)
            tabs.addTab (OptionsDialog::getPageName (i), juce::Colour (0xff2b2f36), new PageStub (i), true);

        tabs.setCurrentTabIndex (juce::jlimit (0, OptionsDialog::numPages - 1, page), false);
        addAndMakeVisible (tabs);
        closeButton.onClick = [this]
        {
            if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
                dialog->exitModalState (0);
        };
        addAndMakeVisible (closeButton);
        setSize (760, 650);
    }

    void resized() override
    {
        auto area = getLocalBounds();
        closeButton.setBounds (area.removeFromBottom (40).withSizeKeepingCentre (100, 26));
        tabs.setBounds (area);
    }

    int getCurrentPage() const { return tabs.getCurrentTabIndex(); }

private:
    class PageStub final : public juce::Component
    {
    public:
        explicit PageStub (int p) : page (p) {}

        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::lightgrey);
            g.setFont (16.0f);
            g.drawText (juce::String (OptionsDialog::getPageName (page)) + " settings will be set here.",
                        getLocalBounds().reduced (20), juce::Justification::centredTop);
        }

    private:
        int page;
    };

    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    juce::TextButton closeButton { "Close" };
};
} // namespace

const char* OptionsDialog::getPageName (int pageIndex)
{
    static const char* const names[] = { "General", "Audio", "OSC", "Global MIDI", "Recording",
                                         "Setlist and song", "Advanced", "MIDI ports", "Scripting" };
    return juce::isPositiveAndBelow (pageIndex, (int) numPages) ? names[pageIndex] : "";
}

void OptionsDialog::showDialog (juce::Component* parent, int pageIndex)
{
    if (isModalDialogOpen())
        return;

    juce::DialogWindow::LaunchOptions options;
    OptionsContent content (pageIndex);
    options.content.setNonOwned (&content);
    options.dialogTitle = "Options";
    options.componentToCentreAround = parent;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.runModal();
}

} // namespace vux
