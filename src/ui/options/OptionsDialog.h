#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace vux
{

/** The preferences window's content: a strip of nine picture buttons over a tabbed component
    whose tab bar is hidden, holding the nine pages.

    The frame keeps no setting of its own. Each page reads its settings when it is built and
    writes them when it is destroyed or as its controls change, so the frame's whole job is
    the order: pages are built in a fixed order and, on close, the Audio page goes first, the
    audio device state is stored, the other pages go from the last tab to the first and the
    rest of the program is told that the show's settings changed. There is no Cancel: closing
    in any way keeps every change. Message thread.
*/
class OptionsDialog : public juce::Component,
                      public juce::Button::Listener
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

    /** Makes the page of that index. */
    using PageFactory = std::function<std::unique_ptr<juce::Component> (int pageIndex)>;

    /** The dialog with the program's own pages, each handed the services. */
    explicit OptionsDialog (const ProgramServices& services);

    /** The dialog with pages made by the factory (tests watch pages come and go with it). */
    OptionsDialog (const ProgramServices& services, const PageFactory& makePage);

    /** Closes: see the class comment for the order. */
    ~OptionsDialog() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** Shows that page and lights its button; an index outside 0..8 changes nothing. */
    void showPage (int pageIndex);

    /** The page shown now. */
    int getCurrentPage() const;

    /** The page of that index, or null. */
    juce::Component* getPage (int pageIndex) const;

    /** The button that selects that page, or null. */
    juce::DrawableButton* getButton (int pageIndex) const;

    /** Opens the dialog as a modal window titled "Options", 610 x 650, centred on the
        component and showing that page (page 0 with no button lit for an index outside
        0..8), and returns once it has closed and every page has stored its settings.
        While a modal component other than a text label is open it returns at once. */
    static void showDialog (const ProgramServices& services, juce::Component* componentToCentreAround, int tabIndex);

    /** The program's page of that index, handed the services; an empty component for an
        unknown index. */
    static std::unique_ptr<juce::Component> createPage (const ProgramServices& services, int pageIndex);

    /** The name of the page's tab ("General", "Vux Recording", ...). */
    static const char* getTabName (int pageIndex);

private:
    const ProgramServices services;

    // Settings imported while the dialog was open stay as imported: nothing shown here is
    // written over them on close.
    const int importCountAtOpen;

    void addPages (const PageFactory& makePage);
    void createButtons();

    std::unique_ptr<juce::Component> pnlButtons;
    std::unique_ptr<juce::TabbedComponent> tabbedComponent;
    std::array<std::unique_ptr<juce::DrawableButton>, numPages> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsDialog)
};

} // namespace vux
