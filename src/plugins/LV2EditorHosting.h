#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vux
{

/** Whether the class library can show a hosted LV2 plug-in's own editor safely.

    The class library announces the plug-in to its editor by the plug-in's address read as a
    web address, without its fragment: "http://gareus.org/oss/lv2/fil4#stereo" reaches the
    editor as ".../fil4". An editor that checks whom it belongs to then refuses to start, and
    the class library goes on to call into the editor it never got, which ends the program
    (every x42 plug-in with a mono and a stereo form is addressed so). Such a plug-in's X11
    editor is started through the LV2 project's UI host instead (`LV2SuilEditor`); only where
    that cannot be done does it show its generic editor.
*/
class LV2EditorHosting
{
public:
    /** Why the processor's own editor cannot be shown safely; empty when it can, and for
        anything that is not a hosted LV2 plug-in. */
    static juce::String whyOwnEditorCannotBeShown (const juce::AudioProcessor& processor);

    /** The same for a plug-in by its LV2 address. */
    static juce::String whyOwnEditorCannotBeShown (const juce::String& pluginUri);

    /** Whether an editor the class library made for a hosted LV2 plug-in came without the
        plug-in's view: its editor refused to start (for any reason), and the class library
        would call into it on its next timer tick. Such an editor must go at once, on the
        message thread that made it, before any timer runs. */
    static bool cameWithoutView (const juce::AudioProcessor& processor, const juce::AudioProcessorEditor& editor);

    /** Whether the plug-in's own X11 editor, which the class library cannot show, can be
        shown through the LV2 project's UI host instead (`LV2SuilEditor`); the reason in
        `whyNot` when it cannot. `formats` finds the plug-in's bundle (may be null: every
        installed bundle is read then). */
    static bool canShowThroughUIHost (const juce::AudioProcessor& processor, juce::AudioPluginFormatManager* formats,
                                      juce::String& whyNot);

    /** That editor, started; null with the reason in `whyNot`. */
    static std::unique_ptr<juce::AudioProcessorEditor> createThroughUIHost (juce::AudioProcessor& processor,
                                                                            juce::AudioPluginFormatManager* formats,
                                                                            juce::String& whyNot);
};

} // namespace vux
