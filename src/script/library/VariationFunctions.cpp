/*
 * Lets a script read its own rackspace's variations and switch variations or rackspaces. Each
 * built-in takes its arguments off the engine's stack, last one first, and pushes its result back.
 * The getters answer from a state obtained through ScriptShowServices, while the switches are
 * handed to those services. SetVariation addresses the rackspace the script belongs to, whereas
 * the next, previous and preset switches address whichever rackspace is active when the posted
 * call runs. Without services, the getters see an empty state and the switches do nothing.
 */
#include "script/library/VariationFunctions.h"

#include "script/library/ScriptArguments.h"
#include "script/library/ScriptShowServices.h"
#include "script/runtime/ScriptRackSpace.h"

namespace vux
{

namespace
{
    using namespace ScriptArguments;
    using State = ScriptShowServices::State;

    // Never null as long as the services supply a state: without services a default-constructed
    // State stands in, so callers can dereference the result without a check.
    std::shared_ptr<const State> getState()
    {
        auto* services = ScriptShowServices::getCurrent();
        return services != nullptr ? services->getState() : std::make_shared<const State>();
    }

    /** Logs a switch that setlist mode refuses, naming where the show stands. */
    void refuseInSetlistMode (const juce::String& refusal)
    {
        RuntimeEngine::DisplayInLogWindow (refusal + getState()->describeCurrentSongPart (true), true);
    }

    /** Selects a variation of the rackspace the script runs in (not necessarily the active
        one), on the message thread. */
    void selectOwnVariation (RuntimeEngine& engine, int index)
    {
        // The lambda keeps only a weak owner and the index, because the script's host may be gone
        // before the posted call runs. Each link from host to rackspace is tested again there, and
        // the switch is dropped if one is missing.
        if (auto* services = ScriptShowServices::getCurrent())
            services->postSwitch ([owner = getWeakOwner (engine), index]
            {
                if (auto* host = owner.get())
                    if (auto* rackSpace = host->getScriptRackSpace())
                        rackSpace->selectVariationForScript (index);
            });
    }

    /** Selects a variation of the active rackspace, on the message thread; the index is
        worked out there from the variation current then. */
    void selectCurrentVariation (std::function<int (int current)> choose)
    {
        // The function is moved into the posted call rather than evaluated here. If the script
        // asks for the next variation while 1 is current, but 2 is current by the time the call
        // runs, choose gets 2 and returns 3.
        if (auto* services = ScriptShowServices::getCurrent())
            services->postSwitch ([choose = std::move (choose)]
            {
                // Fetched afresh, since the services seen when posting may no longer be the
                // current ones.
                auto* current = ScriptShowServices::getCurrent();

                // A negative result from choose means no switch. There is no upper limit here, so
                // an index past the last variation goes on to selectVariationForScript.
                if (auto* rackSpace = current != nullptr ? current->getCurrentRackSpace() : nullptr)
                    if (const int index = choose (rackSpace->getCurrentVariation()); index >= 0)
                        rackSpace->selectVariationForScript (index);
            });
    }

    //==============================================================================
    void setVariation (RuntimeEngine& engine)
    {
        // Popped before the mode check, so the argument leaves the stack even when the switch is
        // refused.
        const int index = engine.popInt();

        if (ScriptShowServices::isInSetlistMode (engine))
            return refuseInSetlistMode ("Switching variations only allowed in rackspace mode: ");

        selectOwnVariation (engine, index);
    }

    void getVariationCount (RuntimeEngine& engine)
    {
        // Keeping the state in a local holds its shared pointer, and so the own rackspace found
        // inside it, until the count has been pushed.
        const auto state = getState();
        const auto* own = ScriptShowServices::findOwnRackSpace (engine, *state);
        engine.pushInt (own != nullptr ? own->variations.size() : 0);
    }

    void getCurrentVariation (RuntimeEngine& engine)
    {
        const auto state = getState();
        const auto* own = ScriptShowServices::findOwnRackSpace (engine, *state);
        // -1 marks a missing rackspace, as 0 is a valid variation index.
        engine.pushInt (own != nullptr ? own->currentVariation : -1);
    }

    void getVariationName (RuntimeEngine& engine)
    {
        const int index = engine.popInt();
        const auto state = getState();
        const auto* own = ScriptShowServices::findOwnRackSpace (engine, *state);
        engine.PushString (own != nullptr ? own->variations[index] : juce::String());
    }

    void getRackspaceName (RuntimeEngine& engine)
    {
        engine.PushString (ScriptShowServices::getOwnRackSpaceName (engine));
    }

    /** The rackspace next to the active one (no wrapping), at its first variation. */
    void switchRackBy (const RuntimeEngine& engine, int step)
    {
        auto* services = ScriptShowServices::getCurrent();

        // Setlist mode is ignored silently here, unlike SetVariation and SwitchToRack, which log
        // their refusal.
        if (services == nullptr || ScriptShowServices::isInSetlistMode (engine))
            return;

        const auto state = services->getState();

        // The active index is tested as well as the target, because with no active rackspace (-1)
        // a step of 1 would otherwise land on rackspace 0. With three rackspaces and the last one
        // active, 2 + 1 = 3 is out of range and nothing happens; from 1, a step of -1 requests
        // rackspace 0.
        if (const int index = state->activeIndex + step; state->activeIndex >= 0 && juce::isPositiveAndBelow (index, (int) state->rackSpaces.size()))
            services->requestSwitch (index, 0);
    }

    void switchToNextRack (RuntimeEngine& engine) { switchRackBy (engine, 1); }
    void switchToPrevRack (RuntimeEngine& engine) { switchRackBy (engine, -1); }

    void switchToNextVariation (RuntimeEngine& engine)
    {
        if (! ScriptShowServices::isInSetlistMode (engine))
            selectCurrentVariation ([] (int current) { return current + 1; });
    }

    // From variation 0 this yields -1, which selectCurrentVariation discards, so stepping back
    // stops at the first variation instead of wrapping.
    void switchToPrevVariation (RuntimeEngine& engine)
    {
        if (! ScriptShowServices::isInSetlistMode (engine))
            selectCurrentVariation ([] (int current) { return current - 1; });
    }

    void switchToRack (RuntimeEngine& engine)
    {
        // The variation is the last declared parameter and therefore comes off the stack first;
        // swapping these two pops would exchange rackspace and variation.
        const int variation = engine.popInt();
        const int index = engine.popInt();

        if (ScriptShowServices::isInSetlistMode (engine))
            return refuseInSetlistMode ("Rackspace switching only allowed in rackspace view: ");

        // A negative rackspace is ignored, while every negative variation is folded into -1: a
        // call with (2, -7) requests rackspace 2 with variation -1. The upper bound of the index
        // is left to requestSwitch.
        if (auto* services = ScriptShowServices::getCurrent(); services != nullptr && index >= 0)
            services->requestSwitch (index, juce::jmax (-1, variation));
    }

    void switchToPreset (RuntimeEngine& engine)
    {
        const int index = engine.popInt();

        // The variation current at the time doesn't matter, so the lambda ignores its parameter
        // and returns the index the script gave.
        if (index >= 0)
            selectCurrentVariation ([index] (int) { return index; });
    }

    void switchToProgramNumber (RuntimeEngine& engine)
    {
        // Popped bank first but passed on program first, matching the parameter order of the
        // service. Neither value is checked here, nor is setlist mode.
        const int bank = engine.popInt();
        const int program = engine.popInt();

        if (auto* services = ScriptShowServices::getCurrent())
            services->switchToProgramNumber (program, bank);
    }
} // namespace

const SystemFunctionTable& VariationFunctions::getTable()
{
    // Built once, on the first call, and returned by reference afterwards. Each entry pairs a
    // script declaration with the function that carries it out, so a change to the declared
    // parameters or result must be matched by the pops and pushes in that function.
    static const SystemFunctionTable table {
        { "SetVariation", "function SetVariation(index : integer) system",
          "(<index : integer>)", "Switch to another variation in the active rackspace", setVariation, "System" },
        { "GetVariationCount", "function GetVariationCount() returns integer system",
          "()", "Returns the number of variations in the current rackspace", getVariationCount, "System" },
        { "GetCurrentVariation", "function GetCurrentVariation() returns integer system",
          "()", "Returns the index of the current variation", getCurrentVariation, "System" },
        { "GetVariationName", "function GetVariationName(index : integer) returns String system",
          "(<index : integer>)", "Returns the name of a variation", getVariationName, "System" },
        { "GetRackspaceName", "function GetRackspaceName() returns String system",
          "()", "Returns the name of the active rackspace", getRackspaceName, "System" },
        { "SwitchToNextRack", "function SwitchToNextRack() system",
          "()", "Switch to the next rackspace", switchToNextRack, "System" },
        { "SwitchToPrevRack", "function SwitchToPrevRack() system",
          "()", "Switch to the previous rackspace", switchToPrevRack, "System" },
        { "SwitchToNextVariation", "function SwitchToNextVariation() system",
          "()", "Switch to the next variation", switchToNextVariation, "System" },
        { "SwitchToPrevVariation", "function SwitchToPrevVariation() system",
          "()", "Switch to the previous variation", switchToPrevVariation, "System" },
        { "SwitchToRack", "function SwitchToRack(newRackspaceNumber : integer, newPreset : integer) system",
          "(<newRackspaceNumber : integer>, <newPreset : integer>)",
          "Switch to another rackspace by number and potentially to a specific newPreset in that rackspace", switchToRack, "System" },
        { "SwitchToPreset", "function SwitchToPreset(newPreset : integer) system",
          "(<newPreset : integer>)", "Switch to another preset in the rackspace", switchToPreset, "System" },
        { "SwitchToProgramNumber", "function SwitchToProgramNumber(programNumber : integer, bankNumber : integer) system",
          "(<programNumber : integer>, <bankNumber : integer>)",
          "Switch to zero-based program number and bank Number if latter is greater than -1", switchToProgramNumber, "System" },
    };

    return table;
}

} // namespace vux
