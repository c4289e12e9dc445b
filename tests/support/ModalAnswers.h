#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>

namespace vux::test
{

/** Answers modal dialogs while the code under test waits in their modal loops: each queued
    answer is given to the next modal component that appears, as a user would answer it. */
class ModalAnswers : private juce::Timer
{
public:
    using Answer = std::function<void (juce::Component& modal)>;

    ModalAnswers()  { startTimer (20); }
    ~ModalAnswers() override { stopTimer(); }

    void then (Answer answer)                        { answers.push_back (std::move (answer)); }
    int getNumAnswered() const noexcept              { return answered; }
    bool allAnswered() const noexcept                { return answers.empty(); }

    /** The titles of every modal box seen so far, in order. */
    const juce::StringArray& getTitlesSeen() const noexcept { return titlesSeen; }

    //==============================================================================
    /** Clicks the button of the modal box with that text (an alert's or a file chooser's). */
    static void clickButton (juce::Component& modal, const juce::String& text)
    {
        if (auto* button = findButton (modal, text))
            button->triggerClick();
        else
            ADD_FAILURE() << "no button \"" << text << "\" in " << modal.getName();
    }

    static juce::Button* findButton (juce::Component& parent, const juce::String& text)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                return button;

            if (auto* found = findButton (*child, text))
                return found;
        }

        return nullptr;
    }

    template <typename ComponentType>
    static ComponentType* find (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* found = dynamic_cast<ComponentType*> (child))
                return found;

            if (auto* deeper = find<ComponentType> (*child))
                return deeper;
        }

        return nullptr;
    }

    /** Types into a file chooser the file to choose, then confirms it. */
    static void chooseFile (juce::Component& modal, const juce::File& file)
    {
        auto* browser = find<juce::FileBrowserComponent> (modal);

        if (browser == nullptr)
        {
            ADD_FAILURE() << "no file chooser in " << modal.getName();
            return;
        }

        browser->setRoot (file.isDirectory() ? file : file.getParentDirectory());

        if (! file.isDirectory())
            browser->setFileName (file.getFileName());

        clickButton (modal, browser->getActionVerb());
    }

    /** Types text into an alert's text field, as keys would (its input limits apply). */
    static void type (juce::Component& modal, const juce::String& text)
    {
        if (auto* editor = find<juce::TextEditor> (modal))
            editor->insertTextAtCaret (text);
        else
            ADD_FAILURE() << "no text field in " << modal.getName();
    }

private:
    void timerCallback() override
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();

        if (modal == nullptr || modal == lastAnswered || answers.empty() || ! modal->isShowing())
            return;

        lastAnswered = modal;
        titlesSeen.add (modal->getName());
        auto answer = std::move (answers.front());
        answers.pop_front();
        ++answered;
        answer (*modal);
    }

    std::deque<Answer> answers;
    juce::Component::SafePointer<juce::Component> lastAnswered;
    juce::StringArray titlesSeen;
    int answered = 0;
};

} // namespace vux::test
