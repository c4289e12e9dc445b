#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vux
{

/** Reads which LV2 plug-ins live in which bundle, from the bundles' manifests alone: no
    plug-in's own data or code is loaded, and nothing is written anywhere.

    Used by the host, to know each plug-in's bundle when it decides whether a listed plug-in
    is up to date, and by the scanner program, to describe a whole bundle in one run.
*/
class LV2BundleReader
{
public:
    struct Plugin
    {
        juce::String uri;
        juce::File bundle;
    };

    /** Every plug-in in the bundles directly inside the folders, in the order of their URIs.
        A plug-in found in two bundles is taken from the first folder that holds it, as LV2
        hosts search their path.
    */
    static std::vector<Plugin> readFolders (const juce::Array<juce::File>& folders);

    /** The URIs of the plug-ins in one bundle, in order. */
    static juce::StringArray readBundle (const juce::File& bundle);

    /** The newest modification time of the bundle folder and of everything inside it: what
        the description of each of its plug-ins keeps as its file time.
    */
    static juce::Time getNewestModificationTime (const juce::File& bundle);

private:
    static std::vector<Plugin> read (const juce::Array<juce::File>& bundles);
};

} // namespace vux
