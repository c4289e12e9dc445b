#include "app/UserDialogs.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace vux
{

namespace
{
enum Result
{
    secondButtonResult = 0,
    firstButtonResult = 1
};

/** Lets the program draw the box itself for one call when the look uses the platform's
    alert windows, whose buttons may not show the texts asked for. */
class OwnAlertWindowScope
{
public:
    explicit OwnAlertWindowScope (bool useCustomWindow)
        : lookAndFeel (juce::LookAndFeel::getDefaultLookAndFeel()),
          switched (useCustomWindow && lookAndFeel.isUsingNativeAlertWindows())
    {
        if (switched)
            lookAndFeel.setUsingNativeAlertWindows (false);
    }

    ~OwnAlertWindowScope()
    {
        if (switched)
            lookAndFeel.setUsingNativeAlertWindows (true);
    }

private:
    juce::LookAndFeel& lookAndFeel;
    const bool switched;

    JUCE_DECLARE_NON_COPYABLE (OwnAlertWindowScope)
};

/** The tick boxes of a box, each as wide as the box and 24 pixels high. */
class ToggleRow
{
public:
    void add (juce::AlertWindow& window, bool* state, const juce::String& text)
    {
        if (state == nullptr)
            return;

        auto& toggle = toggles.emplace_back (std::make_unique<juce::ToggleButton> (text));
        // The box prints a custom component's name above it: the button shows its text itself.
        toggle->setName ({});
        toggle->setToggleState (*state, juce::dontSendNotification);
        toggle->setSize (window.getWidth(), 24);
        window.addCustomComponent (toggle.get());
        states.push_back (state);
    }

    /** Writes every changed state back; true when any changed. */
    bool writeBack()
    {
        bool changed = false;

        for (size_t i = 0; i < toggles.size(); ++i)
        {
            const auto value = toggles[i]->getToggleState();
            changed = changed || value != *states[i];
            *states[i] = value;
        }

        return changed;
    }

private:
    std::vector<std::unique_ptr<juce::ToggleButton>> toggles;
    std::vector<bool*> states;
};

void addOkCancel (juce::AlertWindow& window, const juce::String& first, const juce::String& second)
{
    window.addButton (first, firstButtonResult, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton (second, secondButtonResult, juce::KeyPress (juce::KeyPress::escapeKey));
}

// The box can take the keyboard only once it is mapped, a few messages after it was made.
constexpr int fieldFocusAttempts = 100;
constexpr int fieldFocusIntervalMilliseconds = 20;

/** Asks for the keyboard for the field until it has it or the attempts run out: without a
    window manager nobody else gives a new window the focus, and a window that is not mapped
    yet cannot take it. */
void askForKeyboardFocus (juce::Component::SafePointer<juce::TextEditor> field, int attemptsLeft)
{
    if (field == nullptr)
        return;

    if (field->isShowing())
        field->grabKeyboardFocus();

    if (! field->hasKeyboardFocus (false) && attemptsLeft > 0)
        juce::Timer::callAfterDelay (fieldFocusIntervalMilliseconds, [field, attemptsLeft]
        {
            askForKeyboardFocus (field, attemptsLeft - 1);
        });
}

/** The box's text field, which takes the keyboard as the box opens, its text selected to be
    typed over. The box puts its buttons first in its focus order, so a window that gains the
    focus (from a window manager, later) would hand it to "OK"; the field goes before them. */
juce::TextEditor& addTextField (juce::AlertWindow& window, const juce::String& text)
{
    window.addTextEditor ("text", text, {}, false);
    auto& field = *window.getTextEditor ("text");
    field.setExplicitFocusOrder (1);
    juce::MessageManager::callAsync ([safeField = juce::Component::SafePointer<juce::TextEditor> (&field)]
    {
        askForKeyboardFocus (safeField, fieldFocusAttempts);
    });
    return field;
}
} // namespace

bool isModalDialogOpen()
{
    auto* modal = juce::ModalComponentManager::getInstance();

    for (int i = 0; i < modal->getNumModalComponents(); ++i)
        if (dynamic_cast<juce::Label*> (modal->getModalComponent (i)) == nullptr)
            return true;

    return false;
}

bool askOkCancel (const juce::String& message, const juce::String& title,
                  const juce::String& firstButton, const juce::String& secondButton, bool useCustomWindow)
{
    const OwnAlertWindowScope scope (useCustomWindow);
    return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, title, message,
                                               firstButton, secondButton, nullptr, nullptr);
}

bool askToConfirm (const juce::String& message, bool* toggleState, const juce::String& toggleText,
                   const juce::String& firstButton, const juce::String& secondButton)
{
    ToggleRow toggles; // outlives the window that shows its buttons
    juce::AlertWindow window ("Please confirm", message, juce::MessageBoxIconType::QuestionIcon);
    toggles.add (window, toggleState, toggleText);
    addOkCancel (window, firstButton, secondButton);

    const auto result = window.runModalLoop();
    toggles.writeBack();
    return result == firstButtonResult;
}

void showInfoBox (const juce::String& title, const juce::String& message, bool useCustomWindow)
{
    const OwnAlertWindowScope scope (useCustomWindow);
    juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::InfoIcon, title, message, "OK");
}

bool askForText (const juce::String& title, const juce::String& message, juce::String& text, bool acceptUnchanged)
{
    juce::AlertWindow window (title, message, juce::MessageBoxIconType::NoIcon);
    auto& field = addTextField (window, text);
    addOkCancel (window, "OK", "Cancel");

    if (window.runModalLoop() != firstButtonResult)
        return false;

    const auto typed = field.getText();

    if (typed == text && ! acceptUnchanged)
        return false;

    text = typed;
    return true;
}

bool askForTextWithOptions (const juce::String& title, const juce::String& message, juce::String& text,
                            int maxLength, const juce::String& allowedCharacters,
                            bool* firstOption, const juce::String& firstOptionText,
                            bool* secondOption, const juce::String& secondOptionText)
{
    ToggleRow toggles; // outlives the window that shows its buttons
    juce::AlertWindow window (title, message, juce::MessageBoxIconType::NoIcon);
    auto& field = addTextField (window, text);
    field.setInputRestrictions (juce::jmax (0, maxLength), allowedCharacters);

    toggles.add (window, firstOption, firstOptionText);
    toggles.add (window, secondOption, secondOptionText);
    addOkCancel (window, "OK", "Cancel");

    if (window.runModalLoop() != firstButtonResult)
        return false;

    const auto typed = field.getText();
    const auto textChanged = typed != text;
    text = typed;
    const auto optionChanged = toggles.writeBack();
    return textChanged || optionChanged;
}

} // namespace vux
