#pragma once

#include "chordpro/ChordProPageBuilder.h"
#include "chordpro/LyricsServices.h"
#include "chordpro/ChordProPageView.h"
#include "chordpro/VXChordProStyleSheet.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

namespace vux
{

class Song;
class SongListPanel;
class SplitComponent;
class VXChordProBrowser;
class VXChordProTokenizer;

/** The content of the lyrics window: one ChordPro text, shown as a page with the chords
    over the words ("View") and as colourised text to edit ("Edit"), with a strip of
    controls to open and save files under the lyrics folder, transpose or respell the
    chords, change the page's font size, keep the window on top, and show the active
    setlist's songs beside the page.

    Edits reach the file when the page is shown again, before another file is loaded, when
    the window is hidden, when chords are rewritten, and by saving. A failed write is
    reported over the viewer and keeps the edit pending in the editor, as does text typed
    with no file loaded: the window keeps such text when the song changes, and the quit
    asks about it. Message thread only.
*/
class ChordProViewer : public juce::Component,
                       public juce::ChangeListener,
                       public juce::Button::Listener,
                       private ChordProPageView
{
public:
    explicit ChordProViewer (const LyricsServices& services);
    ~ChordProViewer() override;

    /** Asks for a file under the lyrics folder and opens it; with the songs in view it
        becomes the active song's file. */
    void loadFromFile();

    /** Asks where to save the text (proposing the active song's name) and writes it. True
        once the text is written; false when the user cancelled or the write failed (which
        is reported, the text staying as it was). */
    bool saveToFile();

    /** Opens a file: pending edits of the file open before are saved first. False, and
        nothing changed, when there is no such file or those edits could not be saved. */
    bool loadFile (const juce::File& file);

    /** Empties the viewer (the default page); pending edits are not saved. */
    void clear();

    /** Rebuilds the page from the text and saves an edited file; a failed save is
        reported. True when no text is left unsaved afterwards. */
    bool commitText();

    /** True while the editor holds text that is in no file: edits not yet written, edits
        whose write failed, or text typed with no file loaded. */
    bool hasUnsavedText() const;

    void updateTransposeLabel();

    //==============================================================================
    ChordProPageBuilder& getPage() noexcept              { return page; }
    const juce::String& getCurrentFile() const noexcept  { return page.currentFile; }
    int getTranspose() const noexcept                    { return page.transpose; }
    bool areSongsVisible() const noexcept                { return songsVisible; }
    int getSplitterPosition() const noexcept             { return splitterPosition; }

    juce::TabbedComponent& getTabs() noexcept            { return *tabs; }
    VXChordProBrowser& getPageView() noexcept            { return *pageView; }
    juce::CodeEditorComponent& getCodeEditor() noexcept  { return *codeEditor; }
    SongListPanel& getSongList() noexcept                { return *songList; }
    SplitComponent& getSplitter() noexcept               { return *splitter; }

    /** Every control of the strip, found by its component name ("btnTransposeUp"). */
    juce::Component* findControl (const juce::String& componentName) const;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    static constexpr const char* fileFilter = "*.vxchord;*.cpro;*.chopro;*.pro;*.crd;*.cho;*.txt";

private:
    void goToURL (const juce::String& url) override;
    void showTab (int tabIndex) override;

    void createControls();
    void createPages();
    juce::ImageButton* addImageButton (const juce::String& name, const juce::String& tooltip,
                                       const juce::Image& icon, juce::Colour hoverOverlay);
    juce::TextButton* addTextButton (const juce::String& name, const juce::String& text, const juce::String& tooltip);
    juce::Label* addLabel (const juce::String& name, const juce::String& text);

    template <typename ComponentType>
    ComponentType* adopt (std::unique_ptr<ComponentType> component)
    {
        auto* raw = component.get();
        controls.add (std::move (component));
        return raw;
    }

    void stepTranspose (int step);
    void rewriteChords (bool useSharps);
    void changeFontSize (int step);
    void setSongListWidth (int width);
    void toggleSongList();
    void toggleStayOnTop();
    void showSongListState();

    /** Stores a file inside the lyrics folder as the active song's file. */
    void assignToActiveSong (const juce::File& file);
    bool reportFailure (const juce::Result& result);

    juce::File getLyricsFolder() const;
    Song* getActiveSong() const;
    juce::PropertiesFile& userSettings() const;

    const LyricsServices services;
    juce::LookAndFeel_V1 tabsLookAndFeel;
    VXChordProStyleSheet styleSheet;
    ChordProPageBuilder page;
    std::unique_ptr<VXChordProTokenizer> tokenizer;
    std::unique_ptr<juce::TextEditor> cssEditor;
    juce::Image backgroundTexture;
    bool songsVisible = false;
    int splitterPosition = 300;

    juce::OwnedArray<juce::Component> controls;   // pnlMain, pnlControls, the labels and buttons
    juce::Component* pnlMain = nullptr;
    juce::Component* pnlControls = nullptr;
    juce::Label* lblTransposeAmount = nullptr;
    juce::Button* btnMakeTransposePermanent = nullptr;
    juce::Button* btnTransposeDown = nullptr;
    juce::Button* btnTransposeUp = nullptr;
    juce::Button* btnFontSmaller = nullptr;
    juce::Button* btnFontBigger = nullptr;
    juce::Button* btnLoad = nullptr;
    juce::Button* btnSave = nullptr;
    juce::Button* btnAllFlat = nullptr;
    juce::Button* btnAllSharp = nullptr;
    juce::Button* btnEnlargeSongList = nullptr;
    juce::Button* btnShrinkSongList = nullptr;
    juce::Button* btnShowSongList = nullptr;
    juce::Button* btnStayOnTop = nullptr;

    std::unique_ptr<SongListPanel> songList;
    std::unique_ptr<juce::TabbedComponent> tabs;
    std::unique_ptr<SplitComponent> splitter;
    VXChordProBrowser* pageView = nullptr;             // owned by tabs
    juce::CodeEditorComponent* codeEditor = nullptr;   // owned by tabs

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordProViewer)
};

} // namespace vux
