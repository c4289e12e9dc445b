#include "ui/script/CodeTemplates.h"

namespace vux
{

// clang-format off
const std::array<CodeTemplate, numCodeTemplates> codeTemplates
{{
    { "", "'For' loop", "For <assignment>; <boolean expression>; <assignment> Do\n\t<statements>\nEnd" },
    { "", "'While' loop", "While <boolean expression> Do\n\t<statements>\nEnd" },
    { "", "'If' statement", "If <boolean expression>\n\tThen\n\t\t<statements>\n\tElse\n\t\t<statements>\nEnd" },
    { "", "New function'", "Function <function name> (<arg1 : type>, <arg2 : type>)\nvar    <variable : type>\n    //Add as many declarations here as you need\n\n    <statements>\nEnd\n" },
    { "", "New function with return value", "Function <function name> (<arg1 : type>, <arg2 : type>) Returns <type>\nvar    <variable : type>\n    //Add as many declarations here as you need\n\n    <statements>\nEnd\n" },
    { "", "Rackspace template", "<Global variable declarations>\nInitialization  // Called once when rackspace is loaded\n    <Local variable declarations>\n\n    <statements>\nEnd\n\n\n//These callbacks are all optional. Delete ones you don't need\n\nOn Activate // Called when rackspace is activated\n    <Local variable declarations>\n\n    <statements>\nEnd\n\n\nOn Deactivate // Called when you switch away from a rackspace\n    <Local variable declarations>\n\n    <statements>\nEnd\n\n\nOn Variation(oldVariation : integer, newVariation : integer) // Called when you switch variations\n    <Local variable declarations>\n\n    <statements>\nEnd\n\n\n" },
    { "General", "", "" },
    { "", "Integer variable", "var <variable name> : Integer\n" },
    { "", "Floating point variable", "var <variable name> : Double\n" },
    { "", "String variable", "var <variable name> : String\n" },
    { "Basic variable declarations", "", "" },
    { "", "Plugin Block (Instrument, Effect, etc)", "var <Plugin block name> : PluginBlock\n" },
    { "", "MidiIn Block", "var <MidiIn block name> : MidiInBlock\n" },
    { "", "MidiOut Block", "var <MidiOut block name> : MidiOutBlock\n" },
    { "", "Widget", "var <Widget name> : Widget\n" },
    { "Blocks and widget declarations", "", "" },
    { "", "Initialization", "// Called once when rackspace is first loaded\nInitialization\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Activation", "// Called when rackspace is activated\nOn Activate\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Deactivation", "On Deactivate\n// Called when you switch away from a rackspace\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Variation", "// Called when you switch variations\nOn Variation(oldVariation : integer, newVariation : integer)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "Rackspace management callbacks", "", "" },
    { "", "NoteOn Event", "//Called when a NoteOn message is received at some MidiIn block\nOn NoteOnEvent(m : NoteMessage) from <MidiIn block name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "NoteOff Event", "//Called when a NoteOff message is received at some MidiIn block\nOn NoteOffEvent(m : NoteMessage) from <MidiIn block name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Note Event", "//Called when a NoteOn or NoteOff message is received at some MidiIn block\n//Note: this will NOT be called for NoteOn/NoteOff messages if you have explicit\n//NoteOnEvent/NoteOffEvent respectively callbacks defined\n\nOn NoteEvent(m : NoteMessage) from <MidiIn block name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Note Event with range constraint", "//Similar to NoteEvent callback except that you can explicitly specify\n//a range of notes that can trigger this event. All notes outside this\n//range will be handled normally by the MidiIn block\n\nOn NoteEvent(m : NoteMessage) Matching [C1..Bb1] from <MidiIn block name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "ControlChange Event", "//Called when a CC message is received at some MidiIn block\nOn ControlChangeEvent(m : ControlChangeMessage) from <MidiIn block name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "ControlChange Event with range constraint", "//Called when a CC message is received at some MidiIn block\n//The CC numbers must be within the specified range\n\nOn ControlChangeEvent(m : ControlChangeMessage) Matching [7..10] from <MidiIn block name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "PitchBend", "//Called when a pitchbend message is received at some MidiIn block\nOn PitchBendEvent(m : PitchBendMessage) from <MidiIn block name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "AfterTouch", "//Called when an aftertouch (channel pressure) message is received at some MidiIn block\nOn AfterTouchEvent(m : AfterTouchMessage) from <MidiIn block name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "PolyTouch", "//Called when a polytouch message is received at some MidiIn block\nOn PolyTouchEvent(m : PolyTouchMessage) from <MidiIn block name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "ProgramChange", "//Called when a program change message is received at some MidiIn block\nOn ProgramChangeEvent(m : ProgramChangeMessage) from <MidiIn block name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Generic MidiMessage", "//Called when a MIDI message is received at some MidiIn block\n//Note: This callback does not occur if a more specific MIDI event callback was defined\nOn MidiEvent(m : MidiMessage) from <MidiIn block name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "MIDI callbacks", "", "" },
    { "", "Widget value changed", "// Called when a widget value has changed\nOn WidgetValueChanged(newValue : double) from <Widget name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Plugin block parameter changed", "// Called when a plugin block parameter value has changed\nOn ParameterValueChanged(parameterNumber : integer, parameterValue : double) from <Plugin block name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "OSC message received (Experimental)", "// Called when a specific osc message is received\nOn OSCMessageReceived(m : OSCMessage) Matching <String constant>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "Widget, plugins and OSC callbacks", "", "" },
    { "", "Timer tick", "// Called by timer ticking\nOn TimerTick(ns : double)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Function generator", "// Called by function generators\nOn TimePassing(timeX : integer, timeY : double) from <Function Generator name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Beat changed (Experimental) ", "// Called when beat changes\n// Only beat number is valid for now\nOn BeatChanged(bar : integer, beat : integer, tick : integer)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "Time callbacks", "", "" },
    { "", "Playhead state changed", "// Called on attempt to change playhead status\nOn SystemEvent(newValue : double) Matching PlayheadStateChanged\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "System callbacks", "", "" },
    { "", "Hello, world", "Initialization // There can only be one initialization block in a script\n\nvar\n    life : integer\n\n    OpenLogWindow() // Opens the script logger window\n    Print(\"Hello from Vuxstage\")\n\n    life = 40 + 2\n    Print(\"The answer is \" + life)\n\nEnd\n\n// Press the Compile button to compile and run this script\n" },
    { "", "Control a widget with another widget", "// Create a new knob widget in the current rackspace and call it Master\n// Create a second knob widget in the rackspace and call it Slave\n\n// Then compile and run this script\n// The logger window should open and as you move a widget\n// its current value will be displayed\n\n\n\n// Tell VX Script the names of our widgets\nvar\n    Master : Widget\n    Slave  : Widget\n\n// Called when your twist the master widget\nOn WidgetValueChanged(newValue : double) from Master\n    \n    Print(\"The new value is \" + newValue)\n    SetWidgetValue(Slave, 1.0 - newValue ) // Slave widget goes in reverse\nEnd\n\n\ninitialization\n    OpenLogWindow() // For convenience\nEnd\n\n" },
    { "", "AutoSustain template", "Var\n   // Replace the entries in angle brackets with a VXScript enabled MidiInBlock name\n   <Keyboard> : MidiInBlock  // Enable this block for VXScript in your rackspace\n   \n   sustainer : AutoSustainer // Our built-in object for sustaining notes  \n   \nInitialization\n   // Set the MidiIn block to use for output\n   AutoSustainer_SetTarget(sustainer, <Keyboard>)\nEnd\n\n\n// Use notes between C1 and C2 to stop AutoSustain\nOn NoteEvent(m : NoteMessage) Matching [C1..C2] from <Keyboard>\n   AutoSustainer_Stop(sustainer);  \nend\n\n\n// Intercept all Note messages other than C1..C2\non NoteEvent(m : NoteMessage) from <Keyboard>\n   AutoSustainer_Play(sustainer, m);\nend\n\n" },
    { "Examples", "", "" },
}};
// clang-format on

} // namespace vux
