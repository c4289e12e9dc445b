#include "platform/ProgramFiles.h"

namespace vux
{

namespace
{
// The installed layout relative to the executable's folder; the install rules of the top
// CMakeLists.txt put the files there.
constexpr const char* installedScanner = "../lib/vuxstage/vrplscn";
constexpr const char* installedResources = "../share/vuxstage/Resources";

juce::File besideOrInstalled (const juce::File& executable, const char* besideName, const char* installedPath, bool folder)
{
    const auto beside = executable.getSiblingFile (besideName);
    const auto installed = executable.getParentDirectory().getChildFile (installedPath);
    const auto there = [folder] (const juce::File& f) { return folder ? f.isDirectory() : f.existsAsFile(); };

    if (! there (beside) && there (installed))
        return installed;

    return beside;
}
} // namespace

juce::File ProgramFiles::getExecutable()
{
    // The class library names the executable after the first argument, which is a bare name
    // when the program was started through PATH.
    if (const auto path = juce::File ("/proc/self/exe").getLinkedTarget(); path.existsAsFile())
        return path;

    return juce::File::getSpecialLocation (juce::File::currentExecutableFile);
}

juce::File ProgramFiles::findScannerProgramFor (const juce::File& executable)
{
    return besideOrInstalled (executable, "vrplscn", installedScanner, false);
}

juce::File ProgramFiles::findResourcesFolderFor (const juce::File& executable)
{
    return besideOrInstalled (executable, "Resources", installedResources, true);
}

juce::File ProgramFiles::getScannerProgram()
{
    return findScannerProgramFor (getExecutable());
}

juce::File ProgramFiles::getResourcesFolder()
{
    return findResourcesFolderFor (getExecutable());
}

} // namespace vux
