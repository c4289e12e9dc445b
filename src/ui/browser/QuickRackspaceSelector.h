#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

class RackSpacesTreeView;
struct ProgramServices;

/** The small modal chooser "Select a rackspace/variation": type part of a rackspace's name,
    move with Up and Down, confirm with Return. It hands the chosen rackspace and variation
    to its caller and changes nothing itself. Message thread.
*/
class QuickRackspaceSelector : public juce::Component,
                               public juce::TextEditor::Listener,
                               public juce::KeyListener,
                               public juce::Button::Listener
{
public:
    /** The chooser over the rackspaces of the services' show. */
    explicit QuickRackspaceSelector (const ProgramServices& services);
    ~QuickRackspaceSelector() override;

    /** Shows the chooser modally. True with both indexes when a variation was chosen; false
        with both -1 otherwise (cancelled, nothing listed, a rackspace row left selected). */
    static bool selectRackspace (const ProgramServices& services, int& rackspaceIndex, int& variationIndex);

    /** The chosen variation's rackspace and variation; false when no variation row alone is
        selected. */
    bool getChoice (int& rackspaceIndex, int& variationIndex) const;

    RackSpacesTreeView& getTree() noexcept                { return *pnlRackSpaces; }

    /** The filter field; keys typed into it go to the selector's key listener first. */
    class FilterField final : public juce::TextEditor
    {
    public:
        using juce::TextEditor::TextEditor;
        bool keyPressed (const juce::KeyPress& key) override;
    };

    juce::Label lblFilter { {}, "Filter" };
    FilterField teFilter { "teFilter" };
    juce::TextButton btnCancel { "Cancel" }, btnOk { "OK" };

    void paint (juce::Graphics& g) override;
    void resized() override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    using juce::Component::keyPressed;
    void buttonClicked (juce::Button* button) override;
    bool canModalEventBeSentToComponent (const juce::Component* target) override;

private:
    bool moveUpFromFirstVariation();

    std::unique_ptr<RackSpacesTreeView> pnlRackSpaces;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickRackspaceSelector)
};

} // namespace vux
