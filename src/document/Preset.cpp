/*
 * Stores two values for each panel widget of a rackspace, the current one and the one to use on
 * load, and puts them back on the widgets. Capturing refreshes the first and keeps the second;
 * applying chooses between them by the widget's flags. The XML form refers to widgets by id, which
 * findWidget turns back into widgets of the owning rackspace. Entries are used without a null
 * check, so a widget has to be taken out with removeWidget before it goes.
 */
#include "document/Preset.h"

#include "document/ProgramChangeMap.h"
#include "document/RackSpace.h"
#include "document/RackSpaceManager.h"
#include "widgets/VuxRackWidget.h"
#include "app/NumberText.h"

#include <algorithm>
#include <map>

namespace vux
{

Preset::Preset (RackSpace* ownerRackSpace, const juce::String& presetName)
    : owner (ownerRackSpace), name (presetName)
{
}

void Preset::captureWidgetValues()
{
    if (owner == nullptr)
        return;

    // Load values are set aside before the list is cleared, as the widgets cannot supply them. An
    // entry with value 0.3 and load value 0.8 whose widget now stands at 0.5 becomes 0.5 and 0.8;
    // a widget new to the preset gets 0.5 for both.
    std::map<juce::uint32, float> loadValues;

    for (const auto& entry : values)
        loadValues[entry.widget->getRuntimeId()] = entry.onLoadValue;

    values.clearQuick();

    for (auto* widget : owner->getPanelWidgets())
    {
        const auto known = loadValues.find (widget->getRuntimeId());
        const auto value = widget->getValue();
        values.add ({ widget, value, known != loadValues.end() ? known->second : value });
    }
}

void Preset::resetToLoadValuesOnActivation()
{
    for (auto& entry : values)
        if (entry.widget->updateOnActivateRackspace)
            entry.value = entry.onLoadValue;
}

bool Preset::holdsWidgetValues() const
{
    // Also true for a preset without entries.
    return std::all_of (values.begin(), values.end(),
                        [] (const PresetParam& entry) { return entry.widget->showsStoredValue (entry.value); });
}

bool Preset::applyEntry (const PresetParam& entry, bool useLoadValues, bool ignoreLoadValues, bool showIsLoading)
{
    auto& widget = *entry.widget;
    float chosen = entry.value;

    // Tested before ignoresVariations, so a widget that ignores variations can still receive its
    // load value. With value 0.2, load value 0.7 and only updateOnLoadVux set, the widget gets 0.7
    // while the show loads and 0.2 afterwards, provided useLoadValues is on and ignoreLoadValues
    // off.
    if (useLoadValues && ! ignoreLoadValues && (widget.updateOnActivateRackspace || (widget.updateOnLoadVux && showIsLoading)))
        chosen = entry.onLoadValue;
    else if (widget.ignoresVariations)
        return false;

    widget.setWidgetValue ({}, juce::jlimit (0.0f, 1.0f, chosen));
    return true;
}

void Preset::applyValues (bool useLoadValues) const
{
    const auto* manager = owner != nullptr ? owner->getShow() : nullptr;
    // Without an owner or a show this counts as not loading, which leaves updateOnLoadVux without
    // effect.
    const auto loading = manager != nullptr && manager->isLoading();

    for (const auto& entry : values)
        applyEntry (entry, useLoadValues, false, loading);
}

void Preset::applyAsSnapshot() const
{
    for (const auto& entry : values)
        if (! entry.widget->ignoresVariations)
            entry.widget->setWidgetValue ({}, juce::jlimit (0.0f, 1.0f, entry.value));
}

void Preset::removeWidget (const VuxRackWidget* widget)
{
    // Runs backwards because removing an entry shifts the later ones down.
    for (int i = values.size(); --i >= 0;)
        if (values.getReference (i).widget == widget)
            values.remove (i);
}

std::unique_ptr<juce::XmlElement> Preset::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> ("PRESET");
    element->setAttribute ("name", name);

    if (owner != nullptr)
    {
        // The index is negative when this preset is not one of the owner's variations, and no
        // program change is written then.
        const auto variationIndex = owner->getVariations().indexOf (this);
        auto* manager = owner->getShow();

        if (variationIndex >= 0 && manager != nullptr)
        {
            const auto key = manager->getProgramChangeForVariation (manager->indexOfRackSpace (owner), variationIndex);

            if (key >= 0)
                element->setAttribute ("pcNumber", key);
        }
    }

    for (const auto& entry : values)
    {
        auto* param = element->createNewChildElement ("PARAM");
        param->setAttribute ("widgetId", (int) entry.widget->getRuntimeId());
        param->setAttribute ("value", (double) entry.value);
        param->setAttribute ("onLoadValue", (double) entry.onLoadValue);
    }

    return element;
}

VuxRackWidget* Preset::findWidget (int widgetId, const RackSpace& owner)
{
    // The runtime id is what createXml writes, so it is tried first. The lookup is not limited to
    // one rackspace, hence the owner check; the saved id is the fallback.
    if (auto* widget = VuxRackWidget::getWidgetWithId ((juce::uint32) widgetId); widget != nullptr && widget->getRackSpace() == &owner)
        return widget;

    for (auto* widget : owner.getPanelWidgets())
        if (widget->getSavedId() == (juce::uint32) widgetId)
            return widget;

    return nullptr;
}

std::unique_ptr<Preset> Preset::createFromXml (const juce::XmlElement& element, RackSpace& owner, int& programChange)
{
    auto preset = std::make_unique<Preset> (&owner, element.getStringAttribute ("name"));

    programChange = NumberText::intAttribute (element, "pcNumber", -1);

    // The remainder modulo 256 must be at most 127: 200 is turned into -1, while 300 leaves 44 and
    // passes this part of the test.
    if (! ProgramChangeMap::isValidKey (programChange) || programChange % 256 > 127)
        programChange = -1;

    for (auto* param : element.getChildWithTagNameIterator ("PARAM"))
    {
        const auto widgetId = NumberText::intAttribute (*param, "widgetId", 0);
        auto* widget = widgetId > 0 ? findWidget (widgetId, owner) : nullptr;

        if (widget == nullptr)
            continue;

        const auto value = (float) NumberText::doubleAttribute (*param, "value", -1.0);
        // A missing load value falls back to the stored value. If both are missing they are -1,
        // which the clamp turns into 0 when the entry is applied.
        const auto onLoadValue = (float) NumberText::doubleAttribute (*param, "onLoadValue", (double) value);

        // Such a widget starts from its load value, so a stored 0.2 with load value 0.7 is read as
        // 0.7 for both.
        if (widget->updateOnLoadVux)
            preset->values.add ({ widget, onLoadValue, onLoadValue });
        else
            preset->values.add ({ widget, value, onLoadValue });
    }

    return preset;
}

} // namespace vux
