#pragma once

#include "script/compiler/ArgTypeList.h"
#include "script/compiler/Compiler.h"
#include "script/compiler/NestedSymbolTable.h"
#include "script/compiler/SymbolTable.h"

#include <KelvrinScriptBaseVisitor.h>
#include <KelvrinScriptParser.h>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vux::script
{

/**
    Checks one VXScript parse tree against the rules of names and types and emits its byte code.

    One generator serves one compile: Compile() resets it, opens the global scope, visits the
    tree and appends the "$sysinit" and "$sysclean" blocks. The first semantic error ends the
    compile with a VXSemanticError carrying the position in the user's text; operators that
    have no instruction for their operand types end it with a TypesNotCompatibleException.

    Every construct the generator accepts leaves the run-time stack exactly as the
    surrounding code expects it; constructs it cannot emit that way are refused.
*/
class KSCodeGenerator : public AutoGen::KelvrinScriptBaseVisitor
{
public:
    using Parser = AutoGen::KelvrinScriptParser;

    /** Who owns the script being compiled: it decides which blocks and declarations the script may hold. */
    enum OwnerKind
    {
        rackspaceOwner = 0,
        scriptorOwner = 1,
        unclassifiedOwner = 2
    };

    explicit KSCodeGenerator (int ownerKind = rackspaceOwner);
    ~KSCodeGenerator() override;

    /** Lines of the host's prelude ahead of the user's text; messages count lines after them. */
    void setLineOffset (int lines) noexcept { lineOffset = lines; }
    int getLineOffset() const noexcept { return lineOffset; }

    /** Compiles the whole program: throws at the first error. */
    void Compile (Parser::ProgramContext& program);

    /** The compiled program as the runtime loads it (valid after Compile returned). */
    ScriptProgram makeProgram() const;

    /** Compiles the program and, when no error was counted, sets image to its compiled image;
        returns the number of errors. Throws at the first error, as Compile does. */
    int GenerateImage (Parser::ProgramContext& program, std::unique_ptr<juce::XmlElement>& image);

    /** Back to the state of a new generator. */
    void Reset();

    //==============================================================================
    /** Never returns: raises VXSemanticError at the token's position. */
    [[noreturn]] void SemanticError (const juce::String& message, const antlr4::Token* token);

    /** Prints a warning with the token's position to standard output and counts it. */
    void Warning (const juce::String& message, const antlr4::Token* token);

    /** The assignment compatibility check: makes the value just emitted fit the target's type. */
    SymbolInfo* CoerceToType (SymbolInfo& target, int valueType, const antlr4::Token* token);

    void ExpectType (int actualType, int expectedType, const antlr4::Token* token);
    SymbolInfo* ApplyArrayQualifier (SymbolInfo& array, Parser::ArrayQualifierContext* qualifier);

    /** @param operatorToken  the Not or minus token written: where an operand without negation is reported */
    SymbolInfo* UnaryOperation (int operandType, const antlr4::Token* operatorToken);

    /** @param operatorCode  0 + ... 12 GE, as listed in binaryOperatorCode() */
    SymbolInfo* BinaryOperation (SymbolInfo& left, int operatorCode, int rightType, const antlr4::Token* token);

    int ResolveType (Parser::TypeContext* type);

    /** The MIDI note number of a note name such as C3 (60), F#1 or Bb-2. */
    int NoteNameToNumber (const juce::String& text, const antlr4::Token* token);

    //==============================================================================
    Compiler& getCode() noexcept { return code; }
    const Compiler& getCode() const noexcept { return code; }
    SymbolTable* getGlobalScope() const noexcept { return scopes.global(); }
    int getErrorCount() const noexcept { return errorCount; }
    int getWarningCount() const noexcept { return warningCount; }
    int getOwnerKind() const noexcept { return ownerKind; }
    const SymbolTable& getTemporaries() const noexcept { return temporaries; }

    /** The external functions the script declares, in external-index order. */
    juce::StringArray getExternalFunctionNames() const;

    /** Reads an Integer token's text: decimal, or hexadecimal after "0x"; saturates far
        beyond the 32-bit range so that range checks still see a number too large. */
    static int64_t readIntegerText (const juce::String& text);

    //==============================================================================
    antlrcpp::Any visitProgram (Parser::ProgramContext*) override;
    antlrcpp::Any visitStatement (Parser::StatementContext*) override;
    antlrcpp::Any visitTypeDeclaration (Parser::TypeDeclarationContext*) override;
    antlrcpp::Any visitDeclaration (Parser::DeclarationContext*) override;
    antlrcpp::Any visitPluginParameterDeclaration (Parser::PluginParameterDeclarationContext*) override;
    antlrcpp::Any visitIdentifierList (Parser::IdentifierListContext*) override;
    antlrcpp::Any visitInitializationCallback (Parser::InitializationCallbackContext*) override;
    antlrcpp::Any visitVariationCallback (Parser::VariationCallbackContext*) override;
    antlrcpp::Any visitWidgetChangeCallback (Parser::WidgetChangeCallbackContext*) override;
    antlrcpp::Any visitPluginParameterChangeCallback (Parser::PluginParameterChangeCallbackContext*) override;
    antlrcpp::Any visitScriptorParameterChangeCallback (Parser::ScriptorParameterChangeCallbackContext*) override;
    antlrcpp::Any visitMidiEventCallback (Parser::MidiEventCallbackContext*) override;
    antlrcpp::Any visitRackspaceActivateCallback (Parser::RackspaceActivateCallbackContext*) override;
    antlrcpp::Any visitRackspaceDeactivateCallback (Parser::RackspaceDeactivateCallbackContext*) override;
    antlrcpp::Any visitTimePassingCallback (Parser::TimePassingCallbackContext*) override;
    antlrcpp::Any visitTimerTickCallback (Parser::TimerTickCallbackContext*) override;
    antlrcpp::Any visitOscEventCallback (Parser::OscEventCallbackContext*) override;
    antlrcpp::Any visitTempoChangedCallback (Parser::TempoChangedCallbackContext*) override;
    antlrcpp::Any visitSystemEventCallback (Parser::SystemEventCallbackContext*) override;
    antlrcpp::Any visitBeatChangedCallback (Parser::BeatChangedCallbackContext*) override;
    antlrcpp::Any visitCallbackBody (Parser::CallbackBodyContext*) override;
    antlrcpp::Any visitMidiNoteNameOrInteger (Parser::MidiNoteNameOrIntegerContext*) override;
    antlrcpp::Any visitInternalFunctionDeclaration (Parser::InternalFunctionDeclarationContext*) override;
    antlrcpp::Any visitExternalFunctionDeclaration (Parser::ExternalFunctionDeclarationContext*) override;
    antlrcpp::Any visitFormalParameter (Parser::FormalParameterContext*) override;
    antlrcpp::Any visitAssignment (Parser::AssignmentContext*) override;
    antlrcpp::Any visitIfStatement (Parser::IfStatementContext*) override;
    antlrcpp::Any visitSelectStatement (Parser::SelectStatementContext*) override;
    antlrcpp::Any visitWhileStatement (Parser::WhileStatementContext*) override;
    antlrcpp::Any visitCForStatement (Parser::CForStatementContext*) override;
    antlrcpp::Any visitBooleanExpression (Parser::BooleanExpressionContext*) override;
    antlrcpp::Any visitExpression (Parser::ExpressionContext*) override;
    antlrcpp::Any visitRange (Parser::RangeContext*) override;
    antlrcpp::Any visitValue (Parser::ValueContext*) override;
    antlrcpp::Any visitArrayValue (Parser::ArrayValueContext*) override;
    antlrcpp::Any visitConditionalExpression (Parser::ConditionalExpressionContext*) override;
    antlrcpp::Any visitConstantValue (Parser::ConstantValueContext*) override;
    antlrcpp::Any visitProcedureCall (Parser::ProcedureCallContext*) override;
    antlrcpp::Any visitMethodCall (Parser::MethodCallContext*) override;
    antlrcpp::Any visitRegularFunctionCall (Parser::RegularFunctionCallContext*) override;
    antlrcpp::Any visitWriteFunctionCall (Parser::WriteFunctionCallContext*) override;
    antlrcpp::Any visitActualParameter (Parser::ActualParameterContext*) override;

private:
    /** Per MIDI IN block: for each kind that can be constrained, which of the 128 note or
        controller numbers a block of this script has claimed already. */
    using ClaimTable = std::array<std::array<bool, 128>, 5>;

    SymbolTable& currentScope() const;
    SymbolInfo* lookup (const juce::String& name) const;
    SymbolInfo* newTemporary (int type, int kind = SK_Variable);

    /** The value a child visit described; a child that yields none is refused rather than cast. */
    SymbolInfo& valueOf (antlr4::tree::ParseTree* child, const antlr4::Token* position);

    /** The array type for a declaration of the element type, or an error at the token. */
    int arrayTypeForElement (int elementType, const antlr4::Token* token);
    int readArraySize (Parser::OptionalArrayContext* optionalArray);
    int resolveReturnType (Parser::TypeContext* type, bool isArray, bool lookUpNamedType, int& arraySize);
    void checkInternalReturnType (int type, const antlr4::Token* token);
    void assignParameterAddresses (SymbolTable& parameterScope);
    SymbolInfo& declareResult (SymbolTable& parameterScope, int returnType, int arraySize);
    void emitVariableAddress (const SymbolInfo& variable);
    void emitElementRead (int arrayType, const antlr4::Token* token);
    void emitStore (const SymbolInfo& variable, int targetType, bool indexed, int valueType, const antlr4::Token* token);
    SymbolInfo* compileCall (SymbolInfo& function, Parser::ActualParameterListContext* arguments,
                             const antlr4::Token* nameToken, const std::function<void (ArgTypeList&)>& pushObject);
    void checkArgument (SymbolInfo& argument, const antlr4::Token* position);
    void rejectValueLeftOnStack (const SymbolInfo& function, const antlr4::Token* position);
    SymbolInfo* compileRangeTest (Parser::ExpressionContext* ctx);
    static int binaryOperatorCode (Parser::ExpressionContext* ctx);

    /** Enter, the locals' set-up, the statements, the locals' clean-up and Leave of a function
        or callback body; returns the frame size. */
    int emitFrame (const std::vector<Parser::DeclarationsContext*>& declarations, Parser::StatementsContext* statements);

    void requireRackspaceOwner (const antlr4::Token* position);
    SymbolInfo& findGlobalObject (antlr4::ParserRuleContext* objectName, const juce::String& what);
    SymbolInfo& declareCallbackParameter (Parser::FormalParameterContext* parameter);

    /** Callback parameters with the type each must have. */
    using TypedParameters = std::initializer_list<std::pair<Parser::FormalParameterContext*, int>>;
    void expectCallbackParameters (TypedParameters parameters);

    /** Enters the block's symbol and entry name, declares its parameters in a scope of their own
        and emits its body. */
    void compileCallback (const juce::String& symbolName, const juce::String& entryName,
                          const juce::String& duplicateMessage, const antlr4::Token* duplicatePosition,
                          const std::function<void()>& declareParameters, Parser::CallbackBodyContext* body);

    /** A block with a fixed name, found by the keyword's position when it is defined twice. */
    void compileFixedCallback (const juce::String& name, const juce::String& duplicateMessage,
                               antlr4::tree::TerminalNode* keyword, TypedParameters parameters, Parser::CallbackBodyContext* body);

    /** A block that listens to an object of the script: the widget, plug-in parameter and
        time-passing blocks. */
    struct ObjectCallback
    {
        const char* objectWord;       ///< in "<word> 'name' not declared"
        const char* typeWord;         ///< in "name'is not a <word> type"
        int lowestType, highestType;  ///< the object types the block accepts
        int nameKind;                 ///< the kind of its entry name
        const char* duplicateMessage;
    };

    void compileObjectCallback (antlr4::ParserRuleContext* block, antlr4::ParserRuleContext* objectName,
                                const ObjectCallback& kind, TypedParameters parameters, Parser::CallbackBodyContext* body);

    ClaimTable& claimsOf (const juce::String& objectName);
    bool isClaimed (ClaimTable& claims, int section, int lo, int hi) const noexcept;
    static void claim (ClaimTable& claims, int section, int lo, int hi) noexcept;
    juce::String claimConstrainedNumbers (Parser::ConstrainToRangeOrSequenceContext* constraint, ClaimTable& claims, int section);
    void claimRemainingNumbers (ClaimTable& claims, int section, const antlr4::Token* position);
    static juce::String textOf (antlr4::tree::ParseTree* node);
    static juce::String textOf (const antlr4::Token* token);

    int ownerKind = unclassifiedOwner;
    Compiler code;
    NestedSymbolTable scopes;
    int errorCount = 0;
    int warningCount = 0;
    SymbolTable temporaries;
    juce::HashMap<juce::String, int> externalFunctions { 101 };
    int nextExternalIndex = 0;
    int lineOffset = 0;
    int arrayLiteralCount = 0;
    std::deque<std::unique_ptr<ArgTypeList>> argumentChecks;
    std::map<juce::String, ClaimTable> midiRanges;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSCodeGenerator)
};

} // namespace vux::script
