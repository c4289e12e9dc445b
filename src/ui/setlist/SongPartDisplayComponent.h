#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

class SetlistManager;

/** One cell of the song display's part grid: the part's number and name. Clicking the cell
    makes its part the active song's current part, in the setlists it is handed. Message
    thread only. */
class SongPartDisplayComponent : public juce::Component,
                                 private juce::Button::Listener
{
public:
    explicit SongPartDisplayComponent (const SetlistManager& setlists);
    ~SongPartDisplayComponent() override;

    /** Index 0 or more shows "01", "02" ... and the name; a negative index empties both. */
    void setPart (int index, const juce::String& name);
    int getPartIndex() const noexcept { return partIndex; }

    void setHighlighted (bool shouldBeHighlighted);
    bool isHighlighted() const noexcept { return highlighted; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label lblPartNumber, lblPartName;
    juce::TextButton btnMain;

private:
    void buttonClicked (juce::Button* button) override;

    const SetlistManager& setlists;
    int partIndex = -1;
    bool highlighted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongPartDisplayComponent)
};

} // namespace vux
