#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vux
{

class MidiFilterProcessor;

/** The content of the MIDI filter's editor: one row per kind of message, coloured by what
    the filter does with it, and two buttons that allow or block everything. */
class MidiFilterEditorComponent : public juce::Component,
                                  private juce::Button::Listener
{
public:
    /** The list of kinds. A click opens a menu that allows, blocks or maps the row's kind. */
    class CCListBox : public juce::ListBox,
                      private juce::ListBoxModel
    {
    public:
        explicit CCListBox (MidiFilterProcessor& block);

        /** The row's label followed by what the filter does with its kind. */
        juce::String getRowText (int row) const;

        /** The colour of the row's bar. */
        juce::Colour getRowColour (int row) const;

        /** The menu of a row, as a click shows it. */
        juce::PopupMenu createRowMenu (int row) const;

        /** Applies a choice of the row's menu; anything but Allow, Block or a mapping
            changes nothing. */
        void applyMenuChoice (int row, int choice);

        /** Shows a menu and waits for the choice; tests answer it instead. */
        std::function<int (const juce::PopupMenu&)> chooseFromMenu;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;

        static constexpr int allowItem = 1000, blockItem = 1001, cancelItem = -1;

    private:
        MidiFilterProcessor& processor;
        juce::StringArray rowLabels;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CCListBox)
    };

    explicit MidiFilterEditorComponent (MidiFilterProcessor& block);
    ~MidiFilterEditorComponent() override;

    CCListBox& getList() noexcept               { return lbCCMessages; }
    juce::TextButton& getAllowAllButton() noexcept { return btnAllowAll; }
    juce::TextButton& getBlockAllButton() noexcept { return btnBlockAll; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    MidiFilterProcessor& processor;
    CCListBox lbCCMessages;
    juce::Label titleLabel { "new label", "Block or redirect incoming MIDI messages" };
    juce::TextButton btnAllowAll { "Allow All" };
    juce::TextButton btnBlockAll { "Block All" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFilterEditorComponent)
};

} // namespace vux
