#pragma once

#include "chordpro/ChordProAST.h"
#include "chordpro/ChordProPageBuilder.h"
#include "chordpro/ChordProPageView.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/ScopedTestSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vux::test
{

/** An item as a short text: "C " for a chord, "'la'" for lyrics, "{comment=Softly}" for a
    directive, "soc", "eoc", "img a.png width=100". */
inline std::string describeItem (const ChordProItem& item)
{
    if (item.isChord())
        return item.getText().toStdString();

    if (auto* text = dynamic_cast<const TextChunk*> (&item))
        return "'" + text->text.toStdString() + "'";

    if (auto* include = dynamic_cast<const IncludeChunk*> (&item))
        return "include " + include->value.toStdString();

    if (auto* meta = dynamic_cast<const MetaChunk*> (&item))
        return "{" + meta->name.toStdString() + "=" + meta->value.toStdString() + "}";

    if (auto* image = dynamic_cast<const ImageChunk*> (&item))
    {
        auto description = "img " + image->src.toStdString();

        for (const auto& [name, value] : image->attributes)
            description += " " + name.toStdString() + "=" + value.toStdString();

        return description;
    }

    if (dynamic_cast<const StartOfChorus*> (&item) != nullptr)
        return "soc";

    if (dynamic_cast<const EndOfChorus*> (&item) != nullptr)
        return "eoc";

    return "?";
}

using Lines = std::vector<std::vector<std::string>>;

inline Lines describeLines (const ChordProAST& document)
{
    Lines lines;

    for (const auto* line : document.lines)
    {
        auto& items = lines.emplace_back();

        for (const auto* item : line->items)
            items.push_back (describeItem (*item));
    }

    return lines;
}

/** Reads a text and gives what standard output showed meanwhile. */
inline std::string parseCapturingOutput (ChordProAST& document, const juce::String& text, int transpose = 0)
{
    document.source = text;
    document.transpose = transpose;
    ::testing::internal::CaptureStdout();
    document.parse();
    return ::testing::internal::GetCapturedStdout();
}

/** Stands in for the viewer's web browser and tab bar, and remembers what it was asked. */
struct RecordingPageView : public ChordProPageView
{
    void goToURL (const juce::String& url) override   { urls.add (url); }
    void showTab (int tabIndex) override              { tabs.push_back (tabIndex); }

    juce::StringArray urls;
    std::vector<int> tabs;
};

/** A fresh folder of the test's own, removed afterwards. */
struct ScopedFolder
{
    ScopedFolder() : folder (juce::File::createTempFile ("chordpro"))
    {
        folder.createDirectory();
    }

    ~ScopedFolder()    { folder.deleteRecursively(); }

    juce::File operator/ (const juce::String& name) const   { return folder.getChildFile (name); }

    const juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScopedFolder)
};

/** The bytes of a file, as they are on disk. */
inline std::string readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

/** A page builder on the test's own settings, its own temporary folder (TMPDIR) and its
    own lyrics folder. */
struct PageBuilderFixture : public ::testing::Test
{
    PageBuilderFixture()
    {
        settings.user().setValue ("chordFolder", lyrics.folder.getFullPathName());
    }

    /** Puts a file's text into the editor as the viewer does when it opens the file. */
    void load (const juce::File& file)
    {
        builder.codeDocument.replaceAllContent (file.loadFileAsString());
        builder.currentFile = file.getFullPathName();
        builder.savedTextHash = ChordProPageBuilder::hashText (builder.codeDocument.getAllContent());
    }

    ScopedFolder temporary;
    ScopedEnvironmentVariable tmpdir { "TMPDIR", temporary.folder.getFullPathName() };
    ScopedFolder lyrics;
    ScopedTestSettings settings;
    RecordingPageView view;
    ChordProPageBuilder builder { settings.get(), view };
};

} // namespace vux::test
