#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class AppSettings;
class Setlist;
class SetlistManager;
class Song;
class SongPart;

/** What the setlist views and song dialogs share: finding their objects again and the time
    controls of the two song dialogs. The numerator's editing and reading and the modal
    dialog window are the rackspace dialogs' own (BrowserControls). Message thread only. */
namespace SetlistViewSupport
{
    /** The active setlist, or null. */
    Setlist* getActiveSetlist (const SetlistManager& setlists);

    /** The active setlist's active song, or null when either index names nothing. */
    Song* getActiveSong (const SetlistManager& setlists);

    /** The song of the show with that uid, or null once it has been deleted. */
    Song* findSongByUid (const SetlistManager& setlists, const juce::String& uid);

    /** True when program numbers are shown counting from 0. */
    bool isZeroBasedPC (const AppSettings& settings);

    /** The look's background texture behind the setlist views; invalid without the look. */
    juce::Image getBackgroundTexture();

    /** Tiles the texture over the whole area from its top-left corner, or fills it plainly
        without one. */
    void fillWithTexture (juce::Graphics& g, const juce::Image& texture);

    /** The list-box text colour of the component or its parents with its alpha multiplied. */
    juce::Colour getListTextColour (const juce::Component& component, float alphaFactor);

    //==============================================================================
    /** A caption in a plain 15-point font. */
    void setUpCaption (juce::Component& parent, juce::Label& label, const juce::String& text);

    /** A value box with increment and decrement buttons and its text box on the left. */
    void setUpValueBox (juce::Component& parent, juce::Slider& slider, double minimum, double maximum, double step);

    /** The beats-per-bar label, edited in place on a single click. */
    void setUpNumerator (juce::Component& parent, juce::Label& label, juce::Label::Listener& listener);

    /** The beat unit chooser with "1" to "64". */
    void setUpDenominator (juce::Component& parent, juce::ComboBox& box);

    /** Shows the beat unit; a value that is not an item shows as plain text. */
    void showDenominator (juce::ComboBox& box, int denominator);

    /** The beat unit the chooser shows; 4 when its text is not a number. */
    int readDenominator (const juce::ComboBox& box);

    /** Ends the modal run of the dialog window that holds the content. */
    void endDialog (juce::Component& content, int result);

    /** Selects the editor's text and gives it the focus on the first paints of a dialog, so
        that it is ready for typing once the window shows. */
    void focusWhileOpening (juce::TextEditor& editor, int& paintCount);

    /** A warning box that does not block the caller. */
    void showWarningLater (const juce::String& title, const juce::String& message);
}

} // namespace vux
