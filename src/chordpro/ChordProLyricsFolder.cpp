#include "chordpro/ChordProLyricsFolder.h"

#include <climits>
#include <cstdlib>
#include <memory>

namespace vux
{

namespace
{
juce::String realPathOf (const juce::String& path)
{
    std::unique_ptr<char, decltype (&std::free)> resolved (::realpath (path.toRawUTF8(), nullptr), &std::free);
    return resolved != nullptr ? juce::String::fromUTF8 (resolved.get()) : juce::String();
}
} // namespace

juce::String ChordProLyricsFolder::getCanonicalPath (const juce::File& file)
{
    // juce::File already folds "." and ".." textually; realpath() then resolves links on
    // the part that exists.
    auto existing = file;
    juce::StringArray missing;

    while (! existing.exists() && ! existing.isSymbolicLink() && existing.getParentDirectory() != existing)
    {
        missing.insert (0, existing.getFileName());
        existing = existing.getParentDirectory();
    }

    auto path = realPathOf (existing.getFullPathName());

    if (path.isEmpty())
        return {};

    for (const auto& name : missing)
        path = juce::File (path).getChildFile (name).getFullPathName();

    return path;
}

bool ChordProLyricsFolder::contains (const juce::File& folder, const juce::File& file)
{
    if (folder == juce::File() || file == juce::File() || ! folder.isDirectory())
        return false;

    const auto folderPath = getCanonicalPath (folder);
    const auto filePath = getCanonicalPath (file);

    if (folderPath.isEmpty() || filePath.isEmpty())
        return false;

    return juce::File (filePath).isAChildOf (juce::File (folderPath));
}

juce::File ChordProLyricsFolder::resolveReference (const juce::File& folder, const juce::String& reference)
{
    if (reference.isEmpty() || folder == juce::File())
        return {};

    // The reference is always taken below the folder, with or without its leading slash;
    // the text is joined rather than passed to getChildFile(), which would take an absolute
    // reference as it stands.
    const juce::File joined (folder.getFullPathName() + "/" + reference);

    if (! joined.existsAsFile() || ! contains (folder, joined))
        return {};

    return juce::File (getCanonicalPath (joined));
}

juce::String ChordProLyricsFolder::makeReference (const juce::File& folder, const juce::File& file)
{
    const auto folderPath = getCanonicalPath (folder);
    const auto filePath = getCanonicalPath (file);

    if (folderPath.isEmpty() || ! filePath.startsWith (folderPath))
        return {};

    auto reference = filePath.substring (folderPath.length());
    return reference.startsWithChar ('/') ? reference : "/" + reference;
}

} // namespace vux
