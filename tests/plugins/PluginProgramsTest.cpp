// The programs of a VST3 plug-in that publishes none of its own: its ".vstpreset" files from
// the user's and the system's preset folders, chosen by index; and a plug-in's own programs.
#include "document/ShowFixture.h"
#include "document/RackSpaceGraph.h"
#include "plugins/HostedPluginSupport.h"
#include "plugins/PluginPrograms.h"

namespace vux
{
namespace
{
// Points the program lookup at two roots inside the test's temp folder, so presets installed on
// the machine play no part. The roots are only paths at first; each test creates the folders it
// needs.
struct VST3PresetPrograms : test::ShowFixture
{
    void SetUp() override
    {
        juce::VST3PluginFormat vst3;
        const auto found = test::scanOne (vst3, test::getTestVst3Bundle().getFullPathName());
        ASSERT_TRUE (found.has_value());
        description = *found;
        userRoot = folder.getFile().getChildFile ("home/.vst3/presets");
        systemRoot = folder.getFile().getChildFile ("usr/share/vst3/presets");
        // The roots are set through a static call and are not tied to an instance, so they would
        // carry over into later tests if TearDown did not reset them.
        PluginPrograms::setPresetRoots ({ userRoot, systemRoot });
    }

    void TearDown() override { PluginPrograms::setPresetRoots ({}); }

    // Gives null when the plug-in cannot be created; the error text is dropped. Each call makes an
    // independent instance, so one can write presets while another loads them.
    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::VST3PluginFormat vst3;
        juce::String error;
        return vst3.createInstanceFromDescription (description, 48000.0, 256, error);
    }

    /** A preset file of the test plug-in with its level at that value, as the plug-in's own
        preset call writes it. */
    static juce::MemoryBlock makePreset (juce::AudioPluginInstance& instance, float level)
    {
        // This changes the level of the instance passed in, so an instance whose loading is being
        // tested should not be used to make presets.
        instance.getParameters()[0]->setValue (level);

        // The visitor is called back only for a VST3 instance. For anything else the block stays
        // empty, which callers can tell from its size.
        struct Writer : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { preset = client.getPreset(); }
            juce::MemoryBlock preset;
        } writer;

        instance.getExtensions (writer);
        return writer.preset;
    }

    // The layout below both roots is maker, then plug-in name, both taken from the scanned
    // description.
    juce::File presetFolder (const juce::File& root) const
    {
        return root.getChildFile (description.manufacturerName).getChildFile (description.name);
    }

    PluginDescription description;
    juce::File userRoot, systemRoot;
};

TEST_F (VST3PresetPrograms, FilesOfBothFoldersAreTheProgramsSortedAndLoadable)
{
    auto maker = createInstance();
    ASSERT_NE (maker, nullptr);
    ASSERT_EQ (maker->getNumPrograms(), 0) << "the test plug-in publishes no programs of its own";

    // Runs parallel to the files below: levels[i] is stored in files[i], which later lets a file's
    // path be traced back to its level.
    const float levels[] = { 0.1f, 0.2f, 0.3f, 0.4f };
    const juce::File files[] = { presetFolder (userRoot).getChildFile ("b Bright.vstpreset"),
                                 presetFolder (userRoot).getChildFile ("A Warm.vstpreset"),
                                 presetFolder (userRoot).getChildFile ("c Dark.vstpreset"),
                                 presetFolder (systemRoot).getChildFile ("System.vstpreset") };

    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE (files[i].getParentDirectory().createDirectory());
        const auto preset = makePreset (*maker, levels[i]);
        ASSERT_GT (preset.getSize(), 0u);
        ASSERT_TRUE (files[i].replaceWithData (preset.getData(), preset.getSize()));
    }

    // Has another extension, so the count below must stay at 4.
    presetFolder (userRoot).getChildFile ("notes.txt").replaceWithText ("not a preset");

    // A fresh instance, because the maker's own level has been changed by writing the presets.
    auto instance = createInstance();
    ASSERT_EQ (PluginPrograms::getNumPrograms (*instance), 4);

    juce::StringArray expected;

    for (const auto& file : files)
        expected.add (file.getFullPathName());

    // Programs are ordered by full path, ignoring case. The user's files under "home" come before
    // the system's under "usr", giving A Warm, b Bright, c Dark and System.
    expected.sort (true);

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (PluginPrograms::getProgramName (*instance, i), expected[i]);

    EXPECT_EQ (PluginPrograms::getDisplayName (expected[0]), juce::File (expected[0]).getFileNameWithoutExtension());
    EXPECT_EQ (PluginPrograms::getCurrentProgram (*instance), -1);

    ASSERT_TRUE (PluginPrograms::setCurrentProgram (*instance, 1));
    EXPECT_EQ (PluginPrograms::getCurrentProgram (*instance), 1);
    // Index 1 is "b Bright", which is files[0], so the level to expect is 0.1. The lookup finds it
    // from the path and does not repeat the order by hand.
    const auto chosen = std::find_if (std::begin (files), std::end (files), [&] (const juce::File& f) { return f.getFullPathName() == expected[1]; });
    EXPECT_NEAR (instance->getParameters()[0]->getValue(), levels[chosen - std::begin (files)], 0.001f);

    // With four programs the last index is 3. A refused index must also leave the earlier choice
    // current.
    EXPECT_FALSE (PluginPrograms::setCurrentProgram (*instance, 4));
    EXPECT_EQ (PluginPrograms::getCurrentProgram (*instance), 1);
    // Told before the instance is destroyed at the end of the scope, while its pointer is still
    // valid.
    PluginPrograms::forget (instance.get());
}

TEST_F (VST3PresetPrograms, AFileTheLoaderRefusesIsNotMadeCurrent)
{
    const auto folderOfPresets = presetFolder (userRoot);
    ASSERT_TRUE (folderOfPresets.createDirectory());

    // A preset file of another plug-in: the loader checks the class id.
    auto preset = makePreset (*createInstance(), 0.3f);
    auto* bytes = static_cast<char*> (preset.getData());
    ASSERT_GT (preset.getSize(), 48u);
    // The byte is certain to change whatever it was, and it remains a hexadecimal digit, so the
    // file differs in its identity and not in its form.
    bytes[12] = (char) (bytes[12] == 'F' ? 'E' : 'F'); // inside the class id
    folderOfPresets.getChildFile ("Foreign.vstpreset").replaceWithData (preset.getData(), preset.getSize());
    folderOfPresets.getChildFile ("Broken.vstpreset").replaceWithText ("garbage");

    auto instance = createInstance();
    // Files are listed by name without being loaded, so both count as programs. Sorted, index 0 is
    // Broken and index 1 is Foreign, and each is refused only when it is chosen.
    ASSERT_EQ (PluginPrograms::getNumPrograms (*instance), 2);
    EXPECT_FALSE (PluginPrograms::setCurrentProgram (*instance, 0));
    EXPECT_FALSE (PluginPrograms::setCurrentProgram (*instance, 1));
    EXPECT_EQ (PluginPrograms::getCurrentProgram (*instance), -1);

    // A folder name from a maker or plug-in name never climbs out of the presets folder.
    for (const auto& f : PluginPrograms::getPresetFolders ("..", "../../etc"))
        EXPECT_TRUE (f.isAChildOf (userRoot) || f.isAChildOf (systemRoot)) << f.getFullPathName();

    PluginPrograms::forget (instance.get());
}

/** MDA ePiano, made by a format of its own, as a fresh start of the program makes it. */
std::unique_ptr<juce::AudioPluginInstance> createEPianoOfItsOwnStart()
{
    // A new format object for every call means that nothing found by an earlier one is reused. The
    // result is null when the plug-in is not installed.
    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, test::mdaEPiano);

    if (found.isEmpty())
        return nullptr;

    juce::String error;
    return format.createInstanceFromDescription (*found[0], 48000.0, 256, error);
}

// The name is compared without regard to case. A missing parameter fails the test and returns -1,
// which lies outside the 0 to 1 range of parameter values.
float parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (1024).equalsIgnoreCase (name))
            return parameter->getValue();

    ADD_FAILURE() << "no parameter " << name;
    return -1.0f;
}

TEST (LV2PresetPrograms, PresetsComeInOneOrderByNameAndTheChosenOneIsCurrent)
{
    const juce::StringArray byName { "Autopan", "Bright", "Default", "Mellow", "Tremolo" };

    // Two separate starts must give the same order, since a program is chosen by its index and
    // that index has to mean the same preset each time.
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE ("start " + juce::String (start));
        auto instance = createEPianoOfItsOwnStart();

        if (instance == nullptr)
            GTEST_SKIP() << "mda-lv2 is not installed";

        instance->prepareToPlay (48000.0, 256);
        ASSERT_EQ (PluginPrograms::getNumPrograms (*instance), byName.size());

        juce::StringArray listed, library;

        for (int i = 0; i < byName.size(); ++i)
        {
            listed.add (PluginPrograms::getProgramName (*instance, i));
            library.add (instance->getProgramName (i));
        }

        EXPECT_EQ (listed, byName);
        // The plug-in's own order is not relied on: its names are sorted first, so this compares
        // only which presets exist, while the check above compares the order.
        library.sort (true);
        EXPECT_EQ (library, byName) << "every preset the plug-in has, and no other";

        EXPECT_EQ (PluginPrograms::getCurrentProgram (*instance), -1) << "none chosen yet";

        // Mellow is the only preset with no hardness; Default has some.
        ASSERT_TRUE (PluginPrograms::setCurrentProgram (*instance, 3));
        EXPECT_EQ (PluginPrograms::getCurrentProgram (*instance), 3);
        EXPECT_NEAR (parameterNamed (*instance, "Hardness"), 0.0f, 1.0e-4f);

        ASSERT_TRUE (PluginPrograms::setCurrentProgram (*instance, 2));
        EXPECT_EQ (PluginPrograms::getCurrentProgram (*instance), 2);
        EXPECT_GT (parameterNamed (*instance, "Hardness"), 0.1f);

        EXPECT_FALSE (PluginPrograms::setCurrentProgram (*instance, 5));
        EXPECT_EQ (PluginPrograms::getCurrentProgram (*instance), 2);

        // Asked for from a script's thread: current at once, chosen on the message thread.
        PluginPrograms::requestProgram (*instance, 4);
        EXPECT_EQ (PluginPrograms::getCurrentProgram (*instance), 4);
        ASSERT_TRUE (PluginPrograms::setCurrentProgram (*instance, 4));
        EXPECT_EQ (PluginPrograms::getCurrentProgram (*instance), 4);

        PluginPrograms::forget (instance.get());
    }
}

} // namespace
} // namespace vux
