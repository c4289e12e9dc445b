#pragma once

#include <juce_core/juce_core.h>

namespace vux
{

/** The program's small modal questions. Each blocks until the user closes its box; all of
    them run on the message thread.
*/

/** True while a modal component other than a text label (or a class derived from one) is
    open: a dialog or an alert box. */
bool isModalDialogOpen();

/** A question box with the two buttons; true for the first. With useCustomWindow, a look
    whose alert boxes are the platform's own draws this one itself, so the texts show. */
bool askOkCancel (const juce::String& message, const juce::String& title,
                  const juce::String& firstButton, const juce::String& secondButton,
                  bool useCustomWindow);

/** "Please confirm" with the message, a tick box when toggleState is given (its final state
    is written back whichever button closed the box), and two buttons (Return chooses the
    first, Escape the second). True for the first button. */
bool askToConfirm (const juce::String& message, bool* toggleState, const juce::String& toggleText,
                   const juce::String& firstButton, const juce::String& secondButton);

/** An information box with one "OK" button. */
void showInfoBox (const juce::String& title, const juce::String& message, bool useCustomWindow);

/** A one-line text prompt with "OK" (Return) and "Cancel" (Escape). After "OK", the text
    takes the field's content and the result is true when it differs from the text given,
    or always with acceptUnchanged. "Cancel" leaves the text alone and gives false. */
bool askForText (const juce::String& title, const juce::String& message, juce::String& text, bool acceptUnchanged);

/** A text prompt whose typing is limited to maxLength characters (none for 0 or less) of
    allowedCharacters (any for an empty text), with a tick box for each option state given.
    After "OK" each changed value is written back and the result is true when any changed;
    "OK" with nothing changed and "Cancel" give false. */
bool askForTextWithOptions (const juce::String& title, const juce::String& message, juce::String& text,
                            int maxLength, const juce::String& allowedCharacters,
                            bool* firstOption, const juce::String& firstOptionText,
                            bool* secondOption, const juce::String& secondOptionText);

} // namespace vux
