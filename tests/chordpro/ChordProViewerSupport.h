#pragma once

#include "chordpro/ChordProViewer.h"
#include "chordpro/VXChordProBrowser.h"
#include "ChordProTestSupport.h"
#include "setlist/SetlistTestSupport.h"
#include "support/ModalAnswers.h"

namespace vux::test
{

/** Answers a box with its "OK" button. */
inline ModalAnswers::Answer clickOK()
{
    return [] (juce::Component& modal) { ModalAnswers::clickButton (modal, "OK"); };
}

/** The lyrics viewer's world: the program's real setlists and show, the settings file, a
    lyrics folder and a temporary folder of the test's own, on the test display. */
class LyricsFixture : public SetlistFixture
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display (scripts/test starts Xvfb)";

        SetlistFixture::SetUp();
        settings().setValue ("chordFolder", lyrics.getFullPathName());
        ASSERT_TRUE (lyrics.createDirectory());
    }

    void TearDown() override
    {
        SetlistFixture::TearDown();
        settings().removeValue ("chordFolder");
    }

    /** The program's own services, as the program hands them to the lyrics window. */
    static LyricsServices services()
    {
        return { Globals::getInstance(), AppSettings::getInstance(), show(), setlists() };
    }

    /** Writes a lyrics file (LF line ends) and gives it. */
    juce::File writeLyrics (const juce::String& relativePath, const juce::String& text) const
    {
        const auto file = lyrics.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (text, false, false, "\n"));
        return file;
    }

    /** The chords of the page last built, in order. */
    static juce::StringArray chordsOnPage (ChordProViewer& viewer)
    {
        juce::StringArray chords;

        for (const auto* line : viewer.getPage().chordPro.lines)
            for (const auto* item : line->items)
                if (item->isChord())
                    chords.add (item->getText().trim());

        return chords;
    }

    /** Clicks a control of the strip as the mouse would, and lets the click through. */
    static void press (ChordProViewer& viewer, const juce::String& name)
    {
        auto* button = dynamic_cast<juce::Button*> (viewer.findControl (name));
        ASSERT_NE (button, nullptr) << name;
        button->triggerClick();
        runPendingMessages();
    }

    ScopedFolder temporary;
    ScopedEnvironmentVariable tmpdir { "TMPDIR", temporary.folder.getFullPathName() };
    ScopedFolder base;
    const juce::File lyrics { base / "Lyrics" };
};

} // namespace vux::test
