/*
 * Joins the lyrics window's controls, song list, web page and editor to the page builder, which
 * calls back through goToURL and showTab. Buttons change the builder's transpose, css or text and
 * render again, and a switch to the View tab commits the edits. loadFile and saveToFile keep
 * page.currentFile, page.lastFile and page.savedTextHash in step with the editor; the hash is what
 * tells unsaved edits from saved ones. Files that lie inside the lyrics folder can also be stored
 * in the active song as a reference relative to that folder.
 */
#include "chordpro/ChordProViewer.h"

#include "app/AppSettings.h"
#include "app/FileChoosers.h"
#include "app/Globals.h"
#include "app/SplitComponent.h"
#include "chordpro/ChordProLyricsFolder.h"
#include "chordpro/ChordProPageFolder.h"
#include "chordpro/ChordProTextFile.h"
#include "chordpro/SongListPanel.h"
#include "chordpro/VXChordProBrowser.h"
#include "chordpro/VXChordProTokenizer.h"
#include "document/RackSpaceManager.h"
#include "setlist/SetlistManager.h"
#include "widgets/VuxRackLookAndFeel.h"

namespace vux
{

namespace
{
enum class Icon { flagReturn, minus, plus, folder, disk, flat, sharp };

/** The strip's icons: a white ring around a symbol, drawn at 32 x 32. */
juce::Image drawIcon (Icon icon)
{
    juce::Image image (juce::Image::ARGB, 32, 32, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);
    g.drawEllipse (1.5f, 1.5f, 29.0f, 29.0f, 2.0f);

    const juce::PathStrokeType stroke (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path path;

    // Plus and minus are filled bars and return at once; the other icons only collect outlines,
    // which are stroked together after the switch.
    switch (icon)
    {
        case Icon::minus:
            path.addRectangle (9.0f, 14.5f, 14.0f, 3.0f);
            g.fillPath (path);
            return image;

        case Icon::plus:
            path.addRectangle (9.0f, 14.5f, 14.0f, 3.0f);
            path.addRectangle (14.5f, 9.0f, 3.0f, 14.0f);
            g.fillPath (path);
            return image;

        case Icon::flagReturn:
            path.startNewSubPath (11.0f, 24.0f);
            path.lineTo (11.0f, 8.0f);
            path.lineTo (22.0f, 11.5f);
            path.lineTo (11.0f, 15.0f);
            path.startNewSubPath (16.0f, 22.0f);
            path.lineTo (23.0f, 22.0f);
            path.lineTo (23.0f, 17.0f);
            path.startNewSubPath (16.0f, 22.0f);
            path.lineTo (18.5f, 19.5f);
            path.startNewSubPath (16.0f, 22.0f);
            path.lineTo (18.5f, 24.5f);
            break;

        case Icon::folder:
            path.startNewSubPath (8.0f, 23.0f);
            path.lineTo (8.0f, 10.0f);
            path.lineTo (13.0f, 10.0f);
            path.lineTo (15.0f, 12.5f);
            path.lineTo (24.0f, 12.5f);
            path.lineTo (24.0f, 23.0f);
            path.closeSubPath();
            path.startNewSubPath (8.0f, 15.5f);
            path.lineTo (24.0f, 15.5f);
            break;

        case Icon::disk:
            path.addRoundedRectangle (9.0f, 9.0f, 14.0f, 14.0f, 1.5f);
            path.addRectangle (12.0f, 9.0f, 8.0f, 4.5f);
            path.addRectangle (12.0f, 17.0f, 8.0f, 6.0f);
            break;

        case Icon::flat:
            path.startNewSubPath (12.5f, 7.0f);
            path.lineTo (12.5f, 24.0f);
            path.cubicTo (21.0f, 20.0f, 21.5f, 15.0f, 17.0f, 15.0f);
            path.cubicTo (15.0f, 15.0f, 13.5f, 16.0f, 12.5f, 17.5f);
            break;

        case Icon::sharp:
            path.startNewSubPath (13.5f, 8.0f);
            path.lineTo (12.5f, 24.0f);
            path.startNewSubPath (19.5f, 8.0f);
            path.lineTo (18.5f, 24.0f);
            path.startNewSubPath (9.0f, 14.0f);
            path.lineTo (23.0f, 12.0f);
            path.startNewSubPath (9.0f, 20.0f);
            path.lineTo (23.0f, 18.0f);
            break;
    }

    g.strokePath (path, stroke);
    return image;
}

constexpr int maximumSplitPosition = 2048;
// The buttons move the song list's edge in steps of 16 and stop at the limits: from 300, thirteen
// steps reach 508, and the next gives 512 rather than 524.
constexpr int songListStep = 16, narrowestSongList = 128, widestSongList = 512;
} // namespace

//==============================================================================
ChordProViewer::ChordProViewer (const LyricsServices& servicesToUse)
    : services (servicesToUse),
      styleSheet (services.settings),
      page (services.settings, *this)
{
    // The styles have to be in the sheet before toCss is called further down. The controls come
    // before the pages and the song list state, which set up buttons and panels made here.
    styleSheet.addDefaultStyles();
    createControls();

    // Without the application's own look and feel the texture stays invalid, and paint falls back
    // to a flat colour.
    if (auto* look = Globals::getLookAndFeel())
        backgroundTexture = look->getPanelBackgroundImage();

    createPages();

    songList = std::make_unique<SongListPanel> (services.setlists, services.globals.getActionBroadcaster());
    // The splitter gets plain pointers; the viewer keeps both panels, so they have to be made
    // before it and outlive it.
    splitter = std::make_unique<SplitComponent> (songList.get(), tabs.get(), maximumSplitPosition);

    // Both values are read before showSongListState, which applies them to the splitter and the
    // buttons.
    songsVisible = userSettings().getBoolValue ("cpSongsVisible", false);
    splitterPosition = userSettings().getIntValue ("cpSplitterPos", 300);
    showSongListState();
    pnlMain->addAndMakeVisible (*splitter);

    btnStayOnTop->setToggleState (userSettings().getBoolValue ("cpStayOnTop", false), juce::dontSendNotification);

    // Setting the size leads to resized(), which uses the panels and the labels, so it waits until
    // they exist.
    setSize (600, 400);
    page.css = styleSheet.toCss();
    cssEditor->setText (page.css, false);
    // Adding the first tab announced it; that is not the user choosing the page.
    tabs->getTabbedButtonBar().dispatchPendingMessages();
    tabs->getTabbedButtonBar().addChangeListener (this);
}

ChordProViewer::~ChordProViewer()
{
    // The width is saved even while the list is hidden, as hiding it doesn't change
    // splitterPosition. The keep-on-top choice is stored when it is toggled.
    userSettings().setValue ("cpSongsVisible", songsVisible);
    userSettings().setValue ("cpSplitterPos", splitterPosition);
    services.settings.saveIfNeeded();

    // The listener goes while the tab bar still exists, so no late tab change can reach a viewer
    // that is being taken down.
    tabs->getTabbedButtonBar().removeChangeListener (this);
    ChordProPageFolder::remove();

    // The splitter goes before the two components it was given. Resetting the tabs here also
    // deletes the browser and the editor while the document, tokenizer and look and feel they use
    // are still alive.
    splitter.reset();
    tabs.reset();
    songList.reset();
}

void ChordProViewer::createControls()
{
    const auto plus = drawIcon (Icon::plus), minus = drawIcon (Icon::minus);
    const juce::Colour green (0x64008000), red (0x64800000);

    // The creation order matters: the two panels and then the two fixed labels take the first four
    // places in controls, and resized() reaches those labels by index. A new control belongs after
    // them.
    pnlMain = adopt (std::make_unique<juce::Component> ("pnlMain"));
    pnlControls = adopt (std::make_unique<juce::Component> ("pnlControls"));
    addAndMakeVisible (*pnlMain);
    addAndMakeVisible (*pnlControls);

    addLabel ("new label", "Font size:");
    addLabel ("new label", "Transpose:");
    btnMakeTransposePermanent = addImageButton ("btnMakeTransposePermanent", "Save this transpose permanently",
                                                drawIcon (Icon::flagReturn), green);
    btnTransposeDown = addImageButton ("btnTransposeDown", "Transpose one semitone down", minus, red);
    btnTransposeUp = addImageButton ("btnTransposeUp", "Transpose one semitone up", plus, green);
    lblTransposeAmount = addLabel ("lblTransposeAmount", "0");
    btnFontSmaller = addImageButton ("btnFontSmaller", "Make the page's font smaller", minus, green);
    btnFontBigger = addImageButton ("btnFontBigger", "Make the page's font bigger", plus, green);
    btnLoad = addImageButton ("btnLoad", "Load from a file", drawIcon (Icon::folder), green);
    btnSave = addImageButton ("btnSave", "Save to a file", drawIcon (Icon::disk), red);
    btnAllFlat = addImageButton ("btnAllFlat", "Make all chords flat", drawIcon (Icon::flat), green);
    btnAllSharp = addImageButton ("btnAllSharp", "Make all chords sharp", drawIcon (Icon::sharp), green);
    btnEnlargeSongList = addTextButton ("btnEnlargeSongList", "|->", "Make song list wider");
    btnShrinkSongList = addTextButton ("btnShrinkSongList", "<-|", "Make song list narrower");
    btnShowSongList = addTextButton ("btnShowSongList", "SONGS", {});
    btnStayOnTop = addTextButton ("btnStayOnTop", "KEEP ON TOP", "Keep this window on top");

    btnShowSongList->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x16ffffff));
    btnStayOnTop->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x8000ff00));
}

juce::Label* ChordProViewer::addLabel (const juce::String& name, const juce::String& text)
{
    auto* label = adopt (std::make_unique<juce::Label> (name, text));
    // The labels only show text; none can be edited by clicking on it.
    label->setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    addAndMakeVisible (*label);
    return label;
}

juce::ImageButton* ChordProViewer::addImageButton (const juce::String& name, const juce::String& tooltip,
                                                   const juce::Image& icon, juce::Colour hoverOverlay)
{
    auto* button = adopt (std::make_unique<juce::ImageButton> (name));
    button->setTooltip (tooltip);
    // The button keeps the size set in resized() and scales the 32 pixel icon into it with its
    // proportions kept. The overlay colour shows only while the mouse is over the button.
    button->setImages (false, true, true,
                       icon, 1.0f, juce::Colours::transparentBlack,
                       icon, 1.0f, hoverOverlay,
                       icon, 1.0f, juce::Colours::transparentBlack);
    button->addListener (this);
    addAndMakeVisible (*button);
    return button;
}

juce::TextButton* ChordProViewer::addTextButton (const juce::String& name, const juce::String& text, const juce::String& tooltip)
{
    auto* button = adopt (std::make_unique<juce::TextButton> (name));
    button->setButtonText (text);
    button->setTooltip (tooltip);
    // The alpha of this colour is zero, so a button that is off shows just its grey text.
    button->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00a45c94));
    button->setColour (juce::TextButton::textColourOffId, juce::Colour (0xffa0a0a0));
    button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    // A click does not flip the toggle state by itself; the handlers set it from the real state,
    // so the button can't show something that did not happen.
    button->setClickingTogglesState (false);
    button->addListener (this);
    addAndMakeVisible (*button);
    return button;
}

void ChordProViewer::createPages()
{
    // The browser and the editor are handed to the tabs, which delete them. pageView and
    // codeEditor are plain pointers to them and hold only as long as the tabs do.
    auto browser = std::make_unique<VXChordProBrowser>();
    pageView = browser.get();

    cssEditor = std::make_unique<juce::TextEditor> ("cssEditor");
    cssEditor->setMultiLine (true, true);
    cssEditor->setReadOnly (false);
    cssEditor->setColour (juce::TextEditor::textColourId, juce::Colours::black);

    tokenizer = std::make_unique<VXChordProTokenizer>();
    // The editor works directly on the builder's document, so typed text is what the next render
    // or commit reads, with no copying in between.
    auto editor = std::make_unique<juce::CodeEditorComponent> (page.codeDocument, tokenizer.get());
    editor->setReadOnly (false);
    editor->setFont (editor->getFont().withHeight (14.0f));
    codeEditor = editor.get();

    tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    tabs->setLookAndFeel (&tabsLookAndFeel);
    tabs->addTab ("View", juce::Colour (0xff006000), browser.release(), true);
    tabs->addTab ("Edit", juce::Colour (0xffd3d3d3), editor.release(), true);
    // The View tab is chosen without a notification, as no text is there to commit yet.
    tabs->setCurrentTabIndex (0, false);
    tabs->setOutline (0);
}

juce::Component* ChordProViewer::findControl (const juce::String& componentName) const
{
    // The first control with the name wins, so a name shared by several controls finds just the
    // earliest of them.
    for (auto* control : controls)
        if (control->getName() == componentName)
            return control;

    return nullptr;
}

//==============================================================================
void ChordProViewer::paint (juce::Graphics& g)
{
    if (backgroundTexture.isValid())
        g.setTiledImageFill (backgroundTexture, 0, 0, 1.0f);
    else
        g.setColour (juce::Colour (0xff303030));

    g.fillRect (getLocalBounds());

    const auto panel = pnlControls->getBounds().toFloat();
    g.setColour (juce::Colour (0xff484848));
    g.drawRoundedRectangle (panel.translated (0.0f, 2.0f), 4.0f, 1.0f);
    g.setColour (juce::Colour (0xff1c1c1c));
    g.fillRoundedRectangle (panel, 4.0f);
    g.setColour (juce::Colour (0xff000000));
    g.drawRoundedRectangle (panel, 4.0f, 1.0f);

    g.setColour (juce::Colour (0x30f0ffff));

    // Three upright lines part the groups of controls, placed from the right edge like the
    // controls themselves: at a width of 600 they stand at 214, 410 and 468.
    for (const auto x : { getWidth() - 386, getWidth() - 190, getWidth() - 132 })
        g.fillRect (x, 10, 2, 26);
}

void ChordProViewer::resized()
{
    const auto w = getWidth(), h = getHeight();
    // A name that isn't found is skipped quietly, so a renamed control simply stays where it was;
    // the names here must match those in createControls.
    const auto place = [this] (const char* name, int x, int y, int width, int height)
    {
        if (auto* control = findControl (name))
            control->setBounds (x, y, width, height);
    };

    pnlMain->setBounds (0, 48, w, h - 47);
    // The strip and most controls are placed from the right edge and the song list buttons from
    // the left, so widening the window opens space between them.
    pnlControls->setBounds (w - 462, 6, 456, 32);
    place ("btnLoad", w - 452, 6, 32, 32);
    place ("btnSave", w - 422, 6, 32, 32);
    place ("lblTransposeAmount", w - 311, 10, 40, 24);
    place ("btnTransposeDown", w - 277, 10, 24, 24);
    place ("btnTransposeUp", w - 251, 10, 24, 24);
    place ("btnMakeTransposePermanent", w - 221, 11, 24, 24);
    place ("btnAllFlat", w - 184, 10, 24, 24);
    place ("btnAllSharp", w - 158, 10, 24, 24);
    place ("btnFontSmaller", w - 64, 10, 24, 24);
    place ("btnFontBigger", w - 38, 10, 24, 24);
    place ("btnShowSongList", 8, 12, 56, 24);
    place ("btnShrinkSongList", 59, 12, 34, 24);
    place ("btnEnlargeSongList", 87, 12, 34, 24);
    place ("btnStayOnTop", w - 86, 50, 78, 18);

    // The two labels share their component name; they were added font size first.
    controls[2]->setBounds (w - 130, 10, 72, 24);
    controls[3]->setBounds (w - 383, 10, 80, 24);
}

//==============================================================================
void ChordProViewer::buttonClicked (juce::Button* button)
{
    if (button == btnMakeTransposePermanent)
    {
        // With no transposition there is nothing to make permanent. Otherwise this does the same
        // as the flat button, so the stored chords are spelled with flats.
        if (page.transpose != 0)
            rewriteChords (false);
    }
    else if (button == btnTransposeDown)   stepTranspose (-1);
    else if (button == btnTransposeUp)     stepTranspose (1);
    else if (button == btnAllFlat)         rewriteChords (false);
    else if (button == btnAllSharp)        rewriteChords (true);
    else if (button == btnFontSmaller)     changeFontSize (-1);
    else if (button == btnFontBigger)      changeFontSize (1);
    else if (button == btnLoad)            loadFromFile();
    else if (button == btnSave)            saveToFile();
    else if (button == btnEnlargeSongList) setSongListWidth (juce::jmin (splitter->getSplitPosition() + songListStep, widestSongList));
    else if (button == btnShrinkSongList)  setSongListWidth (juce::jmax (splitter->getSplitPosition() - songListStep, narrowestSongList));
    else if (button == btnShowSongList)    toggleSongList();
    else if (button == btnStayOnTop)       toggleStayOnTop();
}

void ChordProViewer::stepTranspose (int step)
{
    // A step past 11 in either direction returns to 0, as twelve semitones give the same chord
    // names again: 11 and one up is 0, and so is -11 and one down.
    const auto next = page.transpose + step;
    page.transpose = (next > 11 || next < -11) ? 0 : next;
    updateTransposeLabel();
    // Only the page changes here; the editor's text keeps its chords until rewriteChords is
    // called.
    page.renderPage();
}

void ChordProViewer::rewriteChords (bool useSharps)
{
    // The transposition shown goes into the text itself. The commit inside this call renders while
    // page.transpose still has its old value, so the chords on that page are moved twice; setting
    // it to 0 and rendering again puts that right.
    const auto result = page.transposeText (page.transpose, useSharps);
    page.transpose = 0;
    updateTransposeLabel();
    page.renderPage();
    // The failure is reported last, once the label and the page agree with the rewritten text.
    reportFailure (result);
}

void ChordProViewer::changeFontSize (int step)
{
    styleSheet.changeFontSize (step);
    // The builder holds its own copy of the style text, so it has to be refreshed before the
    // render for the new size to appear.
    page.css = styleSheet.toCss();
    cssEditor->setText (page.css, true);
    page.renderPage();
}

void ChordProViewer::setSongListWidth (int width)
{
    splitter->setSplitPosition (width);
    // Remembered apart from the splitter, so the width comes back after the list was hidden and
    // when the window is next opened.
    splitterPosition = width;
}

void ChordProViewer::toggleSongList()
{
    songsVisible = ! songsVisible;
    showSongListState();
}

void ChordProViewer::showSongListState()
{
    // The width buttons are of use only while the list shows. Hiding it moves the splitter to 0
    // and leaves splitterPosition alone; with 300 stored, showing it again returns to 300.
    btnShrinkSongList->setVisible (songsVisible);
    btnEnlargeSongList->setVisible (songsVisible);
    splitter->setSplitPosition (songsVisible ? splitterPosition : 0);
    btnShowSongList->setToggleState (songsVisible, juce::dontSendNotification);
}

void ChordProViewer::toggleStayOnTop()
{
    // The viewer can change this only when its direct parent is a document window; anywhere else
    // the click has no effect.
    auto* window = dynamic_cast<juce::DocumentWindow*> (getParentComponent());

    if (window == nullptr)
        return;

    // The new state comes from the window, not from the button, so the two agree even if something
    // else changed the window.
    const auto onTop = ! window->isAlwaysOnTop();
    window->setAlwaysOnTop (onTop);
    btnStayOnTop->setToggleState (onTop, juce::dontSendNotification);
    userSettings().setValue ("cpStayOnTop", onTop);
    services.settings.saveIfNeeded();
}

void ChordProViewer::updateTransposeLabel()
{
    const auto amount = page.transpose;
    // A plus sign marks upward steps, as in "+3"; a negative number brings its own sign, and zero
    // has none.
    lblTransposeAmount->setText (amount > 0 ? "+" + juce::String (amount) : juce::String (amount), juce::dontSendNotification);
}

//==============================================================================
void ChordProViewer::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The tab bar sends its changes later, through the message loop, so the tab is looked at on
    // arrival. The commit's render asks for the View tab again, which is no change by then, so
    // this does not call itself in a circle.
    if (source == &tabs->getTabbedButtonBar() && tabs->getCurrentTabIndex() == ChordProPageBuilder::viewTab)
        commitText();
}

bool ChordProViewer::commitText()
{
    // The answer comes from comparing hashes, not from the result of the write. Text typed with no
    // current file therefore gives false without a warning, as no write was tried.
    reportFailure (page.commitText());
    return ! hasUnsavedText();
}

bool ChordProViewer::hasUnsavedText() const
{
    // Compares contents, so an edit that was typed and then taken back does not count as unsaved.
    return ChordProPageBuilder::hashText (page.codeDocument.getAllContent()) != page.savedTextHash;
}

bool ChordProViewer::reportFailure (const juce::Result& result)
{
    // Gives true when there was a failure to show. The message does not block, so the caller goes
    // on before the user has answered it.
    if (result.wasOk())
        return false;

    // Over the viewer, whose window may be kept above every other one.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle ("Lyrics file not saved")
                                      .withMessage (result.getErrorMessage()
                                                    + "\n\nYour edits are kept: save them to another file, or try again.")
                                      .withButton ("OK")
                                      .withAssociatedComponent (isShowing() ? this : nullptr),
                                  std::function<void (int)>());
    return true;
}

void ChordProViewer::goToURL (const juce::String& url)
{
    pageView->goToURL (url);
}

void ChordProViewer::showTab (int tabIndex)
{
    // The notification is what makes a switch to the View tab commit the text.
    tabs->setCurrentTabIndex (tabIndex, true);
}

//==============================================================================
bool ChordProViewer::loadFile (const juce::File& file)
{
    // A file is loaded exactly when there is a current file: an empty file's hash is 0 too.
    // Edits that could not be written stay rather than go with the file.
    if (page.currentFile.isNotEmpty() && ! commitText())
        return false;

    // When the file can't be read, the editor and the current file keep what they had.
    if (! page.chordPro.setFile (file.getFullPathName()))
        return false;

    page.lastFile = file.getFullPathName();
    // The history is cleared so that undo can't bring the previous song's text into this file.
    page.codeDocument.replaceAllContent (page.chordPro.source);
    page.codeDocument.clearUndoHistory();
    page.codeDocument.setSavePoint();
    showTab (ChordProPageBuilder::viewTab);
    page.renderPage();
    // Both fields are set before the message loop runs again. The tab change that showTab may have
    // sent then finds matching hashes and does not write the new text anywhere.
    page.currentFile = file.getFullPathName();
    // The hash is taken from the document, because later comparisons read the text from there too.
    page.savedTextHash = ChordProPageBuilder::hashText (page.codeDocument.getAllContent());
    return true;
}

void ChordProViewer::clear()
{
    // The text goes without being saved, so a caller that wants to keep edits commits them before
    // this.
    page.lastFile.clear();
    page.codeDocument.replaceAllContent ({});
    page.codeDocument.clearUndoHistory();
    showTab (ChordProPageBuilder::viewTab);
    page.renderPage();
    page.currentFile.clear();
    // 0 is the hash of empty text, so a cleared viewer has nothing unsaved.
    page.savedTextHash = 0;
}

juce::File ChordProViewer::getLyricsFolder() const
{
    return juce::File (services.settings.getChordFolder());
}

Song* ChordProViewer::getActiveSong() const
{
    auto* setlist = services.setlists.getActiveSetlist();
    // Null both when no setlist is active and when the setlist has no active song; callers check
    // for it.
    return setlist != nullptr ? setlist->getActiveSong() : nullptr;
}

juce::PropertiesFile& ChordProViewer::userSettings() const
{
    return *services.settings.userSettings;
}

void ChordProViewer::loadFromFile()
{
    const auto file = FileChoosers::chooseFileToOpen ("Select lyrics/chords file", {}, fileFilter);

    // The user cancelled, so the present text and file stay.
    if (file == juce::File())
        return;

    const auto folder = getLyricsFolder();

    // A song stores its file relative to the lyrics folder, so a file elsewhere could not be named
    // in it and is refused before anything is loaded.
    if (! ChordProLyricsFolder::contains (folder, file))
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "File not in the root lyrics/chord folder",
            "The file you selected is not within your selected root folder for song lyrics/chords files. "
            "You can only use files within that root folder. This helps for better portability and organization "
            "of your files.\n\nPlease select a file within: " + folder.getFullPathName() + " folder");
        return;
    }

    // The song takes the file only after it was loaded, and only in setlist mode or with the song
    // list in view; otherwise the file is just shown.
    if (loadFile (file) && (services.globals.isSetlistMode() || songsVisible))
        assignToActiveSong (file);
}

void ChordProViewer::assignToActiveSong (const juce::File& file)
{
    auto* song = getActiveSong();

    if (song == nullptr)
        return;

    const auto reference = ChordProLyricsFolder::makeReference (getLyricsFolder(), file);

    // An empty reference never overwrites the song's own, and choosing the same file again does
    // not mark the show as changed.
    if (reference.isNotEmpty() && reference != song->songCordsLyrics)
    {
        song->songCordsLyrics = reference;
        services.show.markChanged();
    }
}

bool ChordProViewer::saveToFile()
{
    const auto folder = getLyricsFolder();
    const auto previousFile = page.currentFile;

    // With no file yet, the chooser is offered one in the lyrics folder: a song called "Night"
    // gives "Night.pro", and no active song gives "Unknown.pro".
    if (page.currentFile.isEmpty())
    {
        // The song's name becomes one file name inside the folder, whatever it holds.
        auto* song = getActiveSong();
        const auto name = song != nullptr ? juce::File::createLegalFileName (song->songName + ".pro") : juce::String ("Unknown.pro");
        page.currentFile = folder.getFullPathName() + "/" + name;
    }

    // The chooser makes the lyrics folder when it does not exist yet.
    const auto target = FileChoosers::chooseFileToSave ("Select lyrics/chords file", juce::File (page.currentFile), fileFilter);

    if (target == juce::File())
        return false;

    // The text is taken once, so the hash stored at the end belongs to exactly what was written.
    const auto text = page.codeDocument.getAllContent();
    const auto result = ChordProTextFile::writeTo (target, text);

    if (! result.wasOk())
    {
        // A failed write must not leave the suggested name as the current file, or later commits
        // would aim at it.
        page.currentFile = previousFile;
        reportFailure (result);
        return false;
    }

    page.lastFile = target.getFullPathName();
    page.currentFile = page.lastFile;

    // Unlike loading, saving outside the lyrics folder is allowed: the file becomes the current
    // one and later commits go to it, but the song's reference is left as it was.
    if (! ChordProLyricsFolder::contains (folder, target))
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "File not saved to the root lyrics/chord folder",
            "The file you selected is not within your selected root folder for song lyrics/chords files. "
            "You can assign files within that root folder only. This helps for better portability and organization "
            "of your files.\n\nYour file is saved, but the song will not be able to load it automatically.");
    }
    else
    {
        assignToActiveSong (target);
    }

    // Set only after the write worked, so that the next commit has nothing to do until the text
    // changes.
    page.savedTextHash = ChordProPageBuilder::hashText (text);
    return true;
}

} // namespace vux
