/*
 * Turns the selection into XML text and such text back into live panels or widgets. The system
 * clipboard is touched only by the two outermost functions; createClipboardText() and
 * pasteClipboardText() do the work on plain strings. Pasting parses the text, checks the root tag
 * and takes the panel route if there is a RACKUNIT child, the widget route otherwise. The
 * rackspace is marked as changed only after a paste that worked.
 */
#include "ui/panel/RackViewClipboard.h"

#include "app/GuardedXmlReader.h"
#include "document/RackSpace.h"
#include "ui/panel/RackUnit.h"
#include "ui/panel/RackView.h"
#include "widgets/VuxRackWidget.h"
#include "app/NumberText.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vux
{

namespace
{
constexpr const char* clipboardRoot = "VUXSTAGEDATA";

/** A copy pasted onto its original would hide it: it moves down and right a little. */
void moveOffOriginals (RackUnit& unit, const juce::Array<VuxRackWidget*>& pasted)
{
    constexpr int step = 10;

    for (auto* widget : pasted)
    {
        const auto coversAnother = [&unit, widget]
        {
            // Only identical bounds count as covering, so a widget of another size at the same
            // spot is ignored.
            for (auto* other : unit.getWidgets())
                if (other != widget && other->getBounds() == widget->getBounds())
                    return true;

            return false;
        };

        // A copy of a widget at (50, 50) goes to (60, 60), or to (70, 70) if an equal one already
        // sits there. After eight steps it stays where it is.
        for (int tries = 0; tries < 8 && coversAnother(); ++tries)
            widget->setTopLeftPosition (widget->getPosition() + juce::Point<int> (step, step));

        widget->constrainToParent();
        // Recorded last, once the position is final.
        widget->recordRelativeGeometry();
    }
}

RackUnit* pasteTarget (RackView& view)
{
    if (auto* unit = view.getSelectedRackUnit())
        return unit;

    // Runs backwards, so the widget selected last decides.
    for (int i = view.getSelectedWidgets().size(); --i >= 0;)
        if (auto* unit = dynamic_cast<RackUnit*> (view.getSelectedWidgets()[i]->getParentComponent()))
            return unit;

    return view.getNumRackUnits() > 0 ? view.getRackUnit (view.getNumRackUnits() - 1) : nullptr;
}

bool holdsKnownWidget (const juce::XmlElement& element)
{
    for (auto* widget : element.getChildWithTagNameIterator ("WIDGET"))
        if (juce::isPositiveAndNotGreaterThan (NumberText::intAttribute (*widget, "type", -1), (int) VuxRackWidget::panelType))
            return true;

    return false;
}

juce::Result pasteUnit (RackView& view, const juce::XmlElement& element)
{
    auto unit = RackUnit::createCopyFromXml (view.getRackSpace(), element);
    auto* selected = view.getSelectedRackUnit();
    // With three panels and the second selected (index 1) the copy goes to index 2; with none
    // selected it goes to 3, the end.
    const auto index = selected != nullptr ? view.indexOfRackUnit (selected) + 1 : view.getNumRackUnits();
    auto& pasted = view.insertRackUnit (std::move (unit), index);
    pasted.setEditMode (true);
    // Works only after the insertion, since selectRackUnit() ignores panels the view doesn't hold.
    view.selectRackUnit (&pasted);
    return juce::Result::ok();
}

juce::Result pasteWidgets (RackView& view, const juce::XmlElement& element)
{
    // Checked before a target is chosen, because text without usable widgets would otherwise leave
    // an empty new panel behind.
    if (! holdsKnownWidget (element))
        return juce::Result::fail ("The clipboard holds no widgets.");

    auto* unit = pasteTarget (view);

    if (unit == nullptr)
        unit = &view.addRackUnit (11, 0);

    const auto pasted = unit->addCopiedWidgets (view.getRackSpace(), element);

    for (auto* widget : pasted)
        widget->setEditMode (true);

    moveOffOriginals (*unit, pasted);
    view.selectWidgets (pasted);
    return pasted.isEmpty() ? juce::Result::fail ("The clipboard holds no widgets.") : juce::Result::ok();
}
} // namespace

juce::String createClipboardText (const RackView& view)
{
    auto root = std::make_unique<juce::XmlElement> (clipboardRoot);
    const auto selection = view.getSelectedWidgets();

    if (! selection.isEmpty())
    {
        for (auto* widget : selection)
            root->addChildElement (widget->createXml (true).release());
    }
    else if (auto* unit = view.getSelectedRackUnit())
    {
        root->addChildElement (unit->createXml (true).release());
    }
    else
    {
        return {};
    }

    return root->toString();
}

juce::Result pasteClipboardText (RackView& view, const juce::String& text)
{
    juce::String problem;
    const auto root = GuardedXmlReader::parseText (text, &problem);

    if (root == nullptr || ! root->hasTagName (clipboardRoot))
        return juce::Result::fail ("The clipboard holds no panel or widgets.");

    const auto result = root->getChildByName ("RACKUNIT") != nullptr ? pasteUnit (view, *root->getChildByName ("RACKUNIT"))
                                                                      : pasteWidgets (view, *root);

    if (result.wasOk())
        view.getRackSpace().changed();

    return result;
}

int copySelectionToClipboard (RackView& view)
{
    const auto text = createClipboardText (view);

    // With nothing selected the system clipboard keeps its present content.
    if (text.isEmpty())
        return 0;

    juce::SystemClipboard::copyTextToClipboard (text);
    const auto selection = view.getSelectedWidgets();

    if (! selection.isEmpty())
        return selection.size();

    auto* unit = view.getSelectedRackUnit();
    // Widgets are counted, not panels: an empty panel is copied too but gives 0.
    return unit != nullptr ? unit->getWidgets().size() : 0;
}

void pasteFromClipboard (RackView& view)
{
    pasteClipboardText (view, juce::SystemClipboard::getTextFromClipboard());
}

} // namespace vux
