#pragma once

#include "support/ModalAnswers.h"
#include "ui/browser/QuickRackspaceSelector.h"

namespace vux::test
{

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

        selector->teFilter.insertTextAtCaret (filter);

        for (int i = 0; i < downPresses; ++i)
            selector->teFilter.keyPressed (juce::KeyPress (juce::KeyPress::downKey));

        ModalAnswers::clickButton (modal, button);
    };
}

} // namespace vux::test
