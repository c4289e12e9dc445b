// The real dialogs behind SongFileExchange's prompts; kept apart so the exchange itself
// needs no window.
#include "setlist/SongFileExchange.h"

#include "app/FileChoosers.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

namespace
{
juce::File chooseExportFile (const juce::File& proposed)
{
    return FileChoosers::chooseFileToSave ("Please select a file to export this song to.", proposed, "*.vxsong");
}

juce::Array<juce::File> chooseImportFiles()
{
    return FileChoosers::chooseFilesToOpen ("Please select one or more .vxsong files to import.",
                                            FileChoosers::getDocumentsFolder(), "*.vxsong");
}

bool askReimport (const juce::String& message, bool* doNotAskAgain)
{
    // Return gives 1 and Escape gives 0, so dismissing the question by keyboard reuses the
    // existing rackspace.
    juce::AlertWindow window ({}, message, juce::MessageBoxIconType::QuestionIcon);
    window.addButton ("Re-Import", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Use existing", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The window does not own a custom component. The toggle therefore lives on the stack for as
    // long as the modal loop runs, and it needs its size before it is added, because the window
    // lays itself out around it.
    juce::ToggleButton toggle ("Do not ask again during this import.");
    toggle.setSize (360, 24);

    if (doNotAskAgain != nullptr)
    {
        toggle.setToggleState (*doNotAskAgain, juce::dontSendNotification);
        window.addCustomComponent (&toggle);
    }

    const auto result = window.runModalLoop();

    // Written back whichever button closed the window, so a ticked box counts with "Use existing"
    // too.
    if (doNotAskAgain != nullptr)
        *doNotAskAgain = toggle.getToggleState();

    return result == 1;
}

void showImportReport (const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, title, message);
}

/** The batch's "Importing..." window: no buttons, always on top, with a progress bar. */
class ProgressWindow
{
public:
    void show (const juce::String& text, double newProgress)
    {
        // Any negative value, such as -1.0, closes the window and ignores the text; 0.0 still
        // opens or updates it.
        if (newProgress < 0.0)
        {
            window.reset();
            return;
        }

        if (window == nullptr)
        {
            window = std::make_unique<juce::AlertWindow> ("Importing...", text, juce::MessageBoxIconType::NoIcon);
            window->addProgressBarComponent (progress);
            window->setAlwaysOnTop (true);
            // Returns at once, so the import carries on while the other windows take no input.
            window->enterModalState();
        }

        // The bar reads this variable from its own timer, so a new value shows only when the
        // message loop runs.
        progress = newProgress;
        window->setMessage (text);
    }

private:
    // Must outlive the window, whose progress bar holds a reference to it; members are destroyed
    // in reverse order, so the window goes first.
    double progress = 0.0;
    std::unique_ptr<juce::AlertWindow> window;
};
} // namespace

SongFileExchange::Prompts SongFileExchange::makeDefaultPrompts()
{
    // Shared because std::function copies its callable: every copy of the prompts then drives the
    // same window.
    auto progressWindow = std::make_shared<ProgressWindow>();

    Prompts prompts;
    prompts.chooseExportFile = chooseExportFile;
    prompts.chooseImportFiles = chooseImportFiles;
    prompts.askReimport = askReimport;
    prompts.showInfoBox = showImportReport;
    prompts.showProgress = [progressWindow] (const juce::String& text, double value) { progressWindow->show (text, value); };
    return prompts;
}

} // namespace vux
