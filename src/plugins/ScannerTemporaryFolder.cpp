#include "plugins/ScannerTemporaryFolder.h"

#include <cstdlib>
#include <string>

namespace vux
{

ScannerTemporaryFolder::ScannerTemporaryFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + "XXXXXX")
                       .getFullPathName().toStdString();

    // Made at once and for the user only: no other user can slip a link in under its name.
    if (::mkdtemp (pattern.data()) != nullptr)
        folder = juce::File (juce::String (juce::CharPointer_UTF8 (pattern.c_str())));
}

ScannerTemporaryFolder::~ScannerTemporaryFolder()
{
    remove();
}

void ScannerTemporaryFolder::remove()
{
    if (folder != juce::File())
        folder.deleteRecursively();

    folder = juce::File();
}

} // namespace vux
