#pragma once

namespace juce { class Component; }

namespace vux
{

/** The preferences dialog. For now each page only names what it will hold. */
class OptionsDialog
{
public:
    enum Page
    {
        generalPage = 0,
        audioPage,
        oscPage,
        globalMidiPage,
        recordingPage,
        setlistPage,
        advancedPage,
        midiPortsPage,
        scriptingPage,
        numPages
    };

    /** Opens the dialog (650 high) on the page over the parent and returns when it closes;
        nothing while a modal box other than a text label is open. */
    static void showDialog (juce::Component* parent, int pageIndex);

    /** The title of a page's tab. */
    static const char* getPageName (int pageIndex);
};

} // namespace vux
