/*
 * Keeps the palette entries in a single vector in registration order and answers each query by
 * walking it, so categories are worked out anew every time. The registry owns the entries and
 * hands out plain pointers, which dangle after clear().
 */
#include "widgets/WidgetStyleRegistry.h"

namespace vux
{

WidgetStyleRegistry& WidgetStyleRegistry::getInstance()
{
    static WidgetStyleRegistry registry;
    return registry;
}

void WidgetStyleRegistry::registerWidgetStyle (std::unique_ptr<WidgetStyleInfo> style)
{
    // A null entry is dropped here, which lets the loops below dereference without a check.
    if (style != nullptr)
        entries.push_back (std::move (style));
}

juce::StringArray WidgetStyleRegistry::getCategories() const
{
    juce::StringArray categories;

    // Entries of Knobs, Sliders, Knobs give Knobs, Sliders; the comparison is case-sensitive.
    for (const auto& entry : entries)
        categories.addIfNotAlreadyThere (entry->category);

    return categories;
}

std::vector<const WidgetStyleInfo*> WidgetStyleRegistry::getStyles (const juce::String& category) const
{
    std::vector<const WidgetStyleInfo*> styles;

    for (const auto& entry : entries)
        if (entry->category == category)
            styles.push_back (entry.get());

    return styles;
}

std::vector<const WidgetStyleInfo*> WidgetStyleRegistry::getAllStyles() const
{
    std::vector<const WidgetStyleInfo*> styles;

    for (const auto& entry : entries)
        styles.push_back (entry.get());

    return styles;
}

void WidgetStyleRegistry::clear()
{
    entries.clear();
}

void registerWidgetStyle (std::unique_ptr<WidgetStyleInfo> style)
{
    WidgetStyleRegistry::getInstance().registerWidgetStyle (std::move (style));
}

} // namespace vux
