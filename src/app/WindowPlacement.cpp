#include "app/WindowPlacement.h"

#include "app/Globals.h"
#include "app/MainWindowServices.h"
#include "platform/WindowManagerHints.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace vux
{

namespace
{
bool adjustingPlacement = false;

int placeAlong (int start, int size, int areaStart, int areaEnd)
{
    return start < areaStart ? areaStart : juce::jmin (start, areaEnd - size);
}

/** Window bounds, frame and all, moved onto the area, and without keepSize shrunk to fit. */
juce::Rectangle<int> placeOuterBoundsOnto (juce::Rectangle<int> outer, juce::Rectangle<int> area, bool keepSize)
{
    if (area.isEmpty() || area.contains (outer))
        return outer;

    const auto width = juce::jmin (outer.getWidth(), area.getWidth());
    const auto height = juce::jmin (outer.getHeight(), area.getHeight());
    const auto x = placeAlong (outer.getX(), width, area.getX(), area.getRight());
    const auto y = placeAlong (outer.getY(), height, area.getY(), area.getBottom());

    return keepSize ? juce::Rectangle<int> (x, y, outer.getWidth(), outer.getHeight())
                    : juce::Rectangle<int> (x, y, width, height);
}

juce::BorderSize<int> windowManagerFrameOf (const juce::Component& window)
{
    if (auto* peer = window.getPeer())
        if (const auto frame = peer->getFrameSizeIfPresent())
            return *frame;

    return {};
}

/** The main window's menu bar, unless the window is the main window itself. */
juce::Rectangle<int> menuBarToKeepClearOf (const juce::Component& window)
{
    auto* mainWindow = Globals::getInstance().getMainWindow();

    if (mainWindow == nullptr || dynamic_cast<const juce::Component*> (mainWindow) == &window)
        return {};

    return mainWindow->getMenuBarScreenArea();
}

/** Keeps the frame of a window with a native title bar inside the screen once the window
    manager has framed it; it lives as long as the window does. */
class PlacementKeeper final : private juce::ComponentListener
{
public:
    explicit PlacementKeeper (juce::ResizableWindow& windowToKeep) : window (windowToKeep)
    {
        window.addComponentListener (this);
    }

    // The window is being deleted, or the process ends: it is not told anything more.
    ~PlacementKeeper() override = default;

    static void keep (juce::ResizableWindow& window)
    {
        auto& keeper = keepers()[&window];

        if (keeper == nullptr)
            keeper = std::make_unique<PlacementKeeper> (window);
    }

private:
    using KeeperTable = std::map<const juce::Component*, std::unique_ptr<PlacementKeeper>>;

    static KeeperTable& keepers()
    {
        static KeeperTable table;
        return table;
    }

    void componentMovedOrResized (juce::Component&, bool, bool) override
    {
        // The window manager frames a window after it maps it, around the window where it
        // already is: only then can the frame be kept inside the screen. A busy window
        // manager may also place the framed window again a moment later; a move soon after
        // the window shows is its, not the user's, and is kept clear of the menu bar too.
        const auto frame = windowManagerFrameOf (window);

        if (frame.getTopAndBottom() + frame.getLeftAndRight() == 0)
            return;

        const auto placedByWindowManager = juce::Time::getMillisecondCounter() - shownAt < windowManagerPlacingMs;

        if (frame == lastFrame && ! placedByWindowManager)
            return;

        lastFrame = frame;

        if (window.isShowing() && ! window.isFullScreen() && ! window.isMinimised())
            constrainWindowToScreen (&window, ! window.isResizable());
    }

    void componentVisibilityChanged (juce::Component&) override
    {
        if (window.isVisible())
            shownAt = juce::Time::getMillisecondCounter();
    }

    void componentBeingDeleted (juce::Component&) override
    {
        keepers().erase (&window);   // deletes this
    }

    static constexpr juce::uint32 windowManagerPlacingMs = 2000;

    juce::ResizableWindow& window;
    juce::BorderSize<int> lastFrame;
    juce::uint32 shownAt = juce::Time::getMillisecondCounter();

    JUCE_DECLARE_NON_COPYABLE (PlacementKeeper)
};
} // namespace

juce::Rectangle<int> fitWindowOntoArea (juce::Rectangle<int> bounds, juce::BorderSize<int> frame,
                                        juce::Rectangle<int> area, juce::Rectangle<int> menuBar, bool keepSize)
{
    const auto outer = frame.addedTo (bounds);
    auto placed = placeOuterBoundsOnto (outer, area, keepSize);

    if (! menuBar.isEmpty() && placed.intersects (menuBar))
    {
        const auto belowMenuBar = area.withTop (juce::jmax (area.getY(), menuBar.getBottom()));

        // A window too tall for the room below the bar may cover it rather than leave the screen.
        if (! belowMenuBar.isEmpty() && (! keepSize || outer.getHeight() <= belowMenuBar.getHeight()))
            placed = placeOuterBoundsOnto (outer, belowMenuBar, keepSize);
    }

    return placed == outer ? bounds : frame.subtractedFrom (placed);
}

void constrainWindowToScreen (juce::Component* window, bool keepSize)
{
    if (window == nullptr || adjustingPlacement)
        return;

    const juce::ScopedValueSetter<bool> inside (adjustingPlacement, true);

    const auto bounds = window->getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds);

    if (display == nullptr)
        return;

    const auto placed = fitWindowOntoArea (bounds, windowManagerFrameOf (*window), display->userArea,
                                           menuBarToKeepClearOf (*window), keepSize);

    if (placed != bounds)
        window->setBounds (placed);
}

void placeWindowAboutToShow (juce::ResizableWindow& window)
{
    if (! window.isVisible() || window.isFullScreen() || window.isMinimised())
        return;

    constrainWindowToScreen (&window, ! window.isResizable());
    keepPositionThroughWindowManager (window);
}

void addToDesktopWithNativeTitleBar (juce::ResizableWindow& window)
{
    window.setUsingNativeTitleBar (true);
    window.addToDesktop();
    PlacementKeeper::keep (window);
}

void setVisibleOnDesktopOnlyWhileShown (juce::ResizableWindow& window, bool shouldBeVisible,
                                        const std::function<void (bool)>& setVisible)
{
    if (shouldBeVisible && ! window.isOnDesktop())
        addToDesktopWithNativeTitleBar (window);

    setVisible (shouldBeVisible);

    if (! shouldBeVisible && window.isOnDesktop() && ! window.isVisible())
        window.removeFromDesktop();
}

} // namespace vux
