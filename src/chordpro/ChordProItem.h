#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>

namespace vux
{

/** One item of a ChordPro line: lyrics, a chord or a directive.

    getText() is the plain text the item takes up in the lyrics row of the page, which is
    what chords are aligned against; writeHtml() appends the item's own HTML.
*/
class ChordProItem
{
public:
    explicit ChordProItem (bool breaksRow) noexcept : needsBreak (breaksRow) {}
    virtual ~ChordProItem() = default;

    virtual bool isChord() const noexcept          { return false; }
    virtual juce::String getText() const           { return {}; }
    virtual void writeHtml (std::string& out) const = 0;

    /** Whether a page row showing this item ends with a line break. */
    const bool needsBreak;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordProItem)
};

//==============================================================================
/** Lyrics between other items; written as character references. */
class TextChunk final : public ChordProItem
{
public:
    explicit TextChunk (const juce::String& t) : ChordProItem (true), text (t) {}

    juce::String getText() const override          { return text; }
    void writeHtml (std::string& out) const override;

    const juce::String text;
};

/** A chord as shown: padded with spaces and, when the page is transposed, transposed. */
class ChordChunk final : public ChordProItem
{
public:
    explicit ChordChunk (const juce::String& t) : ChordProItem (true), text (t) {}

    bool isChord() const noexcept override         { return true; }
    juce::String getText() const override          { return text; }
    void writeHtml (std::string& out) const override;

    const juce::String text;
};

/** A directive without a meaning of its own ("comment" and the like): its value in a span
    whose class is the directive's name. */
class MetaChunk : public ChordProItem
{
public:
    MetaChunk (const juce::String& n, const juce::String& v) : ChordProItem (true), name (n), value (v) {}

    juce::String getText() const override          { return value; }
    void writeHtml (std::string& out) const override;

    const juce::String name;
    const juce::String value;
};

/** An include directive: the named file's text is put into the page as it stands, but only
    when the file lies inside the lyrics folder the reader was given. */
class IncludeChunk final : public MetaChunk
{
public:
    IncludeChunk (const juce::String& path, const juce::File& lyricsFolder)
        : MetaChunk ("include", path), allowedFolder (lyricsFolder) {}

    juce::String getText() const override          { return {}; }
    void writeHtml (std::string& out) const override;

    /** The file to include, or none when the path is not absolute, names no file or leads
        (through links or "..") outside the folder. */
    static juce::File findIncludedFile (const juce::String& path, const juce::File& folder);

    const juce::File allowedFolder;
};

/** An image directive. */
class ImageChunk final : public ChordProItem
{
public:
    using Attributes = std::map<juce::String, juce::String>;

    ImageChunk (const juce::String& source, Attributes attributesToUse)
        : ChordProItem (false), src (source), attributes (std::move (attributesToUse)) {}

    void writeHtml (std::string& out) const override;

    const juce::String src;
    const Attributes attributes;
};

/** The soc directive: opens the chorus block. */
class StartOfChorus final : public ChordProItem
{
public:
    StartOfChorus() noexcept : ChordProItem (false) {}
    void writeHtml (std::string& out) const override;
};

/** The eoc directive: closes the chorus block. */
class EndOfChorus final : public ChordProItem
{
public:
    EndOfChorus() noexcept : ChordProItem (false) {}
    void writeHtml (std::string& out) const override;
};

} // namespace vux
