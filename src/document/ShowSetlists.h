#pragma once

#include "script/library/ScriptShowServices.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace vux
{

/** What the show asks of its setlists: upkeep when rackspaces and variations are removed or
    moved, the rackspaces that predictive loading keeps, the `SETLISTS` element of the Vux
    file, and what the scripts see of the active setlist and do with it. The setlist manager
    implements it and registers itself when it is built; until then the show has no
    setlists to tell or to save. Message thread.
*/
class ShowSetlists
{
public:
    virtual ~ShowSetlists() = default;

    /** The registered setlists, or null before any. */
    static ShowSetlists* getCurrent() noexcept                  { return current.load (std::memory_order_acquire); }

    /** Registers the setlists; they outlive the show. */
    static void setCurrent (ShowSetlists* setlists) noexcept    { current.store (setlists, std::memory_order_release); }

    virtual void clear() = 0;
    virtual void rackspaceRemoved (int removedIndex) = 0;
    virtual void variationRemoved (int rackspaceIndex, int removedVariation) = 0;
    virtual void rackspaceMoved (int from, int to) = 0;
    virtual void variationMoved (int rackspaceIndex, int from, int to) = 0;

    /** The rackspaces predictive loading keeps loaded in setlist mode. */
    virtual juce::Array<int> getWantedRackSpaces (int maxRackSpaces) const = 0;

    virtual std::unique_ptr<juce::XmlElement> createXml() const = 0;
    virtual void restoreFromXml (const juce::XmlElement& root) = 0;

    /** Fills in the setlist entries of the state the scripts read. */
    virtual void describeForScripts (ScriptShowServices::State& state) const = 0;

    /** A script's move in the active setlist; without one, nothing happens. */
    virtual void moveForScripts (ScriptShowServices::SetlistMove move, int partIndex) = 0;

private:
    inline static std::atomic<ShowSetlists*> current { nullptr };
};

} // namespace vux
