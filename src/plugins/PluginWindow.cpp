/*
 * Shows plug-in editors in windows owned by one shared list. getWindowFor looks there by node and
 * type before it makes a window and appends it, so the end of the list is the newest. The ways of
 * closing a window, its own close button included, meet in deleteWindow, which takes it off the
 * list and deletes it.
 */
#include "plugins/PluginWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux
{

namespace
{
    /** The open windows, oldest first. They go when the class library shuts down, while
        windows can still be deleted. */
    struct OpenWindows : private juce::DeletedAtShutdown
    {
        juce::OwnedArray<PluginWindow> windows;
    };

    juce::OwnedArray<PluginWindow>& getOpenWindows()
    {
        // There is no delete to match this: JUCE deletes DeletedAtShutdown objects itself, and the
        // list must not be asked for after that.
        static OpenWindows* openWindows = new OpenWindows();
        return openWindows->windows;
    }

    // Falls back to the generic editor also when hasEditor is true but no editor comes back.
    // createEditorIfNeeded returns an editor that is already active, so two normal windows for one
    // processor would own the same one; the search in getWindowFor prevents that.
    std::unique_ptr<juce::AudioProcessorEditor> createEditor (juce::AudioProcessor& processor, PluginWindow::WindowType type)
    {
        if (type == PluginWindow::normal && processor.hasEditor())
            if (auto* editor = processor.createEditorIfNeeded())
                return std::unique_ptr<juce::AudioProcessorEditor> (editor);

        return std::make_unique<juce::GenericAudioProcessorEditor> (processor);
    }
} // namespace

PluginWindow::PluginWindow (AudioProcessorGraph::Node& nodeToShow, WindowType typeToShow)
    : juce::DocumentWindow (nodeToShow.getProcessor()->getName(), juce::Colours::darkgrey, juce::DocumentWindow::closeButton),
      node (&nodeToShow),
      type (typeToShow)
{
    setUsingNativeTitleBar (true);
    setContentOwned (createEditor (*node->getProcessor(), type).release(), true);
    // This window is not in the list yet, so the first opens at 100, the second at 120 and the
    // tenth at 280; with ten open, the next is back at 100.
    const auto offset = 20 * (getOpenWindows().size() % 10);
    setTopLeftPosition (100 + offset, 100 + offset);
}

// Members are destroyed before the base class, which would otherwise delete the editor only after
// the node was released.
PluginWindow::~PluginWindow()
{
    // The editor goes before the node that keeps its processor alive.
    clearContentComponent();
}

PluginWindow* PluginWindow::getWindowFor (AudioProcessorGraph::Node* nodeToShow, WindowType typeToShow)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    if (nodeToShow == nullptr || nodeToShow->getProcessor() == nullptr)
        return nullptr;

    for (auto* window : getOpenWindows())
        if (window->getNode() == nodeToShow && window->getType() == typeToShow)
            return window;

    auto* window = getOpenWindows().add (std::unique_ptr<PluginWindow> (new PluginWindow (*nodeToShow, typeToShow)));
    window->setVisible (true);
    return window;
}

bool PluginWindow::closeWindowFor (const AudioProcessorGraph::Node* nodeToClose)
{
    auto& windows = getOpenWindows();

    // Runs from the newest window down and returns right after the deletion, so the shortened
    // array is not walked further.
    for (int i = windows.size(); --i >= 0;)
    {
        if (windows[i]->getNode() == nodeToClose)
        {
            deleteWindow (windows[i]);
            return true;
        }
    }

    return false;
}

void PluginWindow::closeAllWindowsFor (const AudioProcessorGraph::Node* nodeToClose)
{
    while (closeWindowFor (nodeToClose))
    {
    }
}

void PluginWindow::closeAllWindows()
{
    while (! getOpenWindows().isEmpty())
        deleteWindow (getOpenWindows().getLast());
}

int PluginWindow::getNumWindows()
{
    return getOpenWindows().size();
}

void PluginWindow::closeButtonPressed()
{
    // Deletes this object, so nothing may follow that uses a member.
    deleteWindow (this);
}

void PluginWindow::deleteWindow (PluginWindow* window)
{
    getOpenWindows().removeObject (window, true);
}

} // namespace vux
