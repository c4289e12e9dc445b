/*
 * Answers questions about script types by their number: the display name, the bytes of storage,
 * and the declaration lines of the built-in object types. Numbers outside the enum are accepted
 * and get a fallback instead of an out-of-range read.
 */
#include "script/compiler/SymbolType.h"

namespace vux::script
{

namespace
{
    // Indexed by SymbolType, so the order must match the enum entry for entry. A surplus name
    // fails to compile, but a missing one would leave a null pointer at the end.
    const char* const typeNames[numSymbolTypes] = {
        "ST_Void", "ST_Boolean", "ST_String", "ST_Integer", "ST_Double", "ST_Note", "ST_PitchBend",
        "ST_ControlChange", "ST_AfterTouch", "ST_PolyTouch", "ST_ProgramChange", "ST_MidiMessage",
        "ST_SysexMessage", "ST_MidiInBlock", "ST_MidiOutBlock", "ST_PluginBlock", "ST_Block", "ST_Widget",
        "ST_RampGenerator", "ST_SquareWaveGenerator", "ST_ADSR", "ST_LFO", "ST_Generator",
        "ST_PluginParameter", "ST_Dynamic", "ST_Scriptor", "ST_ArrayTypeStart", "ST_A_Boolean",
        "ST_A_String", "ST_A_Integer", "ST_A_Double", "ST_A_Note", "ST_A_PitchBend", "ST_A_ControlChange",
        "ST_A_AfterTouch", "ST_A_PolyTouch", "ST_A_ProgramChange", "ST_A_MidiMessage", "ST_A_SysexMessage",
        "ST_A_MidiInBlock", "ST_A_MidiOutBlock", "ST_A_PluginBlock", "ST_A_Block", "ST_A_Widget",
        "ST_A_RampGenerator", "ST_A_SquareWaveGenerator", "ST_A_ADSR", "ST_A_LFO", "ST_A_Generator",
        "ST_A_PluginParameter", "ST_ArrayTypeEnd", "ST_AnyArray", "ST_Undefined"
    };
} // namespace

const char* getTypeName (int type) noexcept
{
    return juce::isPositiveAndBelow (type, (int) numSymbolTypes) ? typeNames[type] : typeNames[ST_Undefined];
}

int getTypeStorageSize (int type) noexcept
{
    // Arrays are settled before the switch, whatever their element: ST_A_Integer takes 8 bytes
    // although ST_Integer takes 4.
    if (isArrayType (type))
        return 8;

    switch (type)
    {
        case ST_Boolean:
        case ST_Integer:
        case ST_PluginParameter:
            return 4;

        case ST_Note: case ST_PitchBend: case ST_ControlChange: case ST_AfterTouch:
        case ST_PolyTouch: case ST_ProgramChange: case ST_MidiMessage:
            return 24;

        case ST_Void:
        case ST_ArrayTypeStart:
        case ST_ArrayTypeEnd:
            return 0;

        // Strings, doubles, blocks, widgets and the other valid types take 8 bytes, ST_AnyArray
        // and ST_Undefined among them; a number outside the enum takes 0.
        default:
            return juce::isPositiveAndBelow (type, (int) numSymbolTypes) ? 8 : 0;
    }
}

const juce::StringArray& getBuiltinObjectTypeNames()
{
    // Built once, on the first call, so the returned reference stays valid until the program's
    // static objects are destroyed.
    static const juce::StringArray names { "Builtin NoteTracker", "Builtin AutoSustainer", "Builtin ChordRecognizer",
                                           "Builtin ExternalWidget", "Builtin ExternalApplication", "Builtin OSCMessage",
                                           "Builtin MidiSequence", "Builtin SysexManager" };
    return names;
}

} // namespace vux::script
