#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

struct ProgramServices;
class RacksAndVariations;
class SetlistPanel;
class WidgetPanel;

/** The left side of the main panel: three pages, one shown at a time and no tab bar of its
    own. The main panel and the right pane choose the page. Message thread.
*/
class LeftPane : public juce::Component
{
public:
    /** The pane with its pages, which it hands the services. */
    explicit LeftPane (const ProgramServices& services);
    ~LeftPane() override;

    /** The pages, by index. */
    enum Page { navigatorPage = 0, widgetPalettePage = 1, setlistPage = 2 };

    /** The pages' holder, whose current-tab index chooses the page. */
    juce::TabbedComponent& getTabs() noexcept       { return *tabs; }

    /** Shows a page, sending the change. */
    void showPage (int page);
    int getCurrentPage() const;

    RacksAndVariations& getNavigator() noexcept     { return *navigator; }
    WidgetPanel& getWidgetPalette() noexcept        { return *palette; }
    SetlistPanel& getSetlistPanel() noexcept        { return *setlistPanel; }

    void resized() override;

private:
    std::unique_ptr<juce::TabbedComponent> tabs;
    RacksAndVariations* navigator = nullptr;
    WidgetPanel* palette = nullptr;
    SetlistPanel* setlistPanel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeftPane)
};

} // namespace vux
