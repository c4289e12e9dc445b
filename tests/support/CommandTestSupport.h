#pragma once

#include <gtest/gtest.h>

#include "support/ModalAnswers.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux::test
{

/** Selects the whole text of a box's text field and types the text over it, as a user
    would (the field's input limits apply). */
inline void typeOver (juce::Component& modal, const juce::String& text)
{
    if (auto* editor = ModalAnswers::find<juce::TextEditor> (modal))
    {
        editor->selectAll();
        editor->insertTextAtCaret (text);

        if (editor->getText() != text)
            ADD_FAILURE() << "typed \"" << text << "\" into " << modal.getName() << ", the field holds \"" << editor->getText() << "\"";
    }
    else
    {
        ADD_FAILURE() << "no text field in " << modal.getName();
    }
}

/** The text of an alert box, as the box tells assistive technology ("title. text"). */
inline juce::String messageOf (const juce::Component& modal)
{
    return modal.getDescription().fromFirstOccurrenceOf (modal.getName() + ". ", false, false);
}

/** What xmllint prints for the XPath expression on the file (its real reader). */
inline juce::String xpath (const juce::File& file, const juce::String& expression)
{
    juce::ChildProcess xmllint;

    if (! xmllint.start (juce::StringArray { "xmllint", "--xpath", expression, file.getFullPathName() }))
        return "xmllint did not start";

    const auto output = xmllint.readAllProcessOutput();
    xmllint.waitForProcessToFinish (10000);
    return output.trim();
}

/** Answers with a click on the button. */
inline ModalAnswers::Answer click (const juce::String& button)
{
    return [button] (juce::Component& modal) { ModalAnswers::clickButton (modal, button); };
}

/** Answers a text prompt by typing over its text and pressing the button. The typing waits
    for what the box still has queued (a new field announces its first text late), as a user
    would only type into a box that has settled. */
inline ModalAnswers::Answer typeAndClick (const juce::String& text, const juce::String& button = "OK")
{
    return [text, button] (juce::Component& modal)
    {
        juce::MessageManager::callAsync ([text, button, box = juce::Component::SafePointer<juce::Component> (&modal)]
        {
            if (box == nullptr)
                return;

            typeOver (*box, text);
            ModalAnswers::clickButton (*box, button);
        });
    };
}

} // namespace vux::test
