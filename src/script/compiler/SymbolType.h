#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace vux::script
{

/** The type of every script value, variable, parameter and function result. The array type
    of an element type E is E + arrayTypeOffset. The numbers also travel as operands of a few
    instructions, so they never change. */
enum SymbolType : int32_t
{
    ST_Void = 0,
    ST_Boolean,
    ST_String,
    ST_Integer,
    ST_Double,
    ST_Note,
    ST_PitchBend,
    ST_ControlChange,
    ST_AfterTouch,
    ST_PolyTouch,
    ST_ProgramChange,
    ST_MidiMessage,
    ST_SysexMessage,
    ST_MidiInBlock,
    ST_MidiOutBlock,
    ST_PluginBlock,
    ST_Block,
    ST_Widget,
    ST_RampGenerator,
    ST_SquareWaveGenerator,
    ST_ADSR,
    ST_LFO,
    ST_Generator,
    ST_PluginParameter,
    ST_Dynamic,
    ST_Scriptor,
    ST_ArrayTypeStart,
    ST_A_Boolean,
    ST_A_String,
    ST_A_Integer,
    ST_A_Double,
    ST_A_Note,
    ST_A_PitchBend,
    ST_A_ControlChange,
    ST_A_AfterTouch,
    ST_A_PolyTouch,
    ST_A_ProgramChange,
    ST_A_MidiMessage,
    ST_A_SysexMessage,
    ST_A_MidiInBlock,
    ST_A_MidiOutBlock,
    ST_A_PluginBlock,
    ST_A_Block,
    ST_A_Widget,
    ST_A_RampGenerator,
    ST_A_SquareWaveGenerator,
    ST_A_ADSR,
    ST_A_LFO,
    ST_A_Generator,
    ST_A_PluginParameter,
    ST_ArrayTypeEnd,
    ST_AnyArray,
    ST_Undefined,
    numSymbolTypes
};

/** What a symbol table entry stands for. */
enum SymbolKind : int32_t
{
    SK_Constant = 0,
    SK_Variable,
    SK_Function,
    SK_Method,
    SK_Type,
    SK_Undefined
};

constexpr int arrayTypeOffset = ST_ArrayTypeStart;

/** True for the array types 27..49 (not for ST_AnyArray, which only accepts them). */
constexpr bool isArrayType (int type) noexcept { return type > ST_ArrayTypeStart && type < ST_ArrayTypeEnd; }

constexpr bool isMidiMessageType (int type) noexcept { return type >= ST_Note && type <= ST_MidiMessage; }
constexpr bool isBlockType (int type) noexcept { return type >= ST_MidiInBlock && type <= ST_Block; }
constexpr bool isGeneratorType (int type) noexcept { return type >= ST_RampGenerator && type <= ST_Generator; }

constexpr int elementTypeOf (int arrayType) noexcept { return arrayType - arrayTypeOffset; }
constexpr int arrayTypeOf (int elementType) noexcept { return elementType + arrayTypeOffset; }

/** The display name of a type ("ST_Integer" ...), or "ST_Undefined" for a number outside the table. */
const char* getTypeName (int type) noexcept;

/** Bytes a value of the type takes in the global area or a frame (arrays hold an 8-byte reference). */
int getTypeStorageSize (int type) noexcept;

/** The type declarations of the built-in object types, one line of script text each, in the
    order the host's prelude lists them. */
const juce::StringArray& getBuiltinObjectTypeNames();

} // namespace vux::script
