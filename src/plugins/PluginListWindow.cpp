#include "plugins/PluginListWindow.h"

#include "app/AppSettings.h"
#include "app/WindowPlacement.h"
#include "plugins/KnownPluginList.h"

namespace vux
{

namespace
{
/** The known plug-ins, one per row. */
class KnownPluginTable final : public juce::Component,
                               private juce::ListBoxModel,
                               private juce::ChangeListener
{
public:
    explicit KnownPluginTable (KnownPluginList& list) : knownPlugins (list)
    {
        listBox.setModel (this);
        listBox.setRowHeight (22);
        addAndMakeVisible (listBox);
        knownPlugins.addChangeListener (this);
        update();
        setSize (600, 500);
    }

    ~KnownPluginTable() override
    {
        knownPlugins.removeChangeListener (this);
        listBox.setModel (nullptr);
    }

    void resized() override { listBox.setBounds (getLocalBounds()); }

private:
    void update()
    {
        types = knownPlugins.getTypes();
        listBox.updateContent();
        listBox.repaint();
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { update(); }
    int getNumRows() override { return juce::jmax (1, types.size()); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool) override
    {
        g.setColour (findColour (juce::Label::textColourId));
        g.setFont (14.0f);

        if (types.isEmpty())
        {
            g.drawText ("No plug-ins are known yet.", 8, 0, width - 16, height, juce::Justification::centredLeft);
            return;
        }

        const auto& type = types.getReference (row);
        g.setColour (findColour (juce::Label::textColourId).withAlpha (type.isEnabled ? 1.0f : 0.45f));
        g.drawText (type.name, 8, 0, width / 2 - 8, height, juce::Justification::centredLeft);
        g.drawText (type.pluginFormatName + "  " + type.manufacturerName, width / 2, 0, width / 2 - 8, height,
                    juce::Justification::centredLeft);
    }

    KnownPluginList& knownPlugins;
    juce::ListBox listBox;
    juce::Array<PluginDescription> types;
};
} // namespace

PluginListWindow::PluginListWindow (KnownPluginList& knownPlugins, std::function<void()> closeAction)
    : juce::DocumentWindow ("Available Plugins",
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton, false),
      onClose (std::move (closeAction))
{
    setContentOwned (new KnownPluginTable (knownPlugins), true);
    setResizable (true, false);
    setResizeLimits (300, 400, 1024, 1500);
    setTopLeftPosition (60, 60);
    addToDesktopWithNativeTitleBar (*this);

    if (auto* settings = AppSettings::getInstance().userSettings)
        if (const auto state = settings->getValue ("listWindowPos"); state.isNotEmpty())
            restoreWindowStateFromString (state);

    constrainWindowToScreen (this, false);
    restoring = false;
    setVisible (true);
}

PluginListWindow::~PluginListWindow() = default;

void PluginListWindow::closeButtonPressed()
{
    if (onClose)
        onClose();
}

void PluginListWindow::moved()
{
    juce::DocumentWindow::moved();
    storePosition();
}

void PluginListWindow::resized()
{
    juce::DocumentWindow::resized();
    storePosition();
}

void PluginListWindow::storePosition()
{
    if (restoring)
        return;

    if (auto* settings = AppSettings::getInstance().userSettings)
        settings->setValue ("listWindowPos", getWindowStateAsString());
}

} // namespace vux
