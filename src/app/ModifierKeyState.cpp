#include "app/ModifierKeyState.h"

namespace vux
{

namespace
{
std::function<juce::ModifierKeys()>& modifierKeySource()
{
    static std::function<juce::ModifierKeys()> source;
    return source;
}

juce::ModifierKeys currentModifiers()
{
    if (const auto& source = modifierKeySource())
        return source();

    // The state the last input event left, not a query of the X server: it needs no
    // display and is safe on any thread.
    return juce::ModifierKeys::currentModifiers;
}
} // namespace

juce::ModifierKeys getRecordedModifierKeys()
{
    if (const auto& source = modifierKeySource())
        return source();

    return juce::ModifierKeys::currentModifiers;
}

bool isShiftKeyDown() { return currentModifiers().isShiftDown(); }
bool isAltKeyDown()   { return currentModifiers().isAltDown(); }

void setModifierKeySource (std::function<juce::ModifierKeys()> source)
{
    modifierKeySource() = std::move (source);
}

} // namespace vux
