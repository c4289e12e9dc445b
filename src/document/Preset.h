#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vux
{

class RackSpace;
class VuxRackWidget;

/** One stored widget value of a variation. */
struct PresetParam
{
    VuxRackWidget* widget = nullptr;
    float value = 0.0f;

    /** What a widget that updates on load or on activation takes instead of the value. */
    float onLoadValue = 0.0f;
};

/** One variation of a rackspace: a named set of widget values, recalled at once.

    Also the record of a song part's own snapshot of values. Its program change is not kept
    here but in the show's program-change maps; the element carries it as `pcNumber`.
*/
class Preset
{
public:
    Preset (RackSpace* owner, const juce::String& presetName);

    RackSpace* const owner;
    juce::Array<PresetParam> values;
    juce::String name;

    /** Stores the current value of every widget on the owner's panel, keeping the load
        values already known. */
    void captureWidgetValues();

    /** Sets the stored value of every entry whose widget takes its load value on activation
        to that load value. */
    void resetToLoadValuesOnActivation();

    /** False when a widget has moved away from its stored value since it was stored, so that
        a capture would store something else. */
    bool holdsWidgetValues() const;

    /** Writes the stored values into the widgets (see the variation rules). */
    void applyValues (bool useLoadValues) const;

    /** Writes every stored value straight into its widget, held to 0..1, leaving the widgets
        that ignore variations alone: what a song part's snapshot does. */
    void applyAsSnapshot() const;

    /** Chooses and writes one entry; false when the entry leaves its widget alone. A widget
        that updates on loading takes its load value only while the owner's show loads. */
    static bool applyEntry (const PresetParam& entry, bool useLoadValues, bool ignoreLoadValues, bool showIsLoading);

    /** Drops the entries of a widget that is going away. */
    void removeWidget (const VuxRackWidget* widget);

    /** The `PRESET` element: name, the program change when one is assigned, the values. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** A new variation for `owner` from a `PRESET` element; `programChange` receives its
        `pcNumber` (-1 when none or when it is not a valid key). */
    static std::unique_ptr<Preset> createFromXml (const juce::XmlElement& element, RackSpace& owner, int& programChange);

private:
    static VuxRackWidget* findWidget (int widgetId, const RackSpace& owner);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Preset)
};

} // namespace vux
