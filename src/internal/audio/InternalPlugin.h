#pragma once

#include "internal/BlockEditorView.h"
#include "internal/InternalBlockTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace vux
{

class BlockHost;

/** Base of every block built into the program: a plug-in instance that a rackspace graph,
    the document and the parameter listeners handle like a hosted plug-in, plus the hooks
    through which its rackspace tells it about ownership, its OSC name, and activation.

    Parameters are numbered: a block declares how many it has and answers reads, writes,
    names and texts by index; the parameter objects the host sees forward to those.
*/
class InternalPlugin : public juce::AudioPluginInstance
{
public:
    InternalPlugin();
    ~InternalPlugin() override;

protected:
    /** For a block whose buses are fixed when it is made. */
    explicit InternalPlugin (const BusesProperties& buses);

    /** For a block listed in the table: its name, description, MIDI flags and OSC answer
        come from its row. */
    explicit InternalPlugin (const InternalBlockTable::Entry& row);
    InternalPlugin (const InternalBlockTable::Entry& row, const BusesProperties& buses);

public:
    /** The number a block's state block begins with, before the length and the text of its
        XML (the class library's own layout for XML kept as binary). */
    static constexpr juce::uint32 stateBlockMagic = 0x21324356;

    //==============================================================================
    /** After activation, widgets bound to this block re-apply their values to it. */
    bool resendWidgetsOnActivation = false;

    /** Takes part in delayed loading and unloading like a hosted plug-in. */
    bool deferrable = false;

    /** The bus layout is stored with the block in the document. */
    bool storesBusLayout = false;

    //==============================================================================
    /** Told the rackspace that holds the block, when a node is added for it (null: none). */
    virtual void setRackSpace (BlockHost*) {}

    /** Offered the node's OSC name; true means the block handled its OSC itself (or wants
        none) and no generic parameter addresses are registered for it. */
    virtual bool registerOSCCallbacks (const juce::String& oscName);

    /** True when a widget must take every change of this parameter, even its own echo. */
    virtual bool wantsEveryParameterChange (int parameterIndex);

    /** True for a parameter that the block moves on its own while it runs (a play position):
        its changes are readouts, not somebody touching the block. */
    virtual bool movesParameterItself (int parameterIndex) const;

    virtual void rackspaceActivating() {}
    virtual void rackspaceActivated() {}

    /** True when the block keeps sound going (held notes) under patch persist. */
    virtual bool rackspaceDeactivating (bool usePatchPersist);

    virtual void rackspaceDeactivated() {}

    //==============================================================================
    /** Reads a parameter by index, 0..1 (some blocks report plain numbers); 0 for an index
        the block does not have. */
    virtual float getParameterValue (int index) const = 0;

    /** Writes a parameter by index and tells the parameter listeners. Any thread. */
    void setParameterValue (int index, float value);

    virtual juce::String getParameterValueText (int index) const = 0;
    virtual juce::String getParameterNameOf (int index) const = 0;

    //==============================================================================
    /** The block's editor opened or closed (InternalPluginEditor calls these). */
    void editorOpening() noexcept        { ++openEditors; }
    void editorClosing() noexcept        { --openEditors; }
    bool isEditorOpen() const noexcept   { return openEditors.load() > 0; }

    //==============================================================================
    // The class library's answers that are the same for every built-in block; a listed
    // block's name, description and MIDI flags are those of its row.
    const juce::String getName() const override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    int getNumPrograms() override                    { return 1; }
    int getCurrentProgram() override                 { return 0; }
    const juce::String getProgramName (int) override { return "Main"; }
    void releaseResources() override {}

    /** The state block holds one element (the row's tag, else PLUGINSTATE) that the block
        writes its attributes into and restores them from; a state that does not parse, or
        has another tag, restores nothing. */
    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    double getTailLengthSeconds() const override { return 0.0; }

    /** The registered BlockEditorFactory's editor for the block; null without an editor. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return row != nullptr; }
    void setCurrentProgram (int) override {}
    void changeProgramName (int, const juce::String&) override {}

protected:
    /** Creates the parameter objects the host sees; call once from the constructor. */
    void createParameters (int count);

    /** Applies a write without telling anyone; returns the index that was really written
        (a block may redirect one index to another). */
    virtual int writeParameter (int index, float value) = 0;

    /** Tells the parameter listeners that a parameter now has this value. */
    void notifyParameterListeners (int index, float value);

    virtual void writeState (juce::XmlElement&) {}
    virtual void restoreState (const juce::XmlElement&) {}

    /** Writes the state element as the block's state block. */
    static void storeState (const juce::XmlElement& state, juce::MemoryBlock& destination);

    /** The state element, or null when the data do not parse or the tag is not `tag`. */
    static std::unique_ptr<juce::XmlElement> readState (const void* data, int size, const juce::String& tag);

    /** The element of a state block as storeState() writes it, whatever its tag, or null.
        Read through the guarded XML reader: a state comes from a show file, and the class
        library's own reading trusts its text to be UTF-8 (and parses it recursively). */
    static std::unique_ptr<juce::XmlElement> readXmlState (const void* data, int size);

    /** Fills the description fields every built-in block shares. */
    static void fillInCommonDescription (juce::PluginDescription& description);

    /** The block's row in the table; null for a block that is not listed there. */
    const InternalBlockTable::Entry* const row = nullptr;

    /** Tell the open editor, on the message thread; any thread. */
    void showBlockChangeInEditor() const;
    void showParameterInEditor (int index, float value) const;
    void showChannelNameInEditor (int channel) const;

    /** Posts `refresh` to the message thread for the block's open editor. It is looked up
        when the call runs, so a refresh that arrives after the editor or the block has gone
        does nothing. Nothing is posted while no editor is open. Any thread. */
    template <typename Function>
    void refreshEditor (Function&& refresh) const
    {
        if (! isEditorOpen())
            return;

        juce::MessageManager::callAsync ([block = self, refresh = std::forward<Function> (refresh)]
        {
            if (auto* owner = block.get())
                if (auto* editor = dynamic_cast<BlockEditorView*> (owner->getActiveEditor()))
                    refresh (*editor);
        });
    }

private:
    class Parameter;

    juce::String getStateTag() const;

    std::atomic<int> openEditors { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (InternalPlugin)

    // Made with the block, so other threads only ever copy it.
    const juce::WeakReference<InternalPlugin> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalPlugin)
};

} // namespace vux
