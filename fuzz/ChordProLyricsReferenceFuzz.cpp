// A song's lyrics reference as a show file gives it: whatever the text, the file it resolves
// to lies inside the lyrics folder, and never in the sibling folder that shares its prefix.
#include "chordpro/ChordProLyricsFolder.h"

#include <cstdint>

namespace
{
struct Folders
{
    Folders()
    {
        lyrics.getChildFile ("Sets").createDirectory();
        lyrics.getChildFile ("Sets/Song.pro").replaceWithText ("[C]x\n");
        lyrics.getChildFile ("Song.pro").replaceWithText ("[C]x\n");
        sibling.createDirectory();
        sibling.getChildFile ("Song.pro").replaceWithText ("[C]x\n");
        base.getChildFile ("outside.pro").replaceWithText ("[C]x\n");
        sibling.getChildFile ("Song.pro").createSymbolicLink (lyrics.getChildFile ("link.pro"), true);
        sibling.createSymbolicLink (lyrics.getChildFile ("folderlink"), true);
    }

    ~Folders()  { base.deleteRecursively(); }

    const juce::File base { juce::File::createTempFile ("lyricsfuzz") };
    const juce::File lyrics { base.getChildFile ("Lyrics") };
    const juce::File sibling { base.getChildFile ("LyricsX") };
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const Folders folders;

    if (size > 4096)
        return 0;

    const auto reference = juce::String::createStringFromData (data, (int) size);
    const auto file = vux::ChordProLyricsFolder::resolveReference (folders.lyrics, reference);

    if (file == juce::File())
        return 0;

    const auto lyricsPath = vux::ChordProLyricsFolder::getCanonicalPath (folders.lyrics);

    if (! file.existsAsFile() || ! file.getFullPathName().startsWith (lyricsPath + "/"))
        __builtin_trap();

    // What a song stores for the file resolves to the same file.
    const auto stored = vux::ChordProLyricsFolder::makeReference (folders.lyrics, file);

    if (vux::ChordProLyricsFolder::resolveReference (folders.lyrics, stored) != file)
        __builtin_trap();

    return 0;
}
