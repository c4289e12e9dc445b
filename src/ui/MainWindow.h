#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace vux
{

/** The application's main window.

    For now it shows the application's name and version, finishes start-up when the
    plug-in scan is reported done, opens the file handed over on the command line and keeps
    its position in the settings.
*/
class MainWindow final : public juce::DocumentWindow,
                         private juce::ActionListener
{
public:
    MainWindow();
    ~MainWindow() override;

    /** The file to open when start-up finishes; replaces any earlier one. */
    void setCommandLineFile (const juce::File& file) { commandLineFile = file; }
    const juce::File& getCommandLineFile() const noexcept { return commandLineFile; }

    bool isStartupFinished() const noexcept { return startupFinished; }

    /** Opens a show named from outside (the command line, a second start). One that won't
        open (a folder, a pipe, a damaged file) is reported on screen and on the error output.
    */
    static juce::Result openShowFile (const juce::File& file);

    /** Stores the window state in the settings and writes the settings file. */
    void saveWindowState();

    void closeButtonPressed() override;

    /** The main window while it exists, else null. Message thread. */
    static MainWindow* getInstance() noexcept;

    /** Whether the main window exists. Any thread. */
    static bool exists() noexcept;

    /** Shows the master gain, already rounded to 0.1 dB and not below -100. */
    void showMasterVolume (float decibels);
    float getShownMasterVolume() const noexcept { return shownMasterVolume; }

    /** Shows a short status message. */
    void showMessage (const juce::String& text);
    const juce::String& getShownMessage() const noexcept { return shownMessage; }

private:
    void actionListenerCallback (const juce::String& message) override;
    void startPluginScan();
    void finishStartup();

    juce::File commandLineFile;
    bool startupFinished = false;
    float shownMasterVolume = 0.0f;
    juce::String shownMessage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

} // namespace vux
