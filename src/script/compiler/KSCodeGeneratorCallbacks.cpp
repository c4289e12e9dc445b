// Callback blocks: Initialization and the On blocks. Each is entered under its entry name with
// the address of its Enter instruction, so that the host finds it when the event happens.

#include "script/compiler/KSCodeGenerator.h"

#include "script/compiler/CallbackNames.h"
#include "script/runtime/Opcode.h"

namespace vux::script
{

namespace
{
    // Both texts end in a space because some callers append a more exact sentence.
    const char* const rackspaceOnly = "Allowed in rackspace script only. ";
    const char* const scriptorOnly = "Allowed in scriptor plugin only. ";

    /** What a MIDI event word stands for: its kind number, the message type its parameter must
        have, and its section of the claim table (-1: the kind cannot be constrained). */
    struct MidiEventKind
    {
        // Goes into the entry name through GetCallbackFunctionName, in one numbering with the 12,
        // 13 and 14 of the plug-in, widget and generator blocks.
        int kind;
        int parameterType;
        int claimSection;
    };

    // The three note events share a message type but have a section each, so claiming number 60
    // for note-on leaves 60 free for the other two. A token not listed counts as the general MIDI
    // event.
    MidiEventKind describeMidiEvent (size_t tokenType) noexcept
    {
        using P = AutoGen::KelvrinScriptParser;

        switch (tokenType)
        {
            case P::NoteEvent:          return { 3, ST_Note, 0 };
            case P::NoteOnEvent:        return { 4, ST_Note, 1 };
            case P::NoteOffEvent:       return { 5, ST_Note, 2 };
            case P::PitchBendEvent:     return { 6, ST_PitchBend, -1 };
            case P::ControlChangeEvent: return { 7, ST_ControlChange, 3 };
            case P::AftertouchEvent:    return { 8, ST_AfterTouch, -1 };
            case P::PolytouchEvent:     return { 9, ST_PolyTouch, 4 };
            case P::ProgramChangeEvent: return { 10, ST_ProgramChange, -1 };
            default:                    return { 11, ST_MidiMessage, -1 };
        }
    }
} // namespace

//==============================================================================
int KSCodeGenerator::emitFrame (const std::vector<Parser::DeclarationsContext*>& declarations, Parser::StatementsContext* statements)
{
    // The locals get a scope inside the parameter scope. They are declared before Enter is
    // emitted, while the entry address has already been recorded, so visiting declarations must
    // not emit code: it would run ahead of Enter, outside the frame.
    auto* body = scopes.PushScope();

    for (auto* d : declarations)
        visit (d);

    // The frame size is not final yet, so Enter gets a placeholder operand whose position is kept
    // for the patch below.
    const int enterOperand = code.emitForwardJump (op::Enter);
    code.EmitVariableInitialization (*body);
    visit (statements);
    // The clean-up works on the locals, so it has to come before Leave gives up the frame.
    code.EmitVariableCleanup (*body);

    // Read after the statements were visited, so that space they add to this scope is counted, and
    // before PopScope takes the scope away. Both instructions must carry the same number: a total
    // of 3 gives Enter 3 and Leave 3.
    const int frameSize = body->total;
    code.patch (enterOperand, frameSize);
    code.emit (op::Leave, { frameSize });
    scopes.PopScope();
    return frameSize;
}

// A block is started by the host and has no caller to return to, so Stop follows Leave. The empty
// result says that it has no value; valueOf would refuse it.
antlrcpp::Any KSCodeGenerator::visitCallbackBody (Parser::CallbackBodyContext* ctx)
{
    emitFrame (ctx->declarations(), ctx->statements());
    code.emit (op::Stop);
    return {};
}

// Refuses the scriptor and the unclassified owner alike. It is called ahead of lookups and
// declarations, so a script with the wrong owner gets this message first.
void KSCodeGenerator::requireRackspaceOwner (const antlr4::Token* position)
{
    if (ownerKind != rackspaceOwner)
        SemanticError (rackspaceOnly, position);
}

// The lookup goes outwards from the current scope, so it may find something that is not global;
// that is refused as well. The caller gets an existing global and needs no null check. The word
// passed in only fills the messages.
SymbolInfo& KSCodeGenerator::findGlobalObject (antlr4::ParserRuleContext* objectName, const juce::String& what)
{
    const auto name = textOf (objectName);
    auto* object = lookup (name);

    if (object == nullptr)
        SemanticError (what + " '" + name + "' not declared", objectName->getStart());

    if (! object->isGlobal())
        SemanticError (what + " '" + name + "' must be a global", objectName->getStart());

    return *object;
}

SymbolInfo& KSCodeGenerator::declareCallbackParameter (Parser::FormalParameterContext* parameter)
{
    // Var only tightens the argument check of a call; nothing calls a block, so a block's
    // parameter is read by value however it is written.
    return valueOf (parameter, parameter->getStart());
}

// Each parameter is declared as its type is checked, so the parameter scope must be open by now.
// The match is exact: an Integer parameter where the list says Double is an error.
void KSCodeGenerator::expectCallbackParameters (TypedParameters parameters)
{
    for (const auto& [parameter, type] : parameters)
        ExpectType (declareCallbackParameter (parameter).type, type, parameter->getStart());
}

void KSCodeGenerator::compileCallback (const juce::String& symbolName, const juce::String& entryName,
                                       const juce::String& duplicateMessage, const antlr4::Token* duplicatePosition,
                                       const std::function<void()>& declareParameters, Parser::CallbackBodyContext* body)
{
    // Searched before the parameter scope is pushed; afterwards the search would look in the new,
    // empty scope and miss the duplicate.
    if (currentScope().Find (symbolName) != nullptr)
        SemanticError (duplicateMessage, duplicatePosition);

    auto* callback = currentScope().Add (symbolName, std::make_unique<SymbolInfo> (symbolName, SK_Function, ST_Void, 0));
    // Nothing has been emitted for this block yet, so the current position is where its Enter will
    // stand.
    callback->functionAddress = code.getIP();
    code.setFunctionAddress (entryName, callback->functionAddress);

    auto* parameterScope = scopes.PushScope();

    if (declareParameters)
        declareParameters();

    // Addresses are given out once the parameters are all declared and before the body, whose code
    // refers to them.
    assignParameterAddresses (*parameterScope);
    // The plain pointer serves while the scope is still on the stack. PopScope then hands the
    // scope over to the symbol, which keeps it alive, so the pointer stays good as long as the
    // symbol does.
    callback->parameterScope = parameterScope;
    visit (body);
    callback->ownedParameterScope = scopes.PopScope();
}

void KSCodeGenerator::compileFixedCallback (const juce::String& name, const juce::String& duplicateMessage,
                                            antlr4::tree::TerminalNode* keyword, TypedParameters parameters,
                                            Parser::CallbackBodyContext* body)
{
    // Copying an initializer_list does not copy its elements, which live only until the caller's
    // full expression ends. This works because compileCallback runs the lambda before it returns;
    // the lambda must not be stored for later.
    compileCallback (name, name, duplicateMessage, keyword->getSymbol(),
                     [this, parameters] { expectCallbackParameters (parameters); }, body);
}

//==============================================================================
antlrcpp::Any KSCodeGenerator::visitInitializationCallback (Parser::InitializationCallbackContext* ctx)
{
    // Unlike the activation and timer blocks, the Initialization and Variation blocks pass no
    // owner check here.
    compileFixedCallback ("$initialization", "Initialization block already defined", ctx->Initialization(), {},
                          ctx->callbackBody());
    return {};
}

antlrcpp::Any KSCodeGenerator::visitVariationCallback (Parser::VariationCallbackContext* ctx)
{
    compileFixedCallback ("$variation", "On Variation block already defined", ctx->Variation(),
                          { { ctx->oldVariation()->formalParameter(), ST_Integer }, { ctx->newVariation()->formalParameter(), ST_Integer } },
                          ctx->callbackBody());
    return {};
}

antlrcpp::Any KSCodeGenerator::visitRackspaceActivateCallback (Parser::RackspaceActivateCallbackContext* ctx)
{
    requireRackspaceOwner (ctx->getStart());
    compileFixedCallback ("$activate", "On Activate block already defined", ctx->Activate(), {}, ctx->callbackBody());
    return {};
}

antlrcpp::Any KSCodeGenerator::visitRackspaceDeactivateCallback (Parser::RackspaceDeactivateCallbackContext* ctx)
{
    requireRackspaceOwner (ctx->getStart());
    compileFixedCallback ("$deactivate", "On Deactivate block already defined", ctx->Deactivate(), {}, ctx->callbackBody());
    return {};
}

// Ties a block to one declared object. The object's name is part of the entry name, so each object
// can have one block of a given kind, and a duplicate is reported at the object's name and not at
// a keyword.
void KSCodeGenerator::compileObjectCallback (antlr4::ParserRuleContext* block, antlr4::ParserRuleContext* objectName,
                                             const ObjectCallback& kind, TypedParameters parameters,
                                             Parser::CallbackBodyContext* body)
{
    requireRackspaceOwner (block->getStart());

    auto& object = findGlobalObject (objectName, kind.objectWord);

    // The limits are compared as numbers and so rely on the order of the ST_ constants. A kind
    // that accepts a single type, such as the widget block, gives it as both limits.
    if (object.type < kind.lowestType || object.type > kind.highestType)
        SemanticError (object.name + "'is not a " + kind.typeWord + " type", objectName->getStart());

    // The symbol is the entry name with a "$" in front, whereas the fixed blocks use one name for
    // both.
    const auto entry = GetCallbackFunctionName (object.name, kind.nameKind);
    compileCallback ("$" + entry, entry, kind.duplicateMessage, objectName->getStart(),
                     [this, parameters] { expectCallbackParameters (parameters); }, body);
}

antlrcpp::Any KSCodeGenerator::visitWidgetChangeCallback (Parser::WidgetChangeCallbackContext* ctx)
{
    static const ObjectCallback widgetBlock { "Widget", "widget", ST_Widget, ST_Widget, 13,
                                              "On WidgetValueChanged already defined for this widget" };

    compileObjectCallback (ctx, ctx->widgetObjectName(), widgetBlock, { { ctx->newValue()->formalParameter(), ST_Double } },
                           ctx->callbackBody());
    return {};
}

antlrcpp::Any KSCodeGenerator::visitPluginParameterChangeCallback (Parser::PluginParameterChangeCallbackContext* ctx)
{
    // The range starts at the MIDI in block, so such a block is accepted too, although the
    // messages speak of a plugin.
    static const ObjectCallback parameterBlock { "Plugin", "plugin", ST_MidiInBlock, ST_PluginBlock, 12,
                                                 "On Change block already defined for this plugin" };

    compileObjectCallback (ctx, ctx->pluginObjectName(), parameterBlock,
                           { { ctx->parameterNumber()->formalParameter(), ST_Integer },
                             { ctx->parameterValue()->formalParameter(), ST_Double } },
                           ctx->callbackBody());
    return {};
}

// SemanticError does not return, so this method needs no return statement.
antlrcpp::Any KSCodeGenerator::visitScriptorParameterChangeCallback (Parser::ScriptorParameterChangeCallbackContext* ctx)
{
    // No owner in this system is a scriptor plug-in.
    SemanticError (scriptorOnly, ctx->ParameterValueChanged()->getSymbol());
}

antlrcpp::Any KSCodeGenerator::visitTimePassingCallback (Parser::TimePassingCallbackContext* ctx)
{
    // Not the generic Generator type: only a generator of a kind reports its time.
    static const ObjectCallback generatorBlock { "Generator", "generator", ST_RampGenerator, ST_LFO, 14,
                                                 "On TimePassing already defined for this generator" };

    compileObjectCallback (ctx, ctx->generatorName(), generatorBlock,
                           { { ctx->timeX()->formalParameter(), ST_Integer }, { ctx->timeY()->formalParameter(), ST_Double } },
                           ctx->callbackBody());
    return {};
}

antlrcpp::Any KSCodeGenerator::visitTimerTickCallback (Parser::TimerTickCallbackContext* ctx)
{
    requireRackspaceOwner (ctx->getStart());
    compileFixedCallback ("$timertick", "On TimerTick block already defined", ctx->TimerTick(),
                          { { ctx->msCount()->formalParameter(), ST_Double } }, ctx->callbackBody());
    return {};
}

antlrcpp::Any KSCodeGenerator::visitTempoChangedCallback (Parser::TempoChangedCallbackContext* ctx)
{
    requireRackspaceOwner (ctx->getStart());
    compileFixedCallback ("$tempochanged", "On TempoChanged block already defined", ctx->TempoChanged(),
                          { { ctx->newValue()->formalParameter(), ST_Double } }, ctx->callbackBody());
    return {};
}

antlrcpp::Any KSCodeGenerator::visitOscEventCallback (Parser::OscEventCallbackContext* ctx)
{
    requireRackspaceOwner (ctx->getStart());

    auto* constant = ctx->StringConstant();
    const auto quoted = textOf (constant);
    // The second argument is an end position, so 1 to length - 1 drops just the two quotes: "/a"
    // has four characters with its quotes and gives OscMessageReceived$/a. With the address in the
    // name, a script can have one block per address.
    const auto entry = "OscMessageReceived$" + quoted.substring (1, quoted.length() - 1);

    compileCallback ("$" + entry, entry, "On OscMessageReceived callback already exists for this OSC address",
                     constant->getSymbol(),
                     [this, ctx]
                     {
                         auto* parameter = ctx->oscMessageArg()->formalParameter();
                         const auto& message = declareCallbackParameter (parameter);

                         // A type given by an identifier resolves to ST_Dynamic, so the number
                         // alone does not tell an OSCMessage from another named type; the name of
                         // the type symbol decides. The null test must stay ahead of the name.
                         if (message.type != ST_Dynamic || message.typeSymbol == nullptr || message.typeSymbol->name != "OSCMessage")
                             SemanticError ("Expected OSCMessage type", parameter->getStart());
                     },
                     ctx->callbackBody());
    return {};
}

antlrcpp::Any KSCodeGenerator::visitSystemEventCallback (Parser::SystemEventCallbackContext* ctx)
{
    requireRackspaceOwner (ctx->getStart());

    auto* eventKind = ctx->systemEventKind();
    // A system event other than PlayheadStateChanged gets kind 3.
    const int kind = eventKind->PlayheadStateChanged() != nullptr ? 2 : 3;
    const auto name = "$" + GetSystemEventCallbackName (kind);

    compileCallback (name, name, "System callback already defined for this event", eventKind->getStart(),
                     [this, ctx]
                     {
                         // Compared directly and not through ExpectType, so that this block gives
                         // its own message.
                         auto* parameter = ctx->newValue()->formalParameter();

                         if (declareCallbackParameter (parameter).type != ST_Double)
                             SemanticError ("Arg must be of type Double", parameter->getStart());
                     },
                     ctx->callbackBody());
    return {};
}

antlrcpp::Any KSCodeGenerator::visitBeatChangedCallback (Parser::BeatChangedCallbackContext* ctx)
{
    requireRackspaceOwner (ctx->getStart());

    // The word goes into the name as well as the message, so a script can hold one block of each
    // form.
    const bool synced = ctx->Synced() != nullptr;

    compileFixedCallback (synced ? "$beatchangedsynced" : "$beatchanged",
                          juce::String ("On BeatChanged ") + (synced ? "Synced " : "") + "block already defined",
                          ctx->BeatChanged(),
                          { { ctx->newBarNumber()->formalParameter(), ST_Integer },
                            { ctx->newBeatNumber()->formalParameter(), ST_Integer },
                            { ctx->newTickNumber()->formalParameter(), ST_Integer } },
                          ctx->callbackBody());
    return {};
}

//==============================================================================
antlrcpp::Any KSCodeGenerator::visitMidiNoteNameOrInteger (Parser::MidiNoteNameOrIntegerContext* ctx)
{
    // A number that is too large is cut to 1048576, which the caller still finds above 127; a bare
    // cast could wrap, turning 4294967356 into 60. The result must be stored as an int because
    // callers read it with as<int>().
    if (auto* integer = ctx->Integer())
        return static_cast<int> (juce::jlimit<int64_t> (-1, 1 << 20, readIntegerText (textOf (integer))));

    if (auto* noteName = ctx->MidiNoteName())
        return NoteNameToNumber (textOf (noteName), noteName->getSymbol());

    // Fails the range check in claimConstrainedNumbers, so it cannot pass for a note.
    return -1;
}

KSCodeGenerator::ClaimTable& KSCodeGenerator::claimsOf (const juce::String& objectName)
{
    // The first use of an object creates its table with nothing claimed. Later blocks for the same
    // object share that table, which is how they see one another's claims. A std::map keeps its
    // elements in place when others are added, so the caller may hold on to the reference.
    auto found = midiRanges.find (objectName);

    if (found == midiRanges.end())
    {
        found = midiRanges.emplace (objectName, ClaimTable {}).first;

        for (auto& section : found->second)
            section.fill (false);
    }

    return found->second;
}

bool KSCodeGenerator::isClaimed (ClaimTable& claims, int section, int lo, int hi) const noexcept
{
    // The loop below indexes without a bounds check, so callers must have made sure that lo and hi
    // lie in 0 to 127. A negative section has no claims to compare with.
    if (section < 0 || lo > hi)
        return false;

    for (int n = lo; n <= hi; ++n)
        if (claims[(size_t) section][(size_t) n])
            return true;

    return false;
}

void KSCodeGenerator::claim (ClaimTable& claims, int section, int lo, int hi) noexcept
{
    // Kinds that cannot be constrained keep no record. Otherwise the same precondition holds as in
    // isClaimed.
    if (section < 0)
        return;

    for (int n = lo; n <= hi; ++n)
        claims[(size_t) section][(size_t) n] = true;
}

// Checks and claims the numbers of one constraint and returns the part of the entry name that
// tells constrained blocks of one kind apart: the fixed start "%s" and then each number. C3
// followed by the range 62 to 63 gives %s_60_62_63.
juce::String KSCodeGenerator::claimConstrainedNumbers (Parser::ConstrainToRangeOrSequenceContext* constraint,
                                                       ClaimTable& claims, int section)
{
    auto* matching = constraint->Matching()->getSymbol();
    auto inRange = [] (int v) { return v >= 0 && v <= 127; };
    juce::String suffix ("%s");

    for (auto* item : constraint->constrainItem())
    {
        int lo, hi;

        if (item->singleValue != nullptr)
        {
            // A single value goes on as a range with equal ends, C3 as 60 to 60, so the code after
            // the branches serves both forms.
            lo = hi = visit (item->singleValue).as<int>();

            if (! inRange (lo))
                SemanticError ("Max value must be between 0 and 127", matching);
        }
        else
        {
            lo = visit (item->rangeStart).as<int>();
            hi = visit (item->rangeEnd).as<int>();

            // The order is tested before the limits, so 200 to 100 is reported as an invalid
            // range. Equal ends pass and claim one number.
            if (lo > hi)
                SemanticError ("Invalid range - left value must be lower than right value", item->rangeStart->getStart());

            if (! inRange (lo) || ! inRange (hi))
                SemanticError ("Max value must be between 0 and 127", matching);
        }

        // Each item is claimed before the next is looked at, so a repeat within one constraint,
        // such as 60 and then 60 to 64, is refused just like an overlap with an earlier block.
        if (isClaimed (claims, section, lo, hi))
            SemanticError ("Callback range overlaps a previously defined callback range", item->getStart());

        claim (claims, section, lo, hi);

        for (int n = lo; n <= hi; ++n)
            suffix << "_" << n;
    }

    return suffix;
}

// An unconstrained block takes whatever earlier blocks of the same object and kind left over. The
// order in the script matters: once it has run, all 128 numbers are claimed and a later
// constrained block of that kind is refused as overlapping.
void KSCodeGenerator::claimRemainingNumbers (ClaimTable& claims, int section, const antlr4::Token* position)
{
    if (section < 0)
        return;

    int count = 0;

    for (int n = 0; n < 128; ++n)
    {
        if (! claims[(size_t) section][(size_t) n])
        {
            claims[(size_t) section][(size_t) n] = true;
            ++count;
        }
    }

    // These are warnings, so the compile goes on. If only C3 was claimed before, 127 numbers are
    // left and the second one appears; with all 128 free there is none.
    if (count == 0)
        Warning ("This callback will never be triggered", position);
    else if (count < 128)
        Warning ("This callback will only be triggered for some events", position);
}

antlrcpp::Any KSCodeGenerator::visitMidiEventCallback (Parser::MidiEventCallbackContext* ctx)
{
    auto* kindRule = ctx->midiEventKind();
    auto* first = kindRule->getStart();
    auto* objectName = ctx->midiObjectName();

    // Both paths through this branch end in an error, so the object name is not null below it.
    if (objectName == nullptr)
    {
        if (ownerKind != scriptorOwner)
            SemanticError (juce::String (scriptorOnly) + "You must define a FROM <blockname>", first);

        // A scriptor block's own blocks name the object "this", which no script here declares.
        SemanticError ("Plugin 'this' not declared", first);
    }

    if (ownerKind != rackspaceOwner)
        SemanticError (juce::String (rackspaceOnly) + "An explicit plugin name is not allowed in a Script Block", first);

    auto& block = findGlobalObject (objectName, "Plugin");

    // Tested ahead of the general check so that a scriptor gets its own message. Of the remaining
    // types only a MIDI in block passes; a plug-in or MIDI out block is refused.
    if (block.type == ST_Scriptor)
        SemanticError (scriptorOnly, first);

    if (block.type != ST_MidiInBlock)
        SemanticError (block.name + " cannot be used in this context", objectName->getStart());

    // The first token of the kind rule identifies the event, and a wrong parameter type is
    // reported at it too.
    const auto event = describeMidiEvent (first->getType());
    auto& claims = claimsOf (block.name);
    juce::String suffix;

    if (auto* constraint = ctx->constrainToRangeOrSequence())
    {
        // Has to come before the claims: with a section of -1 the claim helpers do nothing, so the
        // constraint would be accepted without an overlap check.
        if (event.claimSection < 0)
            SemanticError ("Constraint not allowed for this event kind", constraint->getStart());

        suffix = claimConstrainedNumbers (constraint, claims, event.claimSection);
    }
    else
    {
        claimRemainingNumbers (claims, event.claimSection, first);
    }

    // An unconstrained block has an empty suffix, so a second one for the same object and kind
    // gets the same name and compileCallback refuses it. Constrained blocks carry their numbers in
    // the name and can stand side by side.
    const auto name = "$" + GetCallbackFunctionName (block.name, event.kind) + suffix;

    compileCallback (name, name, "On MidiEvent block already defined for this plugin and event kind", objectName->getStart(),
                     [this, ctx, event, first]
                     {
                         const auto& message = declareCallbackParameter (ctx->midiMessageArg()->formalParameter());

                         // The event fixes the parameter type and no widening applies: a
                         // MidiMessage parameter on a note-on event is refused, even though
                         // CoerceToType lets a Note be assigned to a MidiMessage.
                         if (message.type != event.parameterType)
                             SemanticError (juce::String ("Actual type: '") + getTypeName (message.type)
                                                + "' doesn't match event definition: " + textOf (first),
                                            first);
                     },
                     ctx->callbackBody());
    return {};
}

} // namespace vux::script
