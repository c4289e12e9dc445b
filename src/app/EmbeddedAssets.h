#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vux
{

/** The pictures and fonts built into the program. The project draws them itself at build
    time (assets/generator) and the build places the files in the program's read-only data.
*/
class EmbeddedAssets
{
public:
    /** One built-in file: its name (for example "knob_blue.png") and its bytes. */
    struct Entry
    {
        const char* name;
        const char* begin;
        const char* end;
        const char* checksum;

        size_t getSize() const noexcept { return (size_t) (end - begin); }
    };

    /** The file of that name, or null. */
    static const Entry* find (juce::StringRef name);

    /** The picture of that name through the class library's image cache, so every caller
        shares one decoded image; an invalid image when there is no such picture.
    */
    static juce::Image getImage (juce::StringRef name);

    static const Entry* begin() noexcept  { return entries; }
    static const Entry* end() noexcept    { return entries + numEntries; }

private:
    // Defined in the generated EmbeddedAssetData.cpp.
    static const Entry entries[];
    static const int numEntries;
};

} // namespace vux
