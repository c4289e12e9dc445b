/*
 * Checks how a PluginDescription converts to and from XML, how it takes over the class library's
 * own description, and how it forms its identifier string. The XML tests write a description with
 * createXml, look at single attributes where the written form matters, and load the element into a
 * fresh object. One helper fills a description with telling values and another compares two of
 * them field by field. The tests share no state, so they can run in any order.
 */
#include "plugins/KnownPluginList.h"

#include <gtest/gtest.h>

namespace vux
{
namespace
{

// The four flags are set opposite to what loading an element without attributes gives, so a flag
// lost on the way through XML shows up as a difference. A new field needs a non-default value here
// and a line in expectSameDescription, or its loss goes unnoticed.
PluginDescription makeDescription (const juce::String& name, const juce::String& file, int uid)
{
    PluginDescription desc;
    desc.name = name;
    desc.descriptiveName = name + " long";
    desc.pluginFormatName = "VST3";
    desc.category = "Fx";
    desc.manufacturerName = "Maker";
    desc.version = "1.2";
    desc.fileOrIdentifier = file;
    desc.setUid (uid);
    desc.isInstrument = true;
    // The two times differ by one millisecond, so swapping them would be caught, and both need
    // more than 32 bits, so cutting them short would be too.
    desc.lastFileModTime = juce::Time ((juce::int64) 0x18a0b0c0d0e);
    desc.lastInfoUpdateTime = juce::Time ((juce::int64) 0x18a0b0c0d0f);
    desc.numInputChannels = 2;
    desc.numOutputChannels = 6;
    desc.hasSharedContainer = true;
    desc.isEnabled = false;
    desc.useDelayedLoading = true;
    return desc;
}

// Uses EXPECT rather than ASSERT, so one run reports every field that differs.
void expectSameDescription (const PluginDescription& a, const PluginDescription& b)
{
    EXPECT_EQ (a.name, b.name);
    EXPECT_EQ (a.descriptiveName, b.descriptiveName);
    EXPECT_EQ (a.pluginFormatName, b.pluginFormatName);
    EXPECT_EQ (a.category, b.category);
    EXPECT_EQ (a.manufacturerName, b.manufacturerName);
    EXPECT_EQ (a.version, b.version);
    EXPECT_EQ (a.fileOrIdentifier, b.fileOrIdentifier);
    EXPECT_EQ (a.getUid(), b.getUid());
    EXPECT_EQ (a.isInstrument, b.isInstrument);
    EXPECT_EQ (a.lastFileModTime, b.lastFileModTime);
    EXPECT_EQ (a.lastInfoUpdateTime, b.lastInfoUpdateTime);
    EXPECT_EQ (a.numInputChannels, b.numInputChannels);
    EXPECT_EQ (a.numOutputChannels, b.numOutputChannels);
    EXPECT_EQ (a.hasSharedContainer, b.hasSharedContainer);
    EXPECT_EQ (a.isEnabled, b.isEnabled);
    EXPECT_EQ (a.useDelayedLoading, b.useDelayedLoading);
}

TEST (PluginDescriptionTest, EveryFieldSurvivesTheXmlFormIncludingTheFlags)
{
    const auto original = makeDescription ("Lead", "/plugins/Lead.vst3", -5);
    const auto xml = original.createXml();

    // The id is written as 32-bit two's complement hex: -5 is 2^32 - 5, which is fffffffb.
    EXPECT_EQ (xml->getStringAttribute ("uid"), "fffffffb");
    EXPECT_EQ (xml->getStringAttribute ("isEnabled"), "0");
    EXPECT_EQ (xml->getStringAttribute ("useDelayedLoading"), "1");

    PluginDescription readBack;
    ASSERT_TRUE (readBack.loadFromXml (*xml));
    expectSameDescription (original, readBack);

    // Copying is checked against the original as well, since a field missed by the copy
    // constructor would not show in the XML round trip.
    const PluginDescription copy (readBack);
    expectSameDescription (original, copy);
}

TEST (PluginDescriptionTest, AVstPluginIsNamedAsItReportsItselfNotAfterItsFile)
{
    // The class library names a VST plug-in after its file and keeps what the plug-in
    // reports as the descriptive name.
    struct Case { const char* format; const char* name; const char* descriptive; const char* expected; };
    // Only the VST rows may take the descriptive name, and a blank one falls back to the name. The
    // VST3 and LV2 rows keep their name although the descriptive one differs.
    const Case cases[] {
        { "VST",      "para-equalizer-x16-stereo", "LSP Parametric Equalizer x16 Stereo", "LSP Parametric Equalizer x16 Stereo" },
        { "VST",      "mono-synth",                "  ",                                  "mono-synth" },
        { "VST3",     "Wide Reverb",               "Wide Reverb (Stereo)",                "Wide Reverb" },
        { "LV2",      "MDA ePiano",                "ePiano by MDA",                       "MDA ePiano" },
        { "Internal", "MIDI In (OMNI)",            "OMNI",                                "MIDI In (OMNI)" },
    };

    for (const auto& c : cases)
    {
        juce::PluginDescription reported;
        reported.pluginFormatName = c.format;
        reported.name = c.name;
        reported.descriptiveName = c.descriptive;
        EXPECT_EQ (PluginDescription (reported).name, c.expected) << c.format << " " << c.name;
    }
}

// Loading has to fill the missing attribute from the name, otherwise the shortened form would lose
// the descriptive name.
TEST (PluginDescriptionTest, DescriptiveNameEqualToNameIsLeftOutAndReadBackAsTheName)
{
    auto desc = makeDescription ("Pad", "/p.so", 1);
    desc.descriptiveName = desc.name;
    const auto xml = desc.createXml();

    EXPECT_FALSE (xml->hasAttribute ("descriptiveName"));

    PluginDescription readBack;
    ASSERT_TRUE (readBack.loadFromXml (*xml));
    EXPECT_EQ (readBack.descriptiveName, "Pad");
}

TEST (PluginDescriptionTest, FlagsReadByTheirFirstCharacterAndDefaultWhenMissing)
{
    struct Case { const char* value; bool expected; };
    // Leading space and letter case don't matter, but a digit other than 1 counts as false: "2" is
    // not read as a non-zero number.
    const Case cases[] = { { "1", true }, { "true", true }, { "T", true }, { " yes", true }, { "Y", true },
                           { "0", false }, { "false", false }, { "no", false }, { "", false }, { "2", false } };

    for (const auto& c : cases)
    {
        // The lower-case tag is accepted just as the upper-case one below is.
        juce::XmlElement xml ("plugin");
        xml.setAttribute ("isEnabled", c.value);
        xml.setAttribute ("useDelayedLoading", c.value);

        PluginDescription desc;
        ASSERT_TRUE (desc.loadFromXml (xml));
        EXPECT_EQ (desc.isEnabled, c.expected) << c.value;
        EXPECT_EQ (desc.useDelayedLoading, c.expected) << c.value;
    }

    PluginDescription bare;
    ASSERT_TRUE (bare.loadFromXml (juce::XmlElement ("PLUGIN")));
    EXPECT_TRUE (bare.isEnabled);
    EXPECT_FALSE (bare.useDelayedLoading);
    EXPECT_FALSE (bare.isInstrument);
    EXPECT_FALSE (bare.hasSharedContainer);
}

TEST (PluginDescriptionTest, OtherElementsAreRefusedAndChangeNothing)
{
    auto desc = makeDescription ("Keep", "/k.so", 3);
    EXPECT_FALSE (desc.loadFromXml (juce::XmlElement ("PLUGINS")));
    EXPECT_EQ (desc.name, "Keep");
    // Still false from makeDescription; had the refused load reset the fields first, this would be
    // back at its default of true.
    EXPECT_FALSE (desc.isEnabled);
}

TEST (PluginDescriptionTest, IdentifierStringHashesTheFileAndWritesNegativeIdsInFull)
{
    PluginDescription desc;
    desc.pluginFormatName = "VST";
    desc.name = "Comp";
    desc.fileOrIdentifier = "ab";
    desc.setUid (-1);

    // "ab": 97 * 31 + 98 = 3105 = 0xc21.
    EXPECT_EQ (desc.createIdentifierString(), "VST-Comp-c21-ffffffff");

    // With no characters to add up, the file's hash stays 0, and both numbers are written as a
    // single digit without padding.
    desc.fileOrIdentifier = {};
    desc.setUid (0);
    EXPECT_EQ (desc.createIdentifierString(), "VST-Comp-0-0");
}

} // namespace
} // namespace vux
