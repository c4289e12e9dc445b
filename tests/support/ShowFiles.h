#pragma once

#include <juce_core/juce_core.h>

namespace vux::test
{

/** Writes a show of empty rackspaces with these names, the first one active, as the program
    stores it. */
inline bool writeShowOfRackSpaces (const juce::File& show, const juce::StringArray& names)
{
    juce::XmlElement root ("VUXRACK");
    root.setAttribute ("version", 3.4);
    root.setAttribute ("activeRackSpace", 0);

    for (const auto& name : names)
        root.createNewChildElement ("RACKSPACE")->setAttribute ("name", name);

    return root.writeTo (show);
}

} // namespace vux::test
