/*
 * Holds one panel's widgets and keeps them in place as the panel changes size. Widgets come in
 * from show XML, from copied XML or from a palette drop, and all three paths end in `addWidget`,
 * which owns the widget and places it. Positions are kept as fractions of the panel, and `resized`
 * turns them back into pixels. Widgets leave only after their MIDI control and OSC addresses are
 * released. Edit mode and selection are reached through the parent `RackView`, so a panel without
 * that parent ignores clicks and drags.
 */
#include "ui/panel/RackUnit.h"

#include "app/Globals.h"
#include "app/GuardedXmlReader.h"
#include "document/RackSpace.h"
#include "ui/panel/RackView.h"
#include "widgets/VuxRackLookAndFeel.h"
#include "widgets/VuxRackWidget.h"
#include "widgets/WidgetFactory.h"
#include "widgets/WidgetStyleInfo.h"
#include "widgets/WidgetStyleRegistry.h"
#include "app/NumberText.h"

#include <cmath>

namespace vux
{

namespace
{
// Sizes outside 10 to 13 become 11, so a height computed from the result is never zero or
// negative.
int validSize (int size) noexcept  { return size >= 10 && size <= 13 ? size : 11; }
int validStyle (int style) noexcept { return juce::isPositiveAndNotGreaterThan (style, 11) ? style : 0; }

/** A widget element as a copy reads it: no id (the widget gets a fresh one), no binding to
    a block of whatever rackspace it came from, and a handle only when it is well-formed
    (reading makes it unique). */
std::unique_ptr<juce::XmlElement> copyOfWidgetElement (const juce::XmlElement& element)
{
    // Works on a duplicate, so the caller's element keeps its attributes and can be pasted again.
    auto copy = std::make_unique<juce::XmlElement> (element);

    for (auto* name : { "id", "nodeId", "paramIndex" })
        copy->removeAttribute (name);

    for (auto* name : { "widgetHandle", "widgetoscname", "widgetobjectscriptingname" })
        if (RackSpace::checkHandleName (copy->getStringAttribute (name)).failed())
            copy->removeAttribute (name);

    return copy;
}

/** The palette entry a dragged row stands for. */
const WidgetStyleInfo* findDraggedEntry (const juce::var& description)
{
    // A drag from some other source may carry a plain string or number; null here makes the panel
    // refuse it.
    if (! description.isObject())
        return nullptr;

    // The row is matched by its values, all four of which must agree, and the result is the
    // registry's own entry rather than anything built from the drag.
    for (auto* entry : WidgetStyleRegistry::getInstance().getAllStyles())
        if (entry->type == (int) description["type"] && entry->style == (int) description["style"]
            && entry->name == description["name"].toString() && entry->category == description["category"].toString())
            return entry;

    return nullptr;
}

/** A saved fraction that can be placed: finite and within a few panel sizes. */
bool isPlaceable (float fraction) noexcept
{
    return std::isfinite (fraction) && std::abs (fraction) <= 4.0f;
}
} // namespace

RackUnit::RackUnit (int unitSize, int unitStyle)
    : size (validSize (unitSize)), style (validStyle (unitStyle))
{
    // This already calls `resized`, which is harmless because the widget list is constructed and
    // still empty. The width is a starting value that a front panel may replace.
    setSize (width, heightForSize (size));
}

RackUnit::~RackUnit()
{
    deleteAllWidgets();
}

void RackUnit::deleteAllWidgets()
{
    // Widgets go before the panel, while they can still leave it.
    for (auto* widget : widgets)
    {
        widget->releaseMIDIControl();
        widget->releaseOSCAddresses();
    }

    widgets.clear();
}

void RackUnit::setUnitStyle (int newStyle)
{
    style = validStyle (newStyle);
    repaint();
}

int RackUnit::heightForSize (int unitSize) noexcept
{
    // Size 10 gives 1 * 180 = 180 pixels, size 13 gives 4 * 180 = 720, and an invalid size counts
    // as 11 and gives 360.
    return (validSize (unitSize) - 9) * unitHeight;
}

WidgetEditingSurface* RackUnit::getEditingSurface() const
{
    // Null while the panel has no parent or its parent is not a `RackView`.
    return dynamic_cast<RackView*> (getParentComponent());
}

VuxRackWidget& RackUnit::addWidget (std::unique_ptr<VuxRackWidget> widget)
{
    jassert (widget != nullptr);
    // The array takes ownership; the component tree only refers to the widget.
    auto& w = *widgets.add (widget.release());
    // Read before the widget becomes a child, so the choice below rests on the geometry it arrived
    // with. A width or height that is not above zero means it has no saved place.
    const auto place = w.getRelativeGeometry();
    addAndMakeVisible (w);

    if (place.getWidth() > 0.0f && place.getHeight() > 0.0f)
    {
        placeWidget (w);
    }
    else
    {
        auto* lookAndFeel = Globals::getLookAndFeel();
        w.setTopLeftPosition (lookAndFeel != nullptr ? lookAndFeel->panelMarginX : 0,
                              lookAndFeel != nullptr ? lookAndFeel->panelMarginY : 0);
        // Without this the widget would still have no usable fractions, and the next `resized`
        // would leave it where it is instead of scaling its position.
        w.recordRelativeGeometry();
    }

    return w;
}

void RackUnit::placeWidget (VuxRackWidget& w)
{
    auto place = w.getRelativeGeometry();

    // A damaged or hostile element can carry any number; such a widget keeps its size and
    // lands inside the panel.
    if (! (isPlaceable (place.getX()) && isPlaceable (place.getY()) && isPlaceable (place.getWidth())
           && isPlaceable (place.getHeight()) && place.getWidth() > 0.0f && place.getHeight() > 0.0f))
        return;

    // The saved x and y are the widget's centre, hence the half sizes subtracted below. On a 1200
    // by 360 panel, x 0.5, y 0.5, width 0.1 and height 0.2 give 120 by 72 pixels with the top left
    // at 540, 144.
    const auto pixelWidth = place.getWidth() * (float) getWidth();
    const auto pixelHeight = place.getHeight() * (float) getHeight();

    // Laying the widget out records its geometry again when it is selected; the saved
    // fractions stay what they were, so no rounding creeps in over many layouts.
    w.setBounds (juce::roundToInt (place.getX() * (float) getWidth() - pixelWidth / 2.0f),
                 juce::roundToInt (place.getY() * (float) getHeight() - pixelHeight / 2.0f),
                 juce::roundToInt (pixelWidth), juce::roundToInt (pixelHeight));
    w.setRelativeGeometry (place);
}

void RackUnit::resized()
{
    RackView::resetGridSize();

    for (auto* widget : widgets)
        placeWidget (*widget);
}

void RackUnit::paint (juce::Graphics& g)
{
    // With any other look-and-feel the panel paints nothing of its own.
    if (auto* lookAndFeel = dynamic_cast<VuxRackLookAndFeel*> (&getLookAndFeel()))
        lookAndFeel->drawRackUnit (g, { getWidth(), getHeight(), getUnitStyle(), isDragOver, isGlobal });
}

void RackUnit::mouseDown (const juce::MouseEvent& e)
{
    auto* view = dynamic_cast<RackView*> (getParentComponent());

    if (view == nullptr || ! view->isInEditMode())
        return;

    view->selectRackUnit (this);

    if (! e.mods.isPopupMenu())
        return;

    juce::PopupMenu menu;
    // The menu runs asynchronously and the panel may be deleted while it is open, so the callback
    // holds a pointer that turns null.
    const juce::Component::SafePointer<RackUnit> self (this);
    menu.addItem ("Remove panel", [self]
    {
        if (self != nullptr)
            if (auto* owner = dynamic_cast<RackView*> (self->getParentComponent()))
            {
                // Removal acts on the selected panel, and the selection may have moved since the
                // menu opened, so this panel is selected again first.
                owner->selectRackUnit (self);
                owner->removeSelectedRackUnit();
            }
    });
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition());
}

bool RackUnit::deleteWidget (VuxRackWidget* widget)
{
    // Compares pointers only, so a widget of another panel is refused untouched. After a true
    // result the caller's pointer is dangling.
    if (! widgets.contains (widget))
        return false;

    // The kind's own parts go first when it is deleted: no MIDI input may be inside it then.
    widget->releaseMIDIControl();
    widget->releaseOSCAddresses();
    widgets.removeObject (widget);
    return true;
}

juce::Array<VuxRackWidget*> RackUnit::getWidgets() const
{
    juce::Array<VuxRackWidget*> result;

    // Walks the children rather than the owning array, so the result follows the stacking order
    // from back to front. `createXml` writes in this order, and adding the widgets one by one on
    // reading stacks them the same way.
    for (auto* child : getChildren())
        if (auto* widget = dynamic_cast<VuxRackWidget*> (child))
            result.add (widget);

    return result;
}

void RackUnit::setEditMode (bool shouldEdit)
{
    for (auto* widget : widgets)
        widget->setEditMode (shouldEdit);
}

std::unique_ptr<juce::XmlElement> RackUnit::createXml (bool asCopy) const
{
    auto element = std::make_unique<juce::XmlElement> ("RACKUNIT");
    element->setAttribute ("size", size);
    element->setAttribute ("style", style);

    for (auto* widget : getWidgets())
        element->addChildElement (widget->createXml (asCopy).release());

    return element;
}

std::unique_ptr<RackUnit> RackUnit::createCopyFromXml (RackSpace& rackSpace, const juce::XmlElement& element)
{
    // The constructor corrects a size or style out of range. The panel has no parent yet, so
    // widgets are placed for the default width and again from their fractions once it is resized.
    auto unit = std::make_unique<RackUnit> (NumberText::intAttribute (element, "size"), NumberText::intAttribute (element, "style"));
    unit->addCopiedWidgets (rackSpace, element);
    return unit;
}

juce::Array<VuxRackWidget*> RackUnit::addCopiedWidgets (RackSpace& rackSpace, const juce::XmlElement& element)
{
    juce::Array<VuxRackWidget*> added;

    // One at a time: each handle is made unique against the widgets added before it.
    for (auto* widgetElement : element.getChildWithTagNameIterator ("WIDGET"))
        if (auto widget = VuxRackWidget::restoreFromXml (&rackSpace, *copyOfWidgetElement (*widgetElement),
                                                         &rackSpace.getMidiAssignments(), &rackSpace.getMidiCodeSets(),
                                                         rackSpace.getPanel().getWidgetServices()))
            added.add (&addWidget (std::move (widget)));

    return added;
}

juce::Result RackUnit::saveTemplate (const juce::File& file) const
{
    // Written in the copy form, the same form `loadTemplate` expects to turn into new widgets.
    if (! createXml (true)->writeTo (file))
        return juce::Result::fail ("The panel template could not be written: " + file.getFullPathName());

    return juce::Result::ok();
}

std::unique_ptr<RackUnit> RackUnit::createFromXml (RackSpace& rackSpace, const juce::XmlElement& element)
{
    auto unit = std::make_unique<RackUnit> (NumberText::intAttribute (element, "size"), NumberText::intAttribute (element, "style"));
    unit->readWidgets (rackSpace, element);
    return unit;
}

void RackUnit::readWidgets (RackSpace& rackSpace, const juce::XmlElement& element)
{
    // Unlike `addCopiedWidgets`, this passes the elements on unchanged, so ids, block bindings and
    // handles reach the restored widgets.
    for (auto* widgetElement : element.getChildWithTagNameIterator ("WIDGET"))
        if (auto widget = VuxRackWidget::restoreFromXml (&rackSpace, *widgetElement, &rackSpace.getMidiAssignments(),
                                                         &rackSpace.getMidiCodeSets(), rackSpace.getPanel().getWidgetServices()))
            addWidget (std::move (widget));
}

juce::Result RackUnit::loadTemplate (RackSpace& rackSpace, const juce::File& file)
{
    juce::String problem;
    // Reading and checking the root tag come before any change, so a failed load leaves the panel
    // as it was.
    const auto element = GuardedXmlReader::parseFile (file, &problem);

    if (element == nullptr)
        return juce::Result::fail ("The panel template could not be read: " + problem);

    if (! element->hasTagName ("RACKUNIT"))
        return juce::Result::fail ("This file is not a panel template: " + file.getFileName());

    const auto editing = widgets.isEmpty() ? false : widgets.getFirst()->isInEditMode();

    // Nothing selected may point at a widget that goes.
    if (auto* view = dynamic_cast<RackView*> (getParentComponent()))
        view->selectWidget (nullptr, true);

    deleteAllWidgets();
    size = validSize (NumberText::intAttribute (*element, "size", size));
    style = validStyle (NumberText::intAttribute (*element, "style", style));
    // Set while the panel is empty and before the copies are added, so their fractions are applied
    // to the new height.
    setSize (getWidth(), heightForSize (size));
    addCopiedWidgets (rackSpace, *element);
    setEditMode (editing);
    repaint();
    return juce::Result::ok();
}

//==============================================================================
bool RackUnit::isInterestedInDragSource (const SourceDetails& details)
{
    auto* view = dynamic_cast<RackView*> (getParentComponent());
    // Also demands a known palette entry, so a foreign drag never highlights the panel.
    return view != nullptr && view->isInEditMode() && findDraggedEntry (details.description) != nullptr;
}

void RackUnit::itemDragEnter (const SourceDetails&)
{
    isDragOver = true;
    repaint();
}

void RackUnit::itemDragExit (const SourceDetails&)
{
    isDragOver = false;
    repaint();
}

void RackUnit::itemDropped (const SourceDetails& details)
{
    // A drop arrives instead of a drag exit, so the highlight has to be cleared here as well.
    isDragOver = false;
    repaint();

    auto* view = dynamic_cast<RackView*> (getParentComponent());
    const auto* entry = findDraggedEntry (details.description);

    // Looked up afresh because nothing is kept from the drag's earlier callbacks; without a view
    // or an entry the drop is ignored.
    if (view == nullptr || entry == nullptr)
        return;

    const auto added = dropStyle (view->getRackSpace(), *entry, details.localPosition,
                                  (bool) details.description["nineAtOnce"]);
    view->selectWidgets (added);
}

juce::Array<VuxRackWidget*> RackUnit::dropStyle (RackSpace& rackSpace, const WidgetStyleInfo& entry,
                                                 juce::Point<int> position, bool nineDrawbars)
{
    juce::Array<VuxRackWidget*> added;
    // The nine-drawbar flag counts only for knob styles 10 to 12; with any other entry a single
    // widget is made.
    const auto isDrawbar = entry.type == VuxRackWidget::knobType && entry.style >= 10 && entry.style <= 12;

    if (nineDrawbars && isDrawbar)
    {
        for (const auto drawbarStyle : drawbarStyles)
            if (auto widget = createWidget (&rackSpace, VuxRackWidget::knobType, drawbarStyle, true,
                                            rackSpace.getPanel().getWidgetServices()))
            {
                auto& w = addWidget (std::move (widget));
                placeDropped (w, position);
                // Taken after placing, so the next drawbar starts where this one really ended.
                // With drawbars 40 pixels wide dropped at x 100, the left edges are 100, 140, 180
                // and so on to 420.
                position.x = w.getRight();
                added.add (&w);
            }
    }
    else if (auto widget = createWidgetFromStyle (&rackSpace, &entry, true, rackSpace.getPanel().getWidgetServices()))
    {
        auto& w = addWidget (std::move (widget));
        placeDropped (w, position);
        added.add (&w);
    }

    // A drop that produced no widget does not mark the rackspace as changed.
    if (! added.isEmpty())
        rackSpace.changed();

    return added;
}

void RackUnit::placeDropped (VuxRackWidget& widget, juce::Point<int> position)
{
    // Recording comes last so that the saved fractions describe the constrained position. They
    // replace the place `addWidget` gave the widget, to which the next `resized` would otherwise
    // return it.
    widget.setTopLeftPosition (position);
    widget.constrainToParent();
    widget.recordRelativeGeometry();
}

} // namespace vux
