/*
 * Pins down the compiler's output word by word, and calls the symbol table, type, note name and
 * callback name helpers directly. The code tests compile a small script against testPrelude(), cut
 * out the words of interest with functionCode or wordsOf and compare them with a written list of
 * opcodes and operands. A change to instruction order, operand count or address layout therefore
 * fails here even if scripts still behave the same. A few tests also run the script through
 * CompiledScript. Tests that expect generated names reset their counter first, because it is
 * shared and outlives a single test.
 */
#include "ScriptCompilerTestSupport.h"

#include "script/compiler/CallbackNames.h"
#include "script/compiler/NestedSymbolTable.h"
#include "script/compiler/VXSemanticError.h"
#include "script/runtime/Opcode.h"

#include <cstring>
#include <vector>

// The instruction patterns the generator emits and the symbol and naming rules it relies on.

namespace vux::script::test
{
namespace
{

// Both limits are byte offsets and the upper one is exclusive. memcpy avoids reading an int32_t
// through a pointer that may be misaligned, and a tail shorter than four bytes is dropped.
std::vector<int32_t> wordsOf (const ScriptProgram& program, int from, int to)
{
    std::vector<int32_t> words;

    for (int position = from; position + 4 <= to; position += 4)
    {
        int32_t word;
        std::memcpy (&word, program.code.data() + position, 4);
        words.push_back (word);
    }

    return words;
}

/** The code of the first function of a script: from its entry to the end of its Return. */
std::vector<int32_t> functionCode (const juce::String& script, const juce::String& function)
{
    const auto outcome = ScriptCompiler::compile (testPrelude(), script);
    EXPECT_TRUE (outcome.compiled) << outcome.message;

    // ASSERT macros only work in functions returning void, so EXPECT records the failure and this
    // return keeps the symbol lookup below from using a failed compile.
    if (! outcome.compiled)
        return {};

    // The address is a byte offset, as wordsOf expects. The name must be declared in the script,
    // because the result of Find is dereferenced at once.
    const int start = outcome.generator->getGlobalScope()->Find (function)->functionAddress;
    auto words = wordsOf (outcome.program, start, static_cast<int> (outcome.program.code.size()));

    // Return has one operand, hence the + 2 and the loop bound that makes sure the operand exists.
    // Operands are compared too, so a test script must not produce one equal to op::Return before
    // the real Return.
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == op::Return)
            return { words.begin(), words.begin() + (long) i + 2 };

    return words;
}

TEST (ScriptCodeGenerator, AnEmptyProgramIsOneStopBeforeTheSystemBlocks)
{
    const auto outcome = ScriptCompiler::compile (testPrelude(), "");
    ASSERT_TRUE (outcome.compiled) << outcome.message;

    // The Stops lie at bytes 0, 4 and 8. The last two are the whole of the $sysinit and $sysclean
    // blocks, which is where the entry addresses below come from.
    EXPECT_EQ (wordsOf (outcome.program, 0, (int) outcome.program.code.size()),
               (std::vector<int32_t> { op::Stop, op::Stop, op::Stop }));

    std::map<juce::String, int> entries;
    for (const auto& e : outcome.program.entries)
        entries[e.name] = e.address;

    EXPECT_EQ (entries["$sysinit"], 4);
    EXPECT_EQ (entries["$sysclean"], 8);
    // The script is empty, so these come from the prelude. Their order matters:
    // CallExternalFunction carries the index, and Size is 1 in the array parameter test further
    // down.
    EXPECT_EQ (outcome.program.externalFunctions, juce::StringArray ({ "Twice", "Size", "Note" }));
}

TEST (ScriptCodeGenerator, FunctionsGetTheirFrameAndParameterLayout)
{
    const auto outcome = ScriptCompiler::compile (testPrelude(),
        "var r : Integer\nFunction f(a : Integer, b : Double) Returns Integer Var l : Integer\n result = a End\n"
        "Function main() r = f(1, 2.0) End");
    ASSERT_TRUE (outcome.compiled) << outcome.message;

    auto* f = outcome.generator->getGlobalScope()->Find ("f");
    ASSERT_NE (f->parameterScope, nullptr);
    // The parameters end at -8: a takes 4 bytes from -20 and b takes 8 bytes from -16. The 4-byte
    // result goes below the first parameter, at -24.
    EXPECT_EQ (f->parameterScope->Find ("a")->address, -20);
    EXPECT_EQ (f->parameterScope->Find ("b")->address, -16);
    EXPECT_EQ (f->parameterScope->Find ("result")->address, -24);

    // Enter and Leave carry the 4 bytes of the local l. Return carries 12, the 4 + 8 bytes of a
    // and b without the result, whose slot belongs to the caller.
    EXPECT_EQ (functionCode ("Function f(a : Integer, b : Double) Returns Integer Var l : Integer\n result = a End", "f"),
               (std::vector<int32_t> { op::Enter, 4,
                                       op::PushLocalVariableAddress, -24, op::PushLocalVariableAddress, -20,
                                       op::DerefIntSizeValue, op::StoreIntValue,
                                       op::Leave, 4, op::Return, 12 }));

    const auto main = functionCode ("var r : Integer\nFunction f(a : Integer, b : Double) Returns Integer End\n"
                                    "Function main() r = f(1, 2) End", "main");
    // IncrementSP reserves the result slot before the arguments are pushed, which puts it below
    // them as the layout above requires. The Integer 2 is passed to a Double parameter, so
    // IntToDouble follows its push directly.
    const std::vector<int32_t> call { op::PushGlobalVariableAddress, 0, op::IncrementSP, 4, op::PushInt, 1, op::PushInt, 2,
                                      op::IntToDouble, op::CallInternalFunction, 0, op::StoreIntValue };
    ASSERT_GE (main.size(), call.size() + 2);
    EXPECT_EQ (std::vector<int32_t> (main.begin() + 2, main.begin() + 2 + (long) call.size()), call);
}

TEST (ScriptCodeGenerator, CallersReserveAndPrepareResultSlots)
{
    const auto stringCall = functionCode ("var s : String\nFunction g() Returns String End\nFunction main() s = g() End", "main");
    // Word 4 is the first after Enter and the push of the assignment target. An Integer slot needs
    // only IncrementSP, while String and dynamic array slots are set up by an allocate instruction
    // before their 8 bytes are reserved.
    const std::vector<int32_t> stringReserve { op::AllocateString, 0, 0, op::IncrementSP, 8 };
    EXPECT_EQ (std::vector<int32_t> (stringCall.begin() + 4, stringCall.begin() + 9), stringReserve);

    const auto arrayCall = functionCode ("var d : Integer Array\nFunction g() Returns Integer Array End\nFunction main() d = g() End", "main");
    const std::vector<int32_t> arrayReserve { op::AllocateDynamicArray, 29, -2, 0, 0, op::IncrementSP, 8 };
    EXPECT_EQ (std::vector<int32_t> (arrayCall.begin() + 4, arrayCall.begin() + 11), arrayReserve);
}

TEST (ScriptCodeGenerator, IfWithoutElseJumpsToTheNextInstruction)
{
    const auto code = functionCode ("var r : Integer\nFunction main() If True Then r = 1 End End", "main");
    // Enter 0, PushInt 1, JumpFalse end, PushGlobal 0, PushInt 1, StoreInt, Jump end, end: Leave 0, Return 0
    ASSERT_EQ (code.size(), 17u);
    // Jump targets are absolute byte addresses. They match the word index times 4 only because
    // main is the first function and starts at byte 0; another function in front of it would shift
    // them.
    EXPECT_EQ (code[4], op::JumpFalse);
    EXPECT_EQ (code[11], op::Jump);
    EXPECT_EQ (code[5], code[12]);
    EXPECT_EQ (code[12], 13 * 4) << "both jumps land on the Leave right after the statement";
}

TEST (ScriptCodeGenerator, IfWithElseHasTwoJumpsAfterTheThenPart)
{
    const auto code = functionCode ("var r : Integer\nFunction main() If True Then r = 1 Else r = 2 End End", "main");
    ASSERT_GE (code.size(), 15u);
    // Words 11 to 14 are the two jumps with their targets, so the Else part starts at word 15,
    // byte 60.
    EXPECT_EQ (code[11], op::Jump);
    EXPECT_EQ (code[13], op::Jump);
    EXPECT_EQ (code[5], 15 * 4) << "the false branch lands after the second jump";
}

TEST (ScriptCodeGenerator, ArrayLiteralsGoThroughAHiddenVariable)
{
    const auto outcome = ScriptCompiler::compile (testPrelude(), "var d : Integer Array\nFunction main() d = [1, 2, 3] End");
    ASSERT_TRUE (outcome.compiled) << outcome.message;

    auto* main = outcome.generator->getGlobalScope()->Find ("main");
    ASSERT_NE (main, nullptr);

    const auto code = functionCode ("var d : Integer Array\nFunction main() d = [1, 2, 3] End", "main");
    // The elements are pushed in source order and packed into an array, which is stored in the
    // hidden local at 0, then recalled and assigned to d. The frame is 8 bytes although main
    // declares no variable.
    const std::vector<int32_t> literal { op::PushInt, 1, op::PushInt, 2, op::PushInt, 3, op::AllocateAndPushIntegerArray, 3,
                                         op::PushLocalVariableAddress, 0, op::StoreObjectReversed,
                                         op::PushLocalVariableAddress, 0, op::RecallObject, op::AssignArray };
    ASSERT_GE (code.size(), 4 + literal.size());
    EXPECT_EQ (std::vector<int32_t> (code.begin() + 4, code.begin() + 4 + (long) literal.size()), literal);
    EXPECT_EQ (code[1], 8) << "the hidden array variable is part of the frame";
}

TEST (ScriptCodeGenerator, ReadingAnArrayParameterPushesTheArray)
{
    const auto code = functionCode ("Function f(a : Array) Autotype Returns Integer result = Size(a) End", "f");
    // The array parameter takes 8 bytes from -16, so the Integer result lies at -20. Unlike an
    // internal call, an external one has no IncrementSP before it.
    const std::vector<int32_t> read { op::PushLocalVariableAddress, -20, op::PushLocalVariableAddress, -16, op::RecallObject,
                                      op::CallExternalFunction, 1, op::StoreIntValue };
    ASSERT_GE (code.size(), 2 + read.size());
    EXPECT_EQ (std::vector<int32_t> (code.begin() + 2, code.begin() + 2 + (long) read.size()), read);
}

TEST (ScriptCodeGenerator, ALocalObjectIsMadeOnEachEntryAndDestroyedOnEachExit)
{
    const auto code = functionCode ("var s : String\nFunction make() Var t : NoteTracker\n s = \"\" + t End", "make");
    // The object is created after Enter, since it lives in the frame, and destroyed before Leave
    // gives the frame up. Joining it to a string first converts it with DynamicObjectToString.
    const std::vector<int32_t> expected { op::Enter, 8,
                                          op::CreateAndAssociateDynamicObjectAddress, 0, 1, 0,
                                          op::PushGlobalVariableAddress, 0, op::PushStringConstant, 1,
                                          op::PushLocalVariableAddress, 0, op::RecallObject, op::DynamicObjectToString,
                                          op::StringConcat, op::StoreStringValue,
                                          op::DestroyDynamicObject, 1, 0,
                                          op::Leave, 8, op::Return, 0 };
    EXPECT_EQ (code, expected);
}

TEST (ScriptCodeGenerator, EveryStringLiteralGetsItsOwnConstant)
{
    const auto outcome = ScriptCompiler::compile (testPrelude(), "var s : String\nFunction main() s = \"a\" s = \"a\" End");
    ASSERT_TRUE (outcome.compiled) << outcome.message;
    // PushStringConstant refers to a constant by index, so merging equal literals would renumber
    // the later ones.
    EXPECT_EQ (outcome.program.stringConstants, juce::StringArray ({ "a", "a" }));
}

TEST (ScriptCodeGenerator, ArrayLiteralSizesAreBoundedByTheRuntimeArrays)
{
    auto literal = [] (int count)
    {
        juce::StringArray elements;
        for (int i = 0; i < count; ++i)
            elements.add (juce::String (i));
        return "var d : Integer Array\nFunction main() d = [" + elements.joinIntoString (", ") + "] End";
    };

    // The largest size is also run, to show that the runtime takes what the compiler lets through.
    // One element more is refused at compile time.
    CompiledScript largest (literal (128));
    ASSERT_TRUE (largest.outcome.compiled) << largest.outcome.message;
    largest.call ("main");

    const auto tooLong = ScriptCompiler::compile (testPrelude(), literal (129));
    ASSERT_FALSE (tooLong.compiled);
    EXPECT_TRUE (tooLong.message.endsWith ("Array literal too big (current limit is 128 elements)")) << tooLong.message;
}

TEST (ScriptCodeGenerator, LiteralsOfEveryGeneratorTypeAreAccepted)
{
    for (auto* type : { "Ramp", "SquareWave", "ADSR" })
    {
        const auto script = juce::String ("var g1, g2 : ") + type + "\nvar a : " + type + " Array\nFunction main() a = [g1, g2] End";
        const auto outcome = ScriptCompiler::compile (testPrelude(), script);
        EXPECT_TRUE (outcome.compiled) << type << ": " << outcome.message;
    }
}

TEST (ScriptCodeGenerator, ArrayDeclarationsAcceptTheLargestSize)
{
    // 0x80 is 128 again, so the limit holds for hexadecimal sizes too. The sizes just outside, 0,
    // 129 and 0x81, are in the error table.
    for (auto* size : { "128", "0x80", "1" })
    {
        CompiledScript script (juce::String ("var a : Integer[") + size + "]\nvar r : Integer\nFunction main() a[0] = 4 r = a[0] End");
        ASSERT_TRUE (script.outcome.compiled) << size << ": " << script.outcome.message;
        script.call ("main");
        EXPECT_EQ (script.valueOf ("r"), "4");
    }
}

TEST (ScriptCodeGenerator, ScriptorParametersAreCreatedBySystemInitialisation)
{
    const auto outcome = ScriptCompiler::compile (testPrelude(),
        "var gain (Level) : Parameter 0 .. 0x10\nvar mode : Parameter \"Soft\", \"Hard\"\nvar many : Parameter Array",
        KSCodeGenerator::scriptorOwner);
    ASSERT_TRUE (outcome.compiled) << outcome.message;

    int sysinit = -1;
    for (const auto& e : outcome.program.entries)
        if (e.name == "$sysinit")
            sysinit = e.address;

    const auto words = wordsOf (outcome.program, sysinit, (int) outcome.program.code.size());
    // Constants are numbered in order of appearance, so the closing 2, 3 of the second parameter
    // are "Soft" and "Hard". The first parameter is named by its label "Level", the second has
    // none and uses its own name. The bound 0x10 arrives as 16.
    const std::vector<int32_t> expected { op::CreatePluginParameter, 0, 0, -1, 2, 0, 1, 0, 16,
                                          op::CreatePluginParameter, 1, 1, -1, 2, 4, 2, 2, 2, 3,
                                          op::AllocateDynamicArray, ST_A_PluginParameter, -2, 2, 8, op::Stop };
    ASSERT_GE (words.size(), expected.size());
    EXPECT_EQ (std::vector<int32_t> (words.begin(), words.begin() + (long) expected.size()), expected);
    EXPECT_EQ (outcome.program.stringConstants, juce::StringArray ({ "Level", "mode", "Soft", "Hard" }));

    // Without scriptorOwner as the third argument, a Parameter declaration is refused.
    const auto inRackspace = ScriptCompiler::compile (testPrelude(), "var gain : Parameter");
    EXPECT_FALSE (inRackspace.compiled);
}

//==============================================================================
TEST (ScriptSymbols, AddressesFollowTheStorageOfEachKind)
{
    SymbolTable scope;
    SymbolInfo::resetGeneratedNames();

    auto add = [&scope] (const juce::String& name, int kind, int type)
    {
        auto* symbol = scope.Add (name, std::make_unique<SymbolInfo> (name, kind, type, 0));
        scope.AllocateAddress (*symbol);
        return symbol;
    };

    // Each address is the sum of the sizes before it, so the order of these lines matters: 4 for
    // i, 8 for d and 24 for n give 36. The type t takes no storage, so a also gets 36.
    EXPECT_EQ (add ("i", SK_Variable, ST_Integer)->address, 0);
    EXPECT_EQ (add ("d", SK_Variable, ST_Double)->address, 4);
    EXPECT_EQ (add ("n", SK_Variable, ST_Note)->address, 12);
    EXPECT_EQ (add ("t", SK_Type, ST_Dynamic)->address, 36);
    EXPECT_EQ (add ("a", SK_Variable, ST_A_Note)->address, 36);
    EXPECT_EQ (add ("x", SK_Variable, ST_SysexMessage)->address, 44);
    EXPECT_EQ (scope.total, 52);

    auto* p = add ("p", SK_Variable, ST_PluginParameter);
    // The index counts plugin parameters only, not the six symbols added before them.
    EXPECT_EQ (p->parameterInfo->index, 0);
    EXPECT_EQ (add ("q", SK_Variable, ST_PluginParameter)->parameterInfo->index, 1);
}

TEST (ScriptSymbols, ResultLiesDirectlyBelowTheParameters)
{
    SymbolTable parameters;
    auto* a = parameters.Add ("a", std::make_unique<SymbolInfo> ("a", SK_Variable, ST_Integer, 0));
    a->isArgument = true;
    parameters.AllocateAddress (*a);
    auto* b = parameters.Add ("b", std::make_unique<SymbolInfo> ("b", SK_Variable, ST_Double, 0));
    b->isArgument = true;
    parameters.AllocateAddress (*b);

    auto* result = parameters.Add ("result", std::make_unique<SymbolInfo> ("result", SK_Variable, ST_Double, 0));
    // The flags must be set before AllocateAddress, which places the symbol by them. The result
    // comes last: 4 + 8 + 8 bytes make a total of 20, and with the 8 bytes above the parameters
    // its address is -28.
    result->isArgument = result->isResult = true;
    parameters.AllocateAddress (*result);

    EXPECT_EQ (result->address, -28);
    EXPECT_EQ (parameters.total, 20);
}

TEST (ScriptSymbols, ScopesAndGeneratedNames)
{
    SymbolInfo::resetGeneratedNames();
    EXPECT_EQ (SymbolInfo ({}, SK_Variable, ST_Integer, 0).name, "@0");
    EXPECT_EQ (SymbolInfo ({}, SK_Variable, ST_Integer, 0).name, "@1");
    EXPECT_EQ (SymbolInfo ("kept", SK_Variable, ST_Integer, 0).name, "kept");

    NestedSymbolTable scopes;
    auto* global = scopes.PushScope();
    auto* inner = scopes.PushScope();
    auto* innermost = scopes.PushScope();
    EXPECT_EQ (global->name, "Table_1");
    EXPECT_EQ (innermost->name, "Table_3");

    global->Add ("g", std::make_unique<SymbolInfo> ("g", SK_Variable, ST_Integer, 0));
    inner->Add ("g", std::make_unique<SymbolInfo> ("g", SK_Variable, ST_Double, 0));
    // Find looks in one table only, while FindOutwards goes on to the enclosing ones and stops at
    // the first match, here the Double in inner and not the Integer in global.
    EXPECT_EQ (innermost->Find ("g"), nullptr);
    EXPECT_EQ (innermost->FindOutwards ("g")->type, ST_Double) << "the innermost declaration wins";
    EXPECT_TRUE (global->Find ("g")->isGlobal());
    EXPECT_FALSE (inner->Find ("g")->isGlobal());
}

TEST (ScriptSymbols, TypeNamesAndSizes)
{
    EXPECT_STREQ (getTypeName (ST_PluginParameter), "ST_PluginParameter");
    EXPECT_STREQ (getTypeName (ST_Dynamic), "ST_Dynamic");
    EXPECT_STREQ (getTypeName (ST_Scriptor), "ST_Scriptor");
    EXPECT_STREQ (getTypeName (ST_A_Boolean), "ST_A_Boolean");
    EXPECT_STREQ (getTypeName (ST_Undefined), "ST_Undefined");
    EXPECT_EQ (elementTypeOf (ST_A_PluginParameter), ST_PluginParameter);
    EXPECT_EQ (elementTypeOf (ST_A_Boolean), ST_Boolean);

    // The start and end markers of the array types take no storage, and neither does the unknown
    // number 99.
    const std::pair<int, int> sizes[] = { { ST_Void, 0 }, { ST_ArrayTypeStart, 0 }, { ST_ArrayTypeEnd, 0 }, { ST_AnyArray, 8 },
                                          { ST_Undefined, 8 }, { ST_MidiMessage, 24 }, { ST_SysexMessage, 8 },
                                          { ST_PluginParameter, 4 }, { ST_A_Note, 8 }, { 99, 0 } };
    for (const auto& [type, bytes] : sizes)
        EXPECT_EQ (getTypeStorageSize (type), bytes) << type;

    EXPECT_EQ (getBuiltinObjectTypeNames()[0], "Builtin NoteTracker");
    EXPECT_EQ (getBuiltinObjectTypeNames()[7], "Builtin SysexManager");
}

//==============================================================================
TEST (ScriptNoteNames, ReadAsMidiNoteNumbers)
{
    // The number is 12 * (octave + 2) plus the semitone, so C3 is 60 and G8 is 120 + 7. The sharp
    // or flat is applied before the range check: B#-3 is -12 + 11 + 1 = 0 and still valid.
    const std::pair<const char*, int> names[] = {
        { "C3", 60 }, { "C-2", 0 }, { "G8", 127 }, { "C-0", 24 }, { "C0", 24 }, { "F#-1", 18 }, { "Bb-1", 22 },
        { "B#2", 60 }, { "Cb3", 59 }, { "A4", 81 }, { "B#-3", 0 },
    };

    KSCodeGenerator generator;

    for (const auto& [name, number] : names)
        EXPECT_EQ (generator.NoteNameToNumber (name, nullptr), number) << name;

    // G#8 and Ab8 both give 128, Cb-2 and B-3 both give -1. H3 and the empty name are no notes at
    // all and throw the same exception.
    for (auto* outside : { "G#8", "Ab8", "A8", "Cb-2", "B-3", "C-8", "H3", "" })
        EXPECT_THROW (generator.NoteNameToNumber (outside, nullptr), VXScriptLanguageException) << outside;
}

TEST (ScriptCallbackNames, ComposeObjectAndEventWords)
{
    EXPECT_EQ (GetCallbackFunctionName ("Knob1", 13), "Knob1_widgetChange");
    EXPECT_EQ (GetCallbackFunctionName ("Keys", 11), "Keys_MidiMessageEvent");
    EXPECT_EQ (GetCallbackFunctionName ("Keys", 3), "Keys_NoteEvent");
    EXPECT_EQ (GetCallbackFunctionName ("P", 12), "P_pluginParameterChange");
    EXPECT_EQ (GetCallbackFunctionName ("G", 14), "G_timePassing");
    // Numbers without an event word, on either side of the known ones, leave just the object name
    // and the underscore.
    EXPECT_EQ (GetCallbackFunctionName ("X", 1), "X_");
    EXPECT_EQ (GetCallbackFunctionName ("X", 15), "X_");

    // System events have their own numbering: 3 is Tap here but NoteEvent above.
    EXPECT_EQ (GetSystemEventCallbackName (2), "$sysEvent_Playhead");
    EXPECT_EQ (GetSystemEventCallbackName (3), "$sysEvent_Tap");
    EXPECT_EQ (GetSystemEventCallbackName (1), "$sysEvent_");
}

} // namespace
} // namespace vux::script::test
