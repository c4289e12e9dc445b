/*
 * Lists a processor's programs as rows in a property panel that fills the editor. The rows are
 * made once, in the constructor, from the count and names PluginPrograms gives, so a list that
 * changes later is not followed.
 */
#include "plugins/ProgramAudioProcessorEditor.h"

#include "plugins/PluginPrograms.h"

namespace vux
{

namespace
{
constexpr int rowHeight = 25;
}

ProgramAudioProcessorEditor::ProgramAudioProcessorEditor (juce::AudioProcessor& processor)
    : juce::AudioProcessorEditor (processor)
{
    setOpaque (true);
    addAndMakeVisible (panel);

    juce::Array<juce::PropertyComponent*> rows;
    const auto count = PluginPrograms::getNumPrograms (processor);

    for (int i = 0; i < count; ++i)
    {
        auto row = std::make_unique<ProcessorProgramPropertyComp> (getRowName (processor, i), processor, i);
        row->setPreferredHeight (rowHeight);
        // From here the raw pointer is owned by nobody until addProperties hands the rows to the
        // panel, which deletes them.
        rows.add (row.release());
    }

    panel.addProperties (rows);
    // No programs give 25, four give 100, and twenty would need 500 but get 400, where the panel
    // scrolls. Setting the size also calls resized, which lays out the panel.
    setSize (400, juce::jlimit (rowHeight, 400, count * rowHeight));
}

ProgramAudioProcessorEditor::~ProgramAudioProcessorEditor() = default;

juce::String ProgramAudioProcessorEditor::getRowName (juce::AudioProcessor& processor, int index)
{
    // Trimming comes after the display name is made, so a name of blanks alone becomes "Unnamed"
    // too.
    const auto name = PluginPrograms::getDisplayName (PluginPrograms::getProgramName (processor, index)).trim();
    return name.isEmpty() ? juce::String ("Unnamed") : name;
}

void ProgramAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff808080));
}

void ProgramAudioProcessorEditor::resized()
{
    panel.setBounds (getLocalBounds());
}

//==============================================================================
ProcessorProgramPropertyComp::ProcessorProgramPropertyComp (const juce::String& name, juce::AudioProcessor& processor, int programIndex)
    : juce::PropertyComponent (name),
      owner (processor),
      index (programIndex)
{
    // The destructor takes the listener off again through the same reference, so the processor
    // must outlive the row.
    owner.addListener (this);
}

ProcessorProgramPropertyComp::~ProcessorProgramPropertyComp()
{
    owner.removeListener (this);
}

} // namespace vux
