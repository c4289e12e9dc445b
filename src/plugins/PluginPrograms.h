#pragma once

#include <juce_core/juce_core.h>

namespace juce { class AudioProcessor; }

namespace vux
{

/** The programs of a block's plug-in, as every caller should see them: the presets menu,
    the program list window and scripts.

    A plug-in's own program list comes first. A VST3 plug-in that publishes none gets its
    ".vstpreset" files instead, from "~/.vst3/presets/", "/usr/share/vst3/presets/" and
    "/usr/local/share/vst3/presets/", each followed by its maker's and its own name: the
    files' full paths, sorted ignoring case, are its program names, and choosing one loads
    that file. Which of them was chosen last is remembered for the processor (-1 before the
    first choice); a file the plug-in refuses is not made current.

    An LV2 plug-in's presets are listed by name (letter case first ignored), the same order at
    every start, whatever order the class library found them in; none is current until one is
    chosen here.

    Choosing is on the message thread; the questions may also come from a script's thread.
*/
namespace PluginPrograms
{
    int getNumPrograms (juce::AudioProcessor& processor);
    juce::String getProgramName (juce::AudioProcessor& processor, int index);
    int getCurrentProgram (juce::AudioProcessor& processor);

    /** Chooses a program; an index outside the list does nothing. False when nothing was
        chosen (a preset file missing, unreadable or refused). */
    bool setCurrentProgram (juce::AudioProcessor& processor, int index);

    /** Another thread's choice of a program, which setCurrentProgram makes on the message
        thread later: until then the current program is the one asked for. */
    void requestProgram (const juce::AudioProcessor& processor, int index);

    /** A program name as a menu shows it: a preset file's name without ".vstpreset". */
    juce::String getDisplayName (const juce::String& programName);

    /** The preset folders searched for the plug-in, in order; a maker or name that is not a
        plain folder name is made one. */
    juce::Array<juce::File> getPresetFolders (const juce::String& manufacturer, const juce::String& pluginName);

    /** Where the preset folders are looked for: the three roots above when empty. Tests
        point it at folders of their own. */
    void setPresetRoots (juce::Array<juce::File> roots);

    /** Forgets what is remembered for the processor (it is about to go). */
    void forget (const juce::AudioProcessor* processor);
}

} // namespace vux
