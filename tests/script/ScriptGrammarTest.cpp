// What the grammar accepts, how it groups, and the shape of the tree it builds.
#include "ScriptParseHelpers.h"

#include <KelvrinScriptBaseListener.h>
#include <gtest/gtest.h>

namespace vux::script::test
{
namespace
{

using Parser = AutoGen::KelvrinScriptParser;

//==============================================================================
// Whole scripts that the grammar accepts.

class AcceptedScripts : public ::testing::TestWithParam<const char*> {};

// Only acceptance is checked. Names are not resolved and the tree is not inspected, so a row may
// use undeclared variables or an unknown type such as MyType.
TEST_P (AcceptedScripts, Parse)
{
    const auto outcome = parseWithThrowingListener (GetParam());
    EXPECT_TRUE (outcome.parsed) << GetParam() << "\n" << outcome.message;
}

// A row often packs several forms into one script, so a failure names the whole script and the
// message has to show which form broke. The row "on timerTick(ms : double) end" holds keywords to
// matching in lower case as well, and C44 is a plain identifier although C4, among the rejected
// scripts, is a note name.
const char* const acceptedScripts[] = {
    // Top level: blocks in any order, declarations of every form.
    "Initialization Var n : Int n = 0 End",
    "Builtin NoteTracker; Var a : Int Function f() End Builtin T On Activate End Var b : Double",
    "Var a, b, c : Int[0x10]; d : Double Array e : String",
    "Var x : MyType y : Array[3] z : Array Array",
    "Var p : Parameter q (alias) : Parameter - 1 .. +1 Array r : Parameter \"a\", \"b\"",
    "Var C44 : Int",
    "Function f() End",
    "Function f(Var a : Int, b : Parameter Array, c : String) Autotype Returns Double Array Var z : Int z = 1 End",
    "Function f(a : Int) System; Function g() Returns Int System",
    // Statements.
    "Initialization x := 1 y := 2; z = 3 End",
    "Initialization x[i + 1] := 2 o.m() o.m(1, 2) f() Write() Write(\"a\", b) End",
    "Initialization If a Then End If a Then Else End End",
    "Initialization If a Then x := 1 Elsif b Then x := 2 Elsif c Then Else If d Then End End End",
    "Initialization Select a Do x := 1 b : y := 2 c Do End End",
    "Initialization For i := 0; i < 3; i := i + 1 Do End While x Do f() End End",
    "Initialization While 1 Do End End",
    "Function f() Returns Array Array End",
    "Initialization f (x) obj . m () x := ' y End",
    // Expressions.
    "Initialization x := -a * b + Not c Or d And e <> f End",
    "Initialization x := 'name y := C-1 z := [x] w := If c Then 1 Else 2 End + 3 End",
    "Initialization x := #F0 7F F7 y := <<<raw>>> z := 1.5 t := True f := false End",
    "Initialization x := x In [a - 1 .. a + 1] End",
    "Initialization x := If a Then If b Then 1 Else 2 End Else 3 End End",
    "Initialization x := write(a) Write(b) End",
    // Callbacks.
    "On Activate End On Deactivate End",
    "on timerTick(ms : double) end",
    "On TimerTick(Var ms : Double Array) End",
    "On Activate Var a : Int Var b : Double x := 1 End",
    "On ParameterValueChanged(n : Int, v : Double) From Synth End",
    "On ParameterValueChanged(v : Double) Matching Gain End",
    "On NoteEvent(m : NoteMessage) End",
    "On NoteOnEvent(m : NoteOnMessage) Matching C3, [D3..F3], 64 From MidiIn End",
    "On ControlChangeEvent(m : ControlChangeMessage) Matching [0x10 .. 0x1F] End",
    "On MidiEvent(m : MidiMessage) From MidiIn End",
    "On OSCMessageReceived(m : OSCMessage) Matching \"/a/b\" End",
    "On SystemEvent(v : Double) Matching TapTempo End On SystemEvent(v : Double) Matching PlayheadStateChanged End",
    "On BeatChanged(bar : Int, beat : Int, tick : Int) Synced End",
    "On WidgetValueChanged(v : Double) From Knob1 End",
    "On TimePassing(x : Double, y : Double) From Gen End",
    "On Variation(a : Int, b : Int) End On TempoChanged(t : Double) End",
};

INSTANTIATE_TEST_SUITE_P (Table, AcceptedScripts, ::testing::ValuesIn (acceptedScripts));

//==============================================================================
// Scripts that the grammar rejects: the first error, where it is and the runtime's words.

struct RejectedScript
{
    const char* text;
    // 0-based, unlike the line: in "Var x : Int x := 1" the second x is the thirteenth character
    // and has column 12.
    int column;
    // Compared with what runtimeSentence makes of the message, not with the raw message.
    const char* sentence;
};

// Names each table row in test listings after its script text.
void PrintTo (const RejectedScript& c, std::ostream* out)
{
    *out << ::testing::PrintToString (std::string (c.text));
}

class RejectedScripts : public ::testing::TestWithParam<RejectedScript> {};

// Checks position and wording together, because a grammar change can keep a script rejected and
// still move the error or alter the set of expected tokens.
TEST_P (RejectedScripts, StopAtTheFirstError)
{
    const auto& c = GetParam();
    const auto outcome = parseWithThrowingListener (c.text);

    // Stops here if the script parsed, since the position and message below only mean something
    // for an error.
    ASSERT_FALSE (outcome.parsed) << c.text;
    // Each row is a single line of text, so only the column varies.
    EXPECT_EQ (outcome.line, 1) << c.text;
    EXPECT_EQ (outcome.column, c.column) << c.text;
    EXPECT_EQ (runtimeSentence (outcome.message), c.sentence) << c.text;
}

// The column is that of the offending token. In "Var a : Int;;" the semicolon at 11 is accepted
// and the one at 12 is the error. A token the lexer cannot finish is reported where it starts:
// "#F0 80 F7" fails on the 8 at column 24, but the error stands at the # at column 20. ANTLR lists
// expected tokens in the order of their token numbers, so adding or reordering tokens in the
// grammar changes many of these sentences.
const RejectedScript rejectedScripts[] = {
    { "", 0, "Mismatched input '<EOF>' expecting {Var, Initialization, On, Function, Builtin}" },
    { "Var x : Int x := 1", 12, "Extraneous input 'x' expecting {<EOF>, Var, Initialization, On, Function, Builtin}" },
    { "Var", 3, "Mismatched input '<EOF>' expecting Identifier" },
    { "Var C4 : Int", 4, "Mismatched input 'C4' expecting Identifier" },
    { "Var a : Int[-1]", 12, "Extraneous input '-' expecting Integer" },
    { "Var a : Int[]", 12, "Missing Integer at ']'" },
    { "Var a : Int;;", 12, "Extraneous input ';' expecting {<EOF>, Var, Initialization, On, Function, Builtin}" },
    { "Var p : Parameter 1.5 .. 2", 18, "Extraneous input '1.5' expecting {<EOF>, Var, Initialization, On, Function, Builtin}" },
    { "Function f End", 11, "No viable alternative at input 'FunctionfEnd'" },
    { "Function f(a : Int,) End", 19, "No viable alternative at input 'Functionf(a:Int,)'" },
    { "Function f() Var a : Int Var b : Int End", 25, "Missing End at 'Var'" },
    { "Function f() Builtin T End", 13, "No viable alternative at input 'Functionf()Builtin'" },
    { "Initialization ; End", 15, "Extraneous input ';' expecting {Var, Write, End, If, While, For, Select, Identifier}" },
    { "Initialization x := 1;; End", 22, "Extraneous input ';' expecting End" },
    { "Initialization 5 End", 15, "Extraneous input '5' expecting {Var, Write, End, If, While, For, Select, Identifier}" },
    { "Initialization x[1][2] := 2 End", 15, "Mismatched input 'x' expecting End" },
    { "Initialization x := a[1][2] End", 24, "Mismatched input '[' expecting End" },
    { "Initialization x := obj.name End", 29, "Mismatched input 'End' expecting '('" },
    { "Initialization If a Then Else x := 1 Else x := 2 End End", 37, "Mismatched input 'Else' expecting End" },
    { "Initialization Select End End", 22, "Mismatched input 'End' expecting {Write, True, False, If, MidiNoteName, Not, ''', '(', '[', '-', Identifier, Integer, Floating, StringConstant, SysexConstant}" },
    { "Initialization For f(); x < 3; x := x + 1 Do End End", 20, "Missing {'=', ':='} at '('" },
    { "Initialization While x End End", 23, "Missing Do at 'End'" },
    { "Initialization x := If c Then 1 End End", 32, "Mismatched input 'End' expecting Else" },
    { "Initialization x := x In [1, 2, 3] End", 27, "Mismatched input ',' expecting '..'" },
    { "Initialization x := x In 1 .. 5 End", 25, "Missing '[' at '1'" },
    { "Initialization x := +5 End", 20, "Extraneous input '+' expecting {Write, True, False, If, MidiNoteName, Not, ''', '(', '[', '-', Identifier, Integer, Floating, StringConstant, SysexConstant}" },
    { "Initialization x := f(a,) End", 24, "Mismatched input ')' expecting {Write, True, False, If, MidiNoteName, Not, ''', '(', '[', '-', Identifier, Integer, Floating, StringConstant, SysexConstant}" },
    { "Initialization x := [] End", 21, "Mismatched input ']' expecting {Write, True, False, If, MidiNoteName, Not, ''', '(', '[', '-', Identifier, Integer, Floating, StringConstant, SysexConstant}" },
    { "On Initialization End", 3, "Mismatched input 'Initialization' expecting {Activate, Deactivate, Variation, TimerTick, TimePassing, TempoChanged, SystemEvent, BeatChanged, NoteOnEvent, NoteOffEvent, NoteEvent, ControlChangeEvent, PitchBendEvent, AftertouchEvent, ProgramChangeEvent, PolytouchEvent, MidiEvent, ParameterValueChanged, WidgetValueChanged, OSCMessageReceived}" },
    { "On Activate() End", 11, "Mismatched input '(' expecting {Var, Write, End, If, While, For, Select, Identifier}" },
    { "On Activate x := 1 Var a : Int End", 19, "Missing End at 'Var'" },
    { "On ParameterValueChanged(v : Double) From Synth End", 37, "Mismatched input 'From' expecting Matching" },
    { "On ParameterValueChanged(n : Int, v : Double) Matching Gain End", 46, "Mismatched input 'Matching' expecting From" },
    { "On NoteOnEvent(m : NoteOnMessage) From MidiIn Matching C3 End", 46, "Mismatched input 'Matching' expecting {Var, Write, End, If, While, For, Select, Identifier}" },
    { "On NoteEvent(m : NoteMessage) Matching [60, 72] End", 42, "Mismatched input ',' expecting '..'" },
    { "On NoteEvent(m : NoteMessage) Matching c3 End", 39, "Mismatched input 'c3' expecting {MidiNoteName, '[', Integer}" },
    { "On OSCMessageReceived(m : OSCMessage) Matching MyAddress End", 47, "Missing StringConstant at 'MyAddress'" },
    { "On SystemEvent(v : Double) Matching Other End", 36, "Missing {PlayheadStateChanged, TapTempo} at 'Other'" },
    { "On BeatChanged Synced (bar : Int, beat : Int, tick : Int) End", 15, "Extraneous input 'Synced' expecting '('" },
    { "On BeatChanged(bar : Int, beat : Int) End", 36, "Mismatched input ')' expecting ','" },
    { "Initialization x := 1 End )", 26, "Extraneous input ')' expecting {<EOF>, Var, Initialization, On, Function, Builtin}" },
    { "Initialization x := #F0 80 F7 End", 20, "Token recognition error at: '#F0 8'" },

    // Declarations: one name per plug-in parameter, a bare size, nothing after the size.
    { "Var a, b : Parameter", 11, "Mismatched input 'Parameter' expecting {NoteOnMessage, NoteOffMessage, NoteMessage, PitchBendMessage, AfterTouchMessage, PolyTouchMessage, ControlChangeMessage, ProgramChangeMessage, MidiMessage, SysexMessage, Int, Float, String, Boolean, Widget, Knob, Slider, Button, MidiInBlock, MidiOutBlock, PluginBlock, ScriptBlock, Block, RampGenerator, SquareWaveGenerator, ADSRGenerator, LFOGenerator, Generator, Array, Identifier}" },
    { "Var a : Int[n]", 12, "Mismatched input 'n' expecting Integer" },
    { "Var a : Int[1 + 2]", 14, "Mismatched input '+' expecting ']'" },
    { "Var a : Int[3] Array", 15, "Extraneous input 'Array' expecting {<EOF>, Var, Initialization, On, Function, Builtin}" },
    { "On Activate Builtin T End", 12, "Extraneous input 'Builtin' expecting {Var, Write, End, If, While, For, Select, Identifier}" },
    { "Function f() System x := 1", 20, "Extraneous input 'x' expecting {<EOF>, Var, Initialization, On, Function, Builtin}" },
    { "Function f(, a : Int) End", 11, "No viable alternative at input 'Functionf(,'" },

    // Statements: only a plain name, indexed once, is assigned to; a method is called on a name.
    { "Initialization x == 1 End", 15, "Mismatched input 'x' expecting End" },
    { "Initialization o.m() := 1 End", 21, "Mismatched input ':=' expecting End" },
    { "Initialization a.b := 1 End", 15, "Mismatched input 'a' expecting End" },
    { "Initialization a[1].m() End", 15, "Mismatched input 'a' expecting End" },
    { "Initialization a.b.c() End", 15, "Mismatched input 'a' expecting End" },
    { "Initialization Write := 1 End", 15, "Mismatched input 'Write' expecting End" },
    { "Initialization If a Then Else If b Then End End", 47, "Missing End at '<EOF>'" },
    { "Initialization For ; x < 3; x := x + 1 Do End End", 19, "Extraneous input ';' expecting Identifier" },
    { "Initialization For x := 0; ; x := x + 1 Do End End", 27, "Extraneous input ';' expecting {Write, True, False, If, MidiNoteName, Not, ''', '(', '[', '-', Identifier, Integer, Floating, StringConstant, SysexConstant}" },
    { "Initialization For x := 0; x < 3; Do End End", 34, "Mismatched input 'Do' expecting Identifier" },
    { "Initialization For x := 0; x < 3; x := x + 1 End End", 45, "Missing Do at 'End'" },

    // Expressions: one bracketed range, "1..5" is no floating constant, arguments end at ")".
    { "Initialization x := x In [5] End", 27, "Mismatched input ']' expecting '..'" },
    { "Initialization x := [1..5] End", 22, "Mismatched input '..' expecting {',', ']'}" },
    { "Initialization x := o.m(1 2) End", 26, "No viable alternative at input '2'" },
    // When both readings of f fail, the lookahead keeps the variable (a Select case may follow
    // a value), so the fault is reported at the "(" rather than inside the arguments.
    { "Initialization x := f(a b) End", 21, "Mismatched input '(' expecting End" },
    { "Initialization x := f(+1) End", 21, "Mismatched input '(' expecting End" },
    { "Initialization x := f(,a) End", 21, "Mismatched input '(' expecting End" },

    // Callbacks.
    { "On NoteEvent(m : NoteMessage) Matching End", 39, "Mismatched input 'End' expecting {MidiNoteName, '[', Integer}" },
    { "On NoteEvent(m : NoteMessage) Matching 60..72 End", 41, "Mismatched input '..' expecting {Var, Write, End, If, While, For, From, Select, Identifier}" },
    { "On ParameterValueChanged(5) From Synth End", 25, "No viable alternative at input 'ParameterValueChanged(5'" },
};

INSTANTIATE_TEST_SUITE_P (Table, RejectedScripts, ::testing::ValuesIn (rejectedScripts));

//==============================================================================
// Grouping of operators, read back from the label fields of the expression contexts.

std::string operatorOf (Parser::ExpressionContext& e)
{
    // Each kind of binary operator has its own accessor, which returns null when the expression is
    // of another kind. The text comes back as the script spelled it, so && stays && and And stays
    // And.
    if (e.mult() != nullptr)       return e.mult()->getText();
    if (e.add() != nullptr)        return e.add()->getText();
    if (e.comparison() != nullptr) return e.comparison()->getText();
    if (e.equality() != nullptr)   return e.equality()->getText();
    if (e.And() != nullptr)        return e.And()->getText();
    // Reached when no other kind matched, and Or() is used without a null check. The caller must
    // therefore have dealt with unary operators, In ranges and plain values beforehand, as
    // grouping does.
    return e.Or()->getText();
}

// Writes an expression tree back as text with brackets around every operator, by recursion over
// the labelled operands. The order of the branches matters: unary first, then In, then the other
// binary operators, and a plain value last.
std::string grouping (Parser::ExpressionContext* e)
{
    // An operand missing from the tree shows up as text in the comparison instead of ending the
    // test run with a null access.
    if (e == nullptr)
        return "<null>";

    // The operator is the first child and is printed as written, so "! a" gives "(! a)" and "- -a"
    // gives "(- (- a))".
    if (e->operand != nullptr)
        return "(" + e->children.front()->getText() + " " + grouping (e->operand) + ")";

    // Has to come before the test for left. An In expression sets left too, and operatorOf has no
    // case for it.
    if (e->range() != nullptr)
        return "(" + grouping (e->left) + " In [" + grouping (e->range()->expression (0)) + " .. "
                   + grouping (e->range()->expression (1)) + "])";

    if (e->left != nullptr)
        return "(" + grouping (e->left) + " " + operatorOf (*e) + " " + grouping (e->right) + ")";

    // getText joins the tokens without spaces and the recursion does not enter a value. A
    // bracketed or conditional value therefore comes out whole, as "(a==b)" or "IfcThen1Else2End",
    // and these brackets are the script's own, not added ones.
    return e->value()->getText();
}

struct GroupingCase
{
    // Only the right-hand side; the test puts "Initialization x := " before it and " End" after
    // it.
    const char* expression;
    // What grouping must return, character for character.
    const char* grouping;
};

void PrintTo (const GroupingCase& c, std::ostream* out)
{
    *out << ::testing::PrintToString (std::string (c.expression));
}

// Kept apart from the acceptance tests because a wrong precedence still parses; only the shape of
// the tree reveals it.
class ExpressionGrouping : public ::testing::TestWithParam<GroupingCase> {};

TEST_P (ExpressionGrouping, FollowsTheTenLevels)
{
    const auto& c = GetParam();
    ParserErrorListener listener;
    ScriptParser parse (std::string ("Initialization x := ") + c.expression + " End");
    // Attached before parseProgram, so that a syntax error in the expression is reported to it
    // during the parse.
    parse.addErrorListener (listener);

    auto* root = parse.parseProgram();
    // Follows the fixed shape of the wrapper script: one block, one statement. The steps on the
    // way are not checked for null, only the assignment at the end is.
    auto* assignment = root->block (0)->initializationCallback()->callbackBody()->statements()
                           ->statement (0)->assignment();

    ASSERT_NE (assignment, nullptr);
    EXPECT_EQ (grouping (assignment->assignedValue), c.grouping) << c.expression;
}

// For "a + b * 2" the root holds +, with a on its left and b * 2 on its right, which gives "(a +
// (b * 2))". The rows also pin that equal levels group to the left, that In binds more loosely
// than + but more tightly than <, and that unary operators bind more tightly than In and ==. "C-1"
// without spaces is one note name, whereas "C - 1" is a subtraction.
const GroupingCase groupingCases[] = {
    { "a + b * 2", "(a + (b * 2))" },
    { "-a * b", "((- a) * b)" },
    { "- -a", "(- (- a))" },
    { "2 - -3", "(2 - (- 3))" },
    { "Not a == b", "((Not a) == b)" },
    { "! a And b", "((! a) And b)" },
    { "Not (a == b)", "(Not (a==b))" },
    { "a - b - c", "((a - b) - c)" },
    { "a / b * c % d", "(((a / b) * c) % d)" },
    { "a < b == c >= d", "((a < b) == (c >= d))" },
    { "a < b < c", "((a < b) < c)" },
    { "a <> b != c", "((a <> b) != c)" },
    { "a Or b And c", "(a Or (b And c))" },
    { "a And b Or c And d", "((a And b) Or (c And d))" },
    { "a || b && c", "(a || (b && c))" },
    { "a + 1 In [0 .. 10]", "((a + 1) In [0 .. 10])" },
    { "x In [1 .. 5] And y", "((x In [1 .. 5]) And y)" },
    { "a < b In [1 .. 2]", "(a < (b In [1 .. 2]))" },
    { "-x In [1 .. 2]", "((- x) In [1 .. 2])" },
    { "Not x In [1 .. 2]", "((Not x) In [1 .. 2])" },
    { "x In [1 .. 2] In [0 .. 1]", "((x In [1 .. 2]) In [0 .. 1])" },
    { "x In [a - 1 .. a + 1]", "(x In [(a - 1) .. (a + 1)])" },
    { "If c Then 1 Else 2 End + 3", "(IfcThen1Else2End + 3)" },
    { "C-1", "C-1" },
    { "C - 1", "(C - 1)" },
};

INSTANTIATE_TEST_SUITE_P (Table, ExpressionGrouping, ::testing::ValuesIn (groupingCases));

//==============================================================================
// Tree shapes.

struct ParsedScript
{
    // Parses on construction. The listener has to be attached before parseProgram, or it would
    // miss the errors of the only parse made here.
    explicit ParsedScript (const std::string& text) : parse (text)
    {
        parse.addErrorListener (listener);
        root = parse.parseProgram();
    }

    // Gives ANTLR's nested notation, "(rule child child)". The parser is passed along because the
    // nodes hold rule numbers and the parser knows the names for them.
    std::string tree (antlr4::tree::ParseTree* node)
    {
        return antlr4::tree::Trees::toStringTree (node, &parse.getParser());
    }

    // Only for scripts whose first block is an Initialization. For another kind of block
    // initializationCallback() is null and the chain would go through it, so tests with mixed
    // blocks start from root.
    Parser::StatementsContext* firstStatements()
    {
        return root->block (0)->initializationCallback()->callbackBody()->statements();
    }

    // Declared ahead of parse, so it is built first and destroyed last, and outlives the parser it
    // is attached to.
    ParserErrorListener listener;
    ScriptParser parse;
    // The nodes belong to the ANTLR parser inside parse. They are not deleted here, and pointers
    // into the tree must not be used once the ParsedScript is gone.
    Parser::ProgramContext* root = nullptr;
};

// Checks the same tree twice, as text and through the label fields, since code that walks the tree
// relies on both the children and the labels.
TEST (ParseTree, SumOfAProductNestsAsTheLanguageSays)
{
    ParsedScript script ("Initialization x := a + b * 2 End");
    auto* assignment = script.firstStatements()->statement (0)->assignment();

    // arrayQualifier appears after a and b although neither is indexed: the rule can match nothing
    // and still leaves a node. The constant 2 has no such node.
    EXPECT_EQ (script.tree (assignment->assignedValue),
               "(expression (expression (value a arrayQualifier)) (add +) "
               "(expression (expression (value b arrayQualifier)) (mult *) (expression (value (constantValue 2)))))");

    auto* sum = assignment->assignedValue;
    // The labels are the child nodes themselves, not copies, with the operator's node between
    // them. operand stays null because it is set for unary operators only.
    EXPECT_EQ (sum->children.front(), sum->left);
    EXPECT_EQ (sum->children.back(), sum->right);
    EXPECT_EQ (sum->operand, nullptr);
    EXPECT_EQ (sum->left->value()->variableName->getText(), "a");
    // sum->right is b * 2, so its own right is the value that holds the constant 2.
    EXPECT_EQ (sum->right->right->value()->constant->Integer()->getText(), "2");
}

// The eight arguments of one call each use a different form of value, so a single parse covers
// them all. Code that tells the forms apart by testing labels for null depends on no second label
// being set.
TEST (ParseTree, EachValueAlternativeSetsItsOwnLabel)
{
    ParsedScript script ("Initialization x := f(o.m(), v, 'q, 3, g(), (e), [1], If c Then 1 Else 2 End) End");

    // This is the outer f(...); the g() among its arguments is a value of its own, at index 4.
    auto* call = script.firstStatements()->statement (0)->assignment()->assignedValue->value()->call;
    ASSERT_NE (call, nullptr);

    auto* arguments = call->regularFunctionCall()->actualParameterList();
    // The first argument hangs directly in the list and is taken before the loop, which handles
    // only the chain behind it.
    std::vector<Parser::ValueContext*> values { arguments->actualParameter()->expression()->value() };

    // Arguments after the first hang in a right-recursive chain that ends in an empty node.
    auto* rest = arguments->anotherActualParameter();
    // The last link exists but has no actualParameter, so the loop ends on that and not on a null
    // link. With eight arguments it runs seven times.
    while (rest->actualParameter() != nullptr)
    {
        values.push_back (rest->actualParameter()->expression()->value());
        rest = rest->anotherActualParameter();
    }
    EXPECT_TRUE (rest->children.empty());
    // Must stop the test on a mismatch, as the fixed indices below would read past the end of the
    // vector.
    ASSERT_EQ (values.size(), 8u);

    // Collects the name of every label that is set, so comparing with exactly one name proves that
    // the label is there and that the other five are not.
    auto labelsSet = [] (Parser::ValueContext* v)
    {
        return std::string (v->method != nullptr ? "method " : "") + (v->variableName != nullptr ? "variableName " : "")
             + (v->quote != nullptr ? "quote " : "") + (v->constant != nullptr ? "constant " : "")
             + (v->call != nullptr ? "call " : "") + (v->inner != nullptr ? "inner " : "");
    };

    EXPECT_EQ (labelsSet (values[0]), "method ");
    EXPECT_EQ (labelsSet (values[1]), "variableName ");
    EXPECT_EQ (labelsSet (values[2]), "quote ");
    EXPECT_EQ (labelsSet (values[3]), "constant ");
    EXPECT_EQ (labelsSet (values[4]), "call ");
    EXPECT_EQ (labelsSet (values[5]), "inner ");
    // Array values and conditionals carry no label and are recognised by their rule accessors
    // instead, which is why an empty label text is right for them.
    EXPECT_EQ (labelsSet (values[6]), "");
    EXPECT_EQ (labelsSet (values[7]), "");
    EXPECT_NE (values[6]->arrayValue(), nullptr);
    EXPECT_NE (values[7]->conditionalExpression(), nullptr);

    // A call without arguments holds no argument list at all.
    EXPECT_EQ (values[4]->call->regularFunctionCall()->actualParameterList(), nullptr);
    EXPECT_EQ (values[0]->method->objectName->getText(), "o");
    EXPECT_EQ (values[0]->method->methodName->getText(), "m");
}

// Cases follow one another without a separator, so text after a value may continue the statement
// or start the next condition. What decides is whether a Do or a colon would be left without a
// condition in front of it.
TEST (ParseTree, SelectCaseEndsWhereTheNextConditionCanOnlyBeACase)
{
    // secondCondition is written without spaces, as getText returns it.
    struct Case { const char* text; const char* secondCondition; size_t statementsInFirstCase; };
    // In the first row y (z > 1) could be a call, but then Do would have no condition, so y is a
    // variable and (z > 1) opens the second case. The second row does the same with an index, y
    // [1]. In the third, f(z) stands right before Do and is the condition. In the fourth, g(w)
    // takes that place before the colon, so f(z) becomes a second statement of the first case.
    const Case cases[] = {
        { "Initialization Select a == 1 Do x := y (z > 1) Do w := 2 End End", "(z>1)", 1 },
        { "Initialization Select a == 1 Do x := y [1] == n Do w := 2 End End", "[1]==n", 1 },
        { "Initialization Select a == 1 Do x := y f(z) Do w := 2 End End", "f(z)", 1 },
        { "Initialization Select a == 1 Do x := y f(z) g(w) : w := 2 End End", "g(w)", 2 },
    };

    for (const auto& c : cases)
    {
        ParsedScript script (c.text);
        auto* select = script.firstStatements()->statement (0)->selectStatement();
        ASSERT_NE (select, nullptr) << c.text;
        // The first condition, a == 1, is counted too, so two means that exactly one further case
        // was found.
        ASSERT_EQ (select->booleanExpression().size(), 2u) << c.text;
        EXPECT_EQ (select->booleanExpression (1)->getText(), c.secondCondition) << c.text;
        // statements (0) is the body of the first case. Its size shows whether the call before the
        // next condition was taken as a statement.
        EXPECT_EQ (select->statements (0)->statement().size(), c.statementsInFirstCase) << c.text;
    }
}

TEST (ParseTree, DeclarationAndCallbackLabelsPointAtTheirParts)
{
    // Three kinds of block in one script, addressed below as block 0, 1 and 2 in source order.
    // Moving a part means changing the indices with it.
    ParsedScript script ("Var p (alias) : Parameter -1 .. 5\n"
                         "On NoteOnEvent(m : NoteOnMessage) Matching 60, [C3 .. 0x3F] End\n"
                         "Initialization For i := 0; i < 3; i := i + 1 Do End End");

    auto* parameter = script.root->block (0)->globalDeclarations()->declarations()->declaration (0)->pluginParameterDeclaration();
    EXPECT_EQ (parameter->parameterName->getText(), "p");
    EXPECT_EQ (parameter->parameterAlias->getText(), "alias");
    auto* range = parameter->optionalParameterValues()->integerParameterRange();
    // The label covers the sign as well as the digits, so a reader of rangeStart gets "-1" and not
    // "1".
    EXPECT_EQ (range->rangeStart->getText(), "-1");
    EXPECT_EQ (range->rangeEnd->getText(), "5");

    // Each item of a Matching list is either one value or a range. An item fills singleValue or
    // the pair rangeStart and rangeEnd, and leaves the other null, which is how the two are told
    // apart.
    auto* constraint = script.root->block (1)->callbackBlock()->callbackFunction()->midiEventCallback()->constrainToRangeOrSequence();
    auto* single = constraint->constrainItem (0);
    auto* span = constraint->constrainItem (1);
    EXPECT_EQ (single->singleValue->getText(), "60");
    EXPECT_EQ (single->rangeStart, nullptr);
    EXPECT_EQ (span->singleValue, nullptr);
    EXPECT_EQ (span->rangeStart->MidiNoteName()->getText(), "C3");
    // The tree keeps the script's spelling; turning 0x3F into a number is left to whoever reads
    // the node.
    EXPECT_EQ (span->rangeEnd->Integer()->getText(), "0x3F");

    auto* loop = script.root->block (2)->initializationCallback()->callbackBody()->statements()->statement (0)->cForStatement();
    // init and step are separate labels because both are assignments, which their type alone would
    // not tell apart.
    EXPECT_EQ (loop->init->getText(), "i:=0");
    EXPECT_EQ (loop->step->getText(), "i:=i+1");
}

//==============================================================================
// The generated tables that the compiler depends on.

TEST (GeneratedParser, NumberingMatchesTheCompilersExpectations)
{
    // The text hardly matters and parseProgram is not called: what follows are properties of the
    // generated parser and lexer, not of a script.
    ScriptParser parse ("Var x : Int");
    auto& parser = parse.getParser();
    auto& lexer = parse.getLexer();

    // The sizes of the state machines act as a fingerprint of the grammar. Regenerating from an
    // edited grammar is likely to change them even where each rule and token keeps its number.
    EXPECT_EQ (parser.getATN().states.size(), 754u);
    EXPECT_EQ (parser.getATN().getNumberOfDecisions(), 54u);
    EXPECT_EQ (lexer.getATN().states.size(), 1209u);
    EXPECT_EQ (lexer.getATN().getNumberOfDecisions(), 28u);

    // Rules are numbered from 0, so 91 names end at index 90, which is RuleMult.
    EXPECT_EQ (parser.getRuleNames().size(), 91u);
    EXPECT_EQ (parser.getRuleNames()[Parser::RuleExpression], "expression");
    EXPECT_EQ (Parser::RuleExpression, 70u);
    EXPECT_EQ (Parser::RuleMult, 90u);
    EXPECT_EQ (lexer.getRuleNames().size(), 111u);

    const auto& names = parser.getTokenNames();
    // One more than the highest token type, 111, because index 0 is taken by "<INVALID>". Asserted
    // so that the indices below stay within the table.
    ASSERT_EQ (names.size(), 112u);
    EXPECT_EQ (names[0], "<INVALID>");
    // A token with one fixed spelling is named by that spelling in quotes, others by their
    // symbolic name, such as NEQ. Error messages show tokens under these names.
    EXPECT_EQ (names[81], "'<='");
    EXPECT_EQ (names[84], "NEQ");
    EXPECT_EQ (names[88], "'''");
    EXPECT_EQ (names[104], "Identifier");
    // Parser and lexer must agree on the table, since the types the lexer assigns are the ones the
    // parser matches.
    EXPECT_EQ (lexer.getTokenNames(), names);

    EXPECT_EQ (Parser::Var, 1u);
    EXPECT_EQ (Parser::Minus, 99u);
    EXPECT_EQ (Parser::Identifier, 104u);
    EXPECT_EQ (Parser::WS, 111u);
    // A token without a single fixed spelling has an empty literal name.
    EXPECT_EQ (parser.getVocabulary().getLiteralName (37), "");
    EXPECT_EQ (parser.getVocabulary().getMaxTokenType(), 111u);

    EXPECT_EQ (parser.getGrammarFileName(), "KelvrinScript.g4");
    EXPECT_EQ (lexer.getGrammarFileName(), "KelvrinScript.g4");
    EXPECT_EQ (lexer.getChannelNames(), (std::vector<std::string> { "DEFAULT_TOKEN_CHANNEL", "HIDDEN" }));
    EXPECT_EQ (lexer.getModeNames(), (std::vector<std::string> { "DEFAULT_MODE" }));

    // Only the expression rule has predicates; anything else is taken as true.
    EXPECT_TRUE (parser.sempred (nullptr, Parser::RuleExpression, 7));
    EXPECT_TRUE (parser.sempred (nullptr, Parser::RuleValue, 0));
}

// The generated nodes accept any ANTLR listener or visitor, so one that knows nothing of the
// script's rules must still get through the tree.
TEST (GeneratedParser, ListenersAndVisitorsOfOtherKindsOnlyWalkTheTree)
{
    // Counts entries and exits separately to show that each expression entered is also left.
    struct ExpressionCounter : AutoGen::KelvrinScriptBaseListener
    {
        void enterExpression (Parser::ExpressionContext*) override { ++entered; }
        void exitExpression (Parser::ExpressionContext*) override { ++exited; }
        int entered = 0, exited = 0;
    };

    // Derives from ANTLR's general visitor and not from the generated one, so it has no method for
    // any script rule and only sees terminals.
    struct TerminalCounter : antlr4::tree::AbstractParseTreeVisitor
    {
        antlrcpp::Any visitTerminal (antlr4::tree::TerminalNode*) override { ++terminals; return {}; }
        int terminals = 0;
    };

    // Implements the four events that ANTLR's listener interface requires and nothing specific to
    // the script.
    struct ForeignListener : antlr4::tree::ParseTreeListener
    {
        void visitTerminal (antlr4::tree::TerminalNode*) override {}
        void visitErrorNode (antlr4::tree::ErrorNode*) override {}
        void enterEveryRule (antlr4::ParserRuleContext*) override { ++rules; }
        void exitEveryRule (antlr4::ParserRuleContext*) override {}
        int rules = 0;
    };

    ParsedScript script ("Initialization x := a + b * 2 End");

    ExpressionCounter counter;
    antlr4::tree::ParseTreeWalker::DEFAULT.walk (&counter, script.root);
    // The five are the whole sum, a, the product b * 2, b and 2.
    EXPECT_EQ (counter.entered, 5);
    EXPECT_EQ (counter.exited, 5);

    // A visitor that is no script visitor is led through the children.
    TerminalCounter visitor;
    script.root->accept (&visitor);
    EXPECT_EQ (visitor.terminals, 10); // Initialization x := a + b * 2 End <EOF>

    // A listener that is no script listener gets the generic events only.
    ForeignListener foreign;
    // Called directly as well as through the walker: the node has to cope with a listener that is
    // not its own kind and leave it alone.
    script.root->enterRule (&foreign);
    antlr4::tree::ParseTreeWalker::DEFAULT.walk (&foreign, script.root);
    // Only shows that the generic events arrive; the exact number would tie the test to the depth
    // of the tree.
    EXPECT_GT (foreign.rules, 0);
}

} // namespace
} // namespace vux::script::test
