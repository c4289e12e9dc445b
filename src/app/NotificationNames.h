/*
 * Defines the texts that name the program's notifications, each constant holding its own name as
 * its value. Being inline constexpr, they can be included by many source files and still be one
 * object each. The compiler checks a constant's name but not the text in it, so a new entry needs
 * a text no other entry has, or listeners could not tell the two apart. The received text must be
 * in a string class when compared, since == on two plain character pointers compares addresses.
 */
#pragma once

namespace vux
{

/** The program-wide notifications, sent as action strings through
    Globals::getActionBroadcaster(). Senders and listeners always use these constants and
    compare the received text with them by equality; a notification carries no data.
*/
inline constexpr const char* MSG_PLUGIN_SCAN_FINISHED = "MSG_PLUGIN_SCAN_FINISHED";
inline constexpr const char* MSG_START_PLUGIN_SCAN = "MSG_START_PLUGIN_SCAN";
// RACK_SPACE here and RACKSPACE further down are both part of the texts, so making the spelling
// uniform means changing a constant's name and its text together.
inline constexpr const char* MSG_RACK_SPACE_CHANGED = "MSG_RACK_SPACE_CHANGED";
inline constexpr const char* MSG_RACK_SPACE_SWITCHED = "MSG_RACK_SPACE_SWITCHED";
inline constexpr const char* MSG_SHOW_GLOBAL_RACK_SPACE = "MSG_SHOW_GLOBAL_RACK_SPACE";
inline constexpr const char* MSG_RACK_SPACE_ABOUT_TO_CHANGE = "MSG_RACK_SPACE_ABOUT_TO_CHANGE";
inline constexpr const char* MSG_RACKSPACE_LOAD_STATE_CHANGED = "MSG_RACKSPACE_LOAD_STATE_CHANGED";
inline constexpr const char* MSG_VUX_NAME_CHANGED = "MSG_VUX_NAME_CHANGED";
inline constexpr const char* MSG_TIME_PROPERTIES_CHANGED = "MSG_TIME_PROPERTIES_CHANGED";
inline constexpr const char* MSG_GLOBAL_TRANSPOSE_CHANGED = "MSG_GLOBAL_TRANSPOSE_CHANGED";
inline constexpr const char* MSG_WIDGET_PROPERTIES_CHANGED = "MSG_WIDGET_PROPERTIES_CHANGED";
inline constexpr const char* MSG_GLOBAL_MIDI_CALLBACK_CHANGED = "MSG_GLOBAL_MIDI_CALLBACK_CHANGED";
inline constexpr const char* MSG_PLUGIN_PARAMETER_TOUCHED = "MSG_PLUGIN_PARAMETER_TOUCHED";
inline constexpr const char* MSG_TOGGLE_TUNER_VIEW = "MSG_TOGGLE_TUNER_VIEW";
inline constexpr const char* MSG_PRESET_CHANGED = "MSG_PRESET_CHANGED";
inline constexpr const char* MSG_CHANNEL_MUTING_CHANGED = "MSG_CHANNEL_MUTING_CHANGED";
inline constexpr const char* MSG_PLUGIN_BYPASS_CHANGED = "MSG_PLUGIN_BYPASS_CHANGED";
inline constexpr const char* MSG_UPDATE_CONNECTIONS_VIEW = "MSG_UPDATE_CONNECTIONS_VIEW";
inline constexpr const char* MSG_VARIATION_SWITCHED = "MSG_VARIATION_SWITCHED";
inline constexpr const char* MSG_METRONOME_CHANGED = "MSG_METRONOME_CHANGED";
inline constexpr const char* MSG_REC = "MSG_REC";
inline constexpr const char* MSG_AUDIO_DEVICE_CONNECTION_CHANGED = "MSG_AUDIO_DEVICE_CONNECTION_CHANGED";
inline constexpr const char* MSG_INTERNAL_PLUGIN_PARAM_NAME_CHANGED = "MSG_INTERNAL_PLUGIN_PARAM_NAME_CHANGED";
inline constexpr const char* MSG_ABOUT_TO_START = "MSG_ABOUT_TO_START";
inline constexpr const char* MSG_SETLIST_CHANGED = "MSG_SETLIST_CHANGED";
// To a comparison by equality this text, MSG_SONG_CHANGED and MSG_SONG_PART_CHANGED are unrelated:
// a listener interested in all three has to test for each.
inline constexpr const char* MSG_SONG_OR_PART_SWITCHED = "MSG_SONG_OR_PART_SWITCHED";
inline constexpr const char* MSG_SONG_CHANGED = "MSG_SONG_CHANGED";
inline constexpr const char* MSG_SONG_PART_CHANGED = "MSG_SONG_PART_CHANGED";
inline constexpr const char* MSG_REBUILD_SONG_PART_PANELS = "MSG_REBUILD_SONG_PART_PANELS";
inline constexpr const char* MSG_SCROLL_SETLIST_DOWN = "MSG_SCROLL_SETLIST_DOWN";
inline constexpr const char* MSG_SWITCH_TO_RACKSPACE_VIEW = "MSG_SWITCH_TO_RACKSPACE_VIEW";
inline constexpr const char* MSG_SWITCH_TO_SETLIST_VIEW = "MSG_SWITCH_TO_SETLIST_VIEW";

} // namespace vux
