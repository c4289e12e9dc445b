// The audio file player's editor on a real player: the Load button asks for a file and loads
// it, a file that fails shows why, the output and volume controls set the lane, Play, Stop
// and Loop act on the player, and the editor follows changes made elsewhere.
#include "internal/fileplayer/AudioFilePlayerAudioProcessor.h"
#include "ui/blocks/AudioFilePlayerEditor.h"

#include "internal/fileplayer/FilePlayerTestFiles.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{
// Builds a real player with its editor and a short sound on disk, and replaces the file dialog by
// a function that returns the chosen member. Tests set chosen, click a button by its component ID,
// and then read the player or the label. IDs count lanes from one while the player counts them
// from zero, so "btnLoadLane3" acts on lane 2.
struct FilePlayerEditor : ::testing::Test
{
    FilePlayerEditor()
    {
        folder.getFile().createDirectory();
        juce::AudioBuffer<float> samples (2, 4800);
        // AudioBuffer does not clear its memory on construction. The 4800 frames at 48 kHz are a
        // tenth of a second of silence, and the frame count is what the tests look for.
        samples.clear();
        const auto image = test::wavImage (samples, 48000.0);
        sound.replaceWithData (image.getData(), image.getSize());

        editor.reset (dynamic_cast<AudioFilePlayerEditor*> (player.createEditorIfNeeded()));
        // Reads the member on each call, so a test can change the choice between clicks without
        // setting the hook again.
        editor->chooseFile = [this] { return chosen; };
    }

    ~FilePlayerEditor() override
    {
        // The editor shows the player, so it has to be deleted first.
        editor.reset();
    }

    // Finds a control by ID and type; a missing ID or a control of another type fails here with
    // the ID in the message.
    template <typename Type>
    Type& child (const juce::String& id)
    {
        auto* found = dynamic_cast<Type*> (findIn (*editor, id));
        EXPECT_NE (found, nullptr) << id;
        return *found;
    }

    // Searches depth first and returns the first match, or null. JUCE's own findChildWithID looks
    // only at direct children, while this also reaches controls nested in panels.
    static juce::Component* findIn (juce::Component& parent, const juce::String& id)
    {
        for (auto* c : parent.getChildren())
        {
            if (c->getComponentID() == id)
                return c;

            if (auto* inner = findIn (*c, id))
                return inner;
        }

        return nullptr;
    }

    // triggerClick posts the click, so the messages are run before returning and callers can check
    // the result at once.
    void click (const juce::String& id)
    {
        child<juce::Button> (id).triggerClick();
        test::runPendingMessages();
    }

    // Declared before sound, whose initialiser builds its path from this folder.
    juce::TemporaryFile folder;
    juce::File sound { folder.getFile().getChildFile ("kick.wav") };
    juce::File chosen;
    // The flag selects the kind of block: false is the file player, true the metronome used in the
    // last test.
    AudioFilePlayerAudioProcessor player { false };
    std::unique_ptr<AudioFilePlayerEditor> editor;
};

// Takes one lane through a load, a cancelled choice and a failed load, then loads another lane
// without the editor.
TEST_F (FilePlayerEditor, LoadButtonsLoadTheChosenFileAndShowWhyOneFailed)
{
    ASSERT_NE (editor, nullptr);

    chosen = sound;
    click ("btnLoadLane3");
    EXPECT_EQ (player.getLaneInfo (2).file, sound.getFullPathName());
    EXPECT_EQ (player.getLaneInfo (2).frames, 4800);
    EXPECT_EQ (child<juce::Label> ("lblLaneFile3").getText(), "kick.wav");
    EXPECT_EQ (player.getSelectedLane(), 2);

    // An empty File is what a cancelled dialog returns.
    chosen = juce::File();
    click ("btnLoadLane3");
    EXPECT_EQ (player.getLaneInfo (2).frames, 4800) << "a cancelled choice changes nothing";

    chosen = folder.getFile().getChildFile ("gone.wav");
    click ("btnLoadLane3");
    // The file does not exist. The failed load also drops the sound the lane held, so its frames
    // go from 4800 to 0.
    EXPECT_EQ (player.getLaneInfo (2).frames, 0);
    EXPECT_TRUE (child<juce::Label> ("lblLaneFile3").getText().startsWith ("gone.wav - ")) << child<juce::Label> ("lblLaneFile3").getText();

    // Loaded elsewhere (a show being read): the editor follows through the player's update.
    ASSERT_TRUE (player.loadLaneFile (7, sound.getFullPathName(), sound.getFullPathName()));
    // Lane 7 is shown by label 8. No click ran the messages here, so the label is polled until the
    // update arrives.
    ASSERT_TRUE (test::dispatchUntil ([&] { return child<juce::Label> ("lblLaneFile8").getText() == "kick.wav"; }));
}

TEST_F (FilePlayerEditor, OutputVolumeAndTransportControlsActOnThePlayer)
{
    auto& output = child<juce::ComboBox> ("cmbLaneOutput1");
    // Item 1 is the pair 1/2 and item 6 is output 2 alone, which fits "Off", four pairs and eight
    // single outputs: 1 + 4 + 8 = 13.
    EXPECT_EQ (output.getNumItems(), 13);
    EXPECT_EQ (output.getItemText (0), "Off");
    EXPECT_EQ (output.getItemText (1), "1/2");
    EXPECT_EQ (output.getItemText (6), "2 (mono)");

    output.setSelectedItemIndex (7);
    // A combo box and a slider set without a notification argument notify asynchronously, so the
    // messages must run before the player is read.
    test::runPendingMessages();
    EXPECT_EQ (player.getLaneOutput (0), 7);

    child<juce::Slider> ("sldLaneVolume2").setValue (0.3);
    test::runPendingMessages();
    // Lane volumes start at parameter 25: lane index 1 is parameter 26, and lane index 4 is
    // parameter 29 further down.
    EXPECT_FLOAT_EQ (player.getParameters()[26]->getValue(), 0.3f);

    click ("btnPlay");
    EXPECT_TRUE (player.isPlaying());
    click ("btnStop");
    EXPECT_FALSE (player.isPlaying());

    click ("btnLoop");
    EXPECT_TRUE (player.getGlobalLoop());

    player.setLaneOutput (4, 2);
    player.setParameterValue (29, 0.8f);
    // Refreshed directly, so the two controls can be read without waiting for a posted update.
    editor->refresh();
    EXPECT_EQ (child<juce::ComboBox> ("cmbLaneOutput5").getSelectedItemIndex(), 2);
    // The parameter is a float and the slider holds a double, so 0.8 differs slightly between
    // them.
    EXPECT_NEAR (child<juce::Slider> ("sldLaneVolume5").getValue(), 0.8, 1.0e-6);
}

TEST (FilePlayerEditorOfAMetronome, ThereIsNone)
{
    AudioFilePlayerAudioProcessor metronome (true);
    EXPECT_EQ (metronome.createEditorIfNeeded(), nullptr);
}

} // namespace
} // namespace vux
