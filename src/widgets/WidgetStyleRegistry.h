#pragma once

#include "widgets/WidgetStyleInfo.h"

#include <memory>
#include <vector>

namespace vux
{

/** The program-wide table of widget styles that the palette lists, by category in the order
    of registration. Message thread only.
*/
class WidgetStyleRegistry
{
public:
    static WidgetStyleRegistry& getInstance();

    /** Adds the entry to its category (made on first use) and to the list of all entries,
        and keeps it. */
    void registerWidgetStyle (std::unique_ptr<WidgetStyleInfo> style);

    /** The categories in the order their first entry came. */
    juce::StringArray getCategories() const;

    /** The entries of one category, in the order they came. */
    std::vector<const WidgetStyleInfo*> getStyles (const juce::String& category) const;

    /** Every entry, in the order they came. */
    std::vector<const WidgetStyleInfo*> getAllStyles() const;

    bool isEmpty() const noexcept { return entries.empty(); }

    /** Deletes every entry (the palette does so when it goes). */
    void clear();

private:
    WidgetStyleRegistry() = default;

    std::vector<std::unique_ptr<WidgetStyleInfo>> entries;

    JUCE_DECLARE_NON_COPYABLE (WidgetStyleRegistry)
};

/** The palette's registration call: adds the style to the process-wide registry. */
void registerWidgetStyle (std::unique_ptr<WidgetStyleInfo> style);

} // namespace vux
