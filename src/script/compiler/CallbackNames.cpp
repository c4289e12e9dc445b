/*
 * Builds callback names by concatenation, so recording and lookup meet only when both pass the
 * same arguments.
 */
#include "script/compiler/CallbackNames.h"

namespace vux::script
{

juce::String GetCallbackFunctionName (const juce::String& objectName, int kind)
{
    static const char* const words[] = { "NoteEvent", "NoteOnEvent", "NoteOffEvent", "PitchBendEvent",
                                         "ControlChangeEvent", "AfterTouchEvent", "PolyTouchEvent",
                                         "ProgramChangeEvent", "MidiMessageEvent", "pluginParameterChange",
                                         "widgetChange", "timePassing" };

    // The table starts at kind 3, so kind 5 picks words[2], "NoteOffEvent"; the range test keeps
    // the index inside its 12 words.
    const bool known = kind >= 3 && kind <= 14;
    return objectName + "_" + (known ? words[kind - 3] : "");
}

juce::String GetSystemEventCallbackName (int kind)
{
    return juce::String ("$sysEvent_") + (kind == 2 ? "Playhead" : kind == 3 ? "Tap" : "");
}

} // namespace vux::script
