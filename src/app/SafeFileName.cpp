/*
 * Turns a title into a plain path component, character by character, and builds on that to suggest
 * a file that does not exist yet.
 */
#include "app/SafeFileName.h"

#include "app/FileChoosers.h"

namespace vux
{

juce::String SafeFileName::make (const juce::String& name)
{
    juce::String safe;
    int length = 0;

    for (auto c : name)
    {
        if (length++ == maxLength)
            break;

        // The range test is needed because isLetterOrDigit() also accepts letters beyond ASCII:
        // "Été 2" becomes "_t__2".
        safe << (c < 128 && juce::CharacterFunctions::isLetterOrDigit (c) ? c : (juce::juce_wchar) '_');
    }

    return safe.isEmpty() ? juce::String ("_") : safe;
}

juce::File SafeFileName::saveAsSuggestion (const juce::File& previous, const juce::String& title,
                                           const juce::String& extension)
{
    const auto folder = previous != juce::File() && previous.getParentDirectory().isDirectory()
                            ? previous.getParentDirectory()
                            : FileChoosers::getDocumentsFolder();

    // make() leaves no dot, so withFileExtension() cannot cut a title short: "Set 1.5" keeps its
    // end as "Set_1_5".
    return folder.getChildFile (make (title)).withFileExtension (extension).getNonexistentSibling (true);
}

} // namespace vux
