#include "chordpro/ChordProItem.h"

#include "app/GuardedXmlReader.h"
#include "app/Utf8Text.h"
#include "chordpro/ChordProHtml.h"

#include <filesystem>

namespace vux
{

void TextChunk::writeHtml (std::string& out) const
{
    // The same as a span of the text's character references, written in one pass.
    out += ChordProHtml::openTag ("span", "lyrics");
    ChordProHtml::appendCharacterReferences (out, text, true);
    out += "</span>";
}

void ChordChunk::writeHtml (std::string& out) const
{
    std::string escaped;
    ChordProHtml::appendEscaped (escaped, text, true);
    ChordProHtml::appendSpan (out, escaped, "chord");
}

void MetaChunk::writeHtml (std::string& out) const
{
    // A comment is shown as the text it is: markup in a song file never takes effect.
    std::string escaped;
    ChordProHtml::appendEscaped (escaped, value, false);
    ChordProHtml::appendSpan (out, escaped, name);
}

juce::File IncludeChunk::findIncludedFile (const juce::String& path, const juce::File& folder)
{
    if (folder == juce::File() || ! juce::File::isAbsolutePath (path))
        return {};

    // Compared on canonical paths, so neither ".." nor a link inside the folder reaches a
    // file elsewhere.
    std::error_code error;
    const auto root = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);

    if (error)
        return {};

    // Read as the program reads any absolute path, so "~" stands for the home folder.
    const auto target = std::filesystem::canonical (juce::File (path).getFullPathName().toStdString(), error);

    if (error || ! std::filesystem::is_regular_file (target, error))
        return {};

    const auto relative = target.lexically_relative (root);

    if (relative.empty() || *relative.begin() == "..")
        return {};

    return juce::File (juce::String (target.string()));
}

void IncludeChunk::writeHtml (std::string& out) const
{
    const auto file = findIncludedFile (value, allowedFolder);

    juce::MemoryBlock contents;

    if (file == juce::File())
        return;

    // The included file is named by the document: only a regular file is read, never waiting.
    if (const auto read = GuardedXmlReader::readRegularFile (file, contents); read.failed())
        juce::Logger::writeToLog ("ChordPro include: " + read.getErrorMessage());
    else
        out += Utf8Text::fromData (contents.getData(), contents.getSize()).toStdString();
}

void ImageChunk::writeHtml (std::string& out) const
{
    // The element keeps its long-standing shape (no ">" before the div), but every value
    // from the file is escaped inside its quotes and cannot leave them.
    out += "<img src = \"";
    ChordProHtml::appendEscaped (out, src, false);
    out += "\"";

    for (const auto* name : { "width", "height" })
    {
        const auto found = attributes.find (name);

        if (found != attributes.end() && found->second.isNotEmpty())
        {
            out += " ";
            out += name;
            out += "=\"";
            ChordProHtml::appendEscaped (out, found->second, false);
            out += "\"";
        }
    }

    out += "<div classname=image>";
}

void StartOfChorus::writeHtml (std::string& out) const
{
    out += ChordProHtml::openTag ("div", "chorus");
}

void EndOfChorus::writeHtml (std::string& out) const
{
    out += "</div>";
}

} // namespace vux
