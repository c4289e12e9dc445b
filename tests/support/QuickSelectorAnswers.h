#pragma once

#include "support/ModalAnswers.h"
#include "ui/browser/QuickRackspaceSelector.h"

namespace vux::test
{

/** Types into the selector's filter field; the list follows once the editor's change
    message has arrived, as it would between a user's keys. */
inline void typeIntoFilter (QuickRackspaceSelector& selector, const juce::String& text)
{
    selector.teFilter.insertTextAtCaret (text);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

/** Answers the quick rackspace selector as a user would: types the filter, presses Down the
    given number of times in the filter field, then clicks the button ("OK" or "Cancel"). */
inline ModalAnswers::Answer chooseInQuickSelector (const juce::String& filter, int downPresses = 0,
                                                   const juce::String& button = "OK")
{
    return [=] (juce::Component& modal)
    {
        auto* selector = dynamic_cast<QuickRackspaceSelector*> (&modal);

        if (selector == nullptr)
        {
            ADD_FAILURE() << "no quick rackspace selector but " << modal.getName();
            return;
        }

        typeIntoFilter (*selector, filter);

        for (int i = 0; i < downPresses; ++i)
            selector->teFilter.keyPressed (juce::KeyPress (juce::KeyPress::downKey));

        ModalAnswers::clickButton (modal, button);
    };
}

} // namespace vux::test
