/*
 * Stacks three pages in a tabbed component whose tab bar has no height, so callers pick the page
 * by index and the user sees no tabs. The order of the addTab() calls has to match the values of
 * Page, since showPage() passes its number on as the tab index.
 */
#include "ui/window/LeftPane.h"

#include "ui/setlist/SetlistPanel.h"
#include "ui/browser/RacksAndVariations.h"
#include "ui/panel/WidgetPanel.h"

namespace vux
{

LeftPane::LeftPane (const ProgramServices& services)
{
    tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    const juce::Colour tabColour (0xffd3d3d3);

    auto racks = std::make_unique<RacksAndVariations> (services);
    auto widgets = std::make_unique<WidgetPanel>();
    auto setlist = std::make_unique<SetlistPanel> (services);
    // Taken before release() empties the unique_ptrs; they stay valid as long as the tabs keep the
    // pages.
    navigator = racks.get();
    palette = widgets.get();
    setlistPanel = setlist.get();

    // The tabbed component deletes its pages.
    tabs->addTab ("Racks/Variations", tabColour, racks.release(), true);
    tabs->addTab ("Widgets", tabColour, widgets.release(), true);
    tabs->addTab ("Setlist", tabColour, setlist.release(), true);
    tabs->setCurrentTabIndex (navigatorPage, false);
    tabs->setTabBarDepth (0);
    tabs->setOutline (0);
    addAndMakeVisible (*tabs);
    setSize (600, 400);
}

LeftPane::~LeftPane()
{
    tabs.reset();
}

void LeftPane::showPage (int page)
{
    tabs->setCurrentTabIndex (page, true);
}

int LeftPane::getCurrentPage() const
{
    return tabs->getCurrentTabIndex();
}

void LeftPane::resized()
{
    tabs->setBounds (getLocalBounds());
}

} // namespace vux
