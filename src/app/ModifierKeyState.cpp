#include "app/ModifierKeyState.h"

#include "platform/KeyboardModifiers.h"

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

    // Asked of the X server: a key held since before the program's first event (Shift held
    // while it starts) counts. Without a display, the state the last input event left.
    const auto held = queryHeldModifierKeys();
    return held >= 0 ? juce::ModifierKeys (held) : juce::ModifierKeys::currentModifiers;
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
bool isCtrlKeyDown()  { return currentModifiers().isCtrlDown(); }

void setModifierKeySource (std::function<juce::ModifierKeys()> source)
{
    modifierKeySource() = std::move (source);
}

} // namespace vux
