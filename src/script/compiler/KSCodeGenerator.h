#pragma once

#include "script/compiler/ArgTypeList.h"
#include "script/compiler/Compiler.h"
#include "script/compiler/NestedSymbolTable.h"
#include "script/compiler/SymbolTable.h"

#include <KelvrinScriptBaseVisitor.h>
#include <KelvrinScriptParser.h>

#include <deque>
#include <functional>
#include <memory>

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

    /** @param operatorToken  the Not or Minus token written */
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
    antlrcpp::Any visitCallbackBlock (Parser::CallbackBlockContext*) override;
    antlrcpp::Any visitInitializationCallback (Parser::InitializationCallbackContext*) override;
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSCodeGenerator)
};

} // namespace vux::script
