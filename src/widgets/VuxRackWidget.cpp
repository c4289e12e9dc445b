/*
 * Carries the identity, parameter binding, layout and teardown that the widget kinds share.
 * Binding goes in steps: setNodeId chooses a block and drops the old parameter, then setParamIndex
 * moves the listener, updates the caption and shows the mapped value through the kind's setValue.
 * Layout centres on resized(), which constrains the widget, places the caption and may re-enter
 * itself; captionLayoutPending and layingOut separate a caption height asked for as a fraction
 * from one dragged by hand. Widgets with a rackspace are also entered in a program-wide id map,
 * which the destructor must clear again.
 */
#include "widgets/VuxRackWidget.h"

#include "app/Globals.h"
#include "app/ModifierKeyState.h"
#include "app/NotificationNames.h"
#include "document/PluginParamListenerManager.h"
#include "document/RackSpaceOSCManager.h"
#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "widgets/VuxRackLookAndFeel.h"

#include <juce_osc/juce_osc.h>

#include <map>

namespace vux
{

namespace
{
// The program-wide identity of widgets. Message thread only.
std::map<juce::uint32, VuxRackWidget*>& widgetsById()
{
    // Built on first use, so it is ready whenever the first widget is constructed.
    static std::map<juce::uint32, VuxRackWidget*> widgets;
    return widgets;
}

juce::uint32 idCounter = 0;

std::function<bool()>& editModeQuery()
{
    static std::function<bool()> query;
    return query;
}
} // namespace

//==============================================================================
/** The caption label; a caption resized by hand becomes the widget's caption height. */
class VuxRackWidget::LabelWithResizeNotification : public juce::Label
{
public:
    explicit LabelWithResizeNotification (VuxRackWidget& ownerToUse) : owner (ownerToUse) {}

    void resized() override
    {
        juce::Label::resized();
        // This also runs while the owner lays out its own caption; labelResized tells the two
        // apart by layingOut.
        owner.labelResized();
    }

private:
    VuxRackWidget& owner;

    JUCE_DECLARE_NON_COPYABLE (LabelWithResizeNotification)
};

//==============================================================================
VuxRackWidget::VuxRackWidget (RackSpace* owner, int widgetType, int widgetStyle)
    : style (widgetStyle), type (widgetType), rackSpace (owner)
{
    if (rackSpace != nullptr)
    {
        // Without a rackspace the id stays 0 and the widget is not in the map, so getWidgetWithId
        // cannot find it.
        runtimeId = ++idCounter;
        widgetsById()[runtimeId] = this;
        savedId = 0;
    }

    captionLabel = std::make_unique<LabelWithResizeNotification> (*this);
    captionLabel->setJustificationType (juce::Justification::centred);
    captionLabel->setBorderSize ({});
    captionLabel->setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (*captionLabel);

    captionConstrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
    captionConstrainer->setMinimumHeight (minCaptionHeight);
    captionResizer = std::make_unique<juce::ResizableBorderComponent> (captionLabel.get(), captionConstrainer.get());
    // Just the top edge can be dragged, because the caption is pinned to the widget's bottom.
    captionResizer->setBorderThickness ({ resizeBorderThickness, 0, 0, 0 });

    widgetConstrainer = std::make_unique<BoundsConstrainerWithGrid>();
    // Three border widths, 15 pixels, leave 5 pixels between two opposite resize edges.
    widgetConstrainer->setMinimumSize (3 * resizeBorderThickness, 3 * resizeBorderThickness);
    // Amounts larger than any real widget demand that all of it stays inside the parent, not just
    // a strip.
    widgetConstrainer->setMinimumOnscreenAmounts (0xffffff, 0xffffff, 0xffffff, 0xffffff);
    widgetConstrainer->keepInsideMargins = true;
    widgetConstrainer->onStretched = [this] { announcePropertiesChanged(); };
    widgetResizer = std::make_unique<juce::ResizableBorderComponent> (this, widgetConstrainer.get());
    widgetResizer->setBorderThickness (juce::BorderSize<int> (resizeBorderThickness));
    widgetResizer->setAlwaysOnTop (true);

    // The frames show only while the widget is selected on a panel being edited.
    addChildComponent (*captionResizer);
    addChildComponent (*widgetResizer);
}

VuxRackWidget::~VuxRackWidget()
{
    // A script variable naming the widget reads as unbound from here on. It holds the
    // widget's script side (see RackSpace::findWidgetForScript).
    if (rackSpace != nullptr)
        rackSpace->forgetScriptReferencesTo (static_cast<const ScriptBoundWidget*> (this));

    // Pending updates and the caption timer call back into this object, so they are stopped before
    // its parts are taken down.
    cancelPendingUpdate();
    captionTimer.stop();
    services->getAnnouncements().removeActionListener (this);

    // From here on no MIDI input reaches the widget.
    releaseMIDIControl();

    // Needs the group name, the handle and the rackspace, all of which are still in place here.
    unregisterFromRackSpace();

    // The entry goes only if it still points here, so another widget entered under the same id is
    // left findable.
    if (runtimeId != 0)
        if (const auto found = widgetsById().find (runtimeId); found != widgetsById().end() && found->second == this)
            widgetsById().erase (found);

    if (rackSpace != nullptr)
    {
        for (auto* variation : rackSpace->getVariations())
            variation->removeWidget (this);

        services->widgetRemoved (*this);
    }

    // The listener is filed under node and parameter, so both must still hold their bound values
    // at this point.
    unbindParameterListener (paramIndex);

    // The resizer was built on a plain pointer to the label, so it goes first.
    captionResizer.reset();
    captionLabel.reset();
}

void VuxRackWidget::unregisterFromRackSpace()
{
    if (rackSpace == nullptr)
        return;

    if (groupName.isNotEmpty())
    {
        rackSpace->removeWidgetFromGroup (groupName, this);
        // With the name cleared, a second call does not try to leave the group again.
        groupName.clear();
    }

    const auto handle = getWidgetHandle();

    if (enableOSC && canSendOSCUnder (handle))
        rackSpace->getOSCManager().disableOSCControl (handle);
}

//==============================================================================
juce::String VuxRackWidget::getWidgetTypeName() const
{
    switch (type)
    {
        case knobType:   return "Knob";
        case meterType:  return "Meter";
        case sliderType: return "Slider";
        case buttonType: return "Button";
        case labelType:  return "Label";
        default:         return "Unknown";
    }
}

VuxRackWidget* VuxRackWidget::getWidgetWithId (juce::uint32 id)
{
    const auto found = widgetsById().find (id);
    return found != widgetsById().end() ? found->second : nullptr;
}

void VuxRackWidget::resetIdCounter()
{
    // The map is sorted, so its last key is the highest id: with 3 and 7 alive, the next widget
    // gets 8.
    idCounter = widgetsById().empty() ? 0 : widgetsById().rbegin()->first;
}

void VuxRackWidget::takeIdFromFile (juce::uint32 id)
{
    auto& ids = widgetsById();

    // Variations and song parts find their widgets by the id saved with them; an id that a
    // live widget already holds is kept as the saved id beside a fresh one.
    if (const auto found = ids.find (id); found != ids.end() && found->second != this)
    {
        // If the file says 5, another widget holds 5 and the counter is at 12, this widget becomes
        // 13 and keeps 5 as its saved id.
        savedId = id;
        id = ++idCounter;
    }

    // The id given by the constructor must go first. The destructor erases a single entry, so a
    // second one would be left pointing to a deleted widget.
    ids.erase (runtimeId);
    runtimeId = id;
    ids[id] = this;
    // Keeps the counter at or above the ids read: after id 40 the next new widget gets 41, not a
    // number already in use.
    idCounter = juce::jmax (idCounter, id);
}

juce::uint32 VuxRackWidget::getIdCounter() noexcept
{
    return idCounter;
}

bool VuxRackWidget::isFrontPanelInEditMode()
{
    const auto& query = editModeQuery();
    return query != nullptr && query();
}

void VuxRackWidget::setFrontPanelEditModeQuery (std::function<bool()> query)
{
    editModeQuery() = std::move (query);
}

//==============================================================================
void VuxRackWidget::setRackSpace (RackSpace* newRackSpace)
{
    if (newRackSpace == rackSpace)
        return;

    if (nodeId != 0)
    {
        // Must come before nodeId, paramIndex and rackSpace change, since the old registration is
        // found through them.
        unbindParameterListener (paramIndex);

        if (! overrideName)
            setCaption ({});

        nodeId = 0;
        paramIndex = -1;
        boundProcessor = nullptr;
        resetBindingRange();
        parameterBindingCleared();
    }

    rackSpace = newRackSpace;
}

void VuxRackWidget::setNodeId (int newNodeId)
{
    if (newNodeId == nodeId)
        return;

    // Still uses the old node id; once that is overwritten the old listener could not be found.
    unbindParameterListener (paramIndex);

    if (! overrideName)
        setCaption ({});

    nodeId = newNodeId;
    paramIndex = -1;
    // With paramIndex at -1 a block binding yields no processor, so this clears the cached pointer
    // until setParamIndex runs. A direct processor stays.
    refreshBoundProcessor();
    resetBindingRange();
    parameterBindingCleared();
}

void VuxRackWidget::resetBindingRange()
{
    parameterHasText = false;
    setRange (0.0f, 1.0f);
}

void VuxRackWidget::unbindParameterListener (int index)
{
    // The range test lets through 0 to noParameter. Both -1 and bypassParameter fall outside it,
    // so neither has a listener to remove; setParamIndex uses the same test when adding.
    if (directProcessor || rackSpace == nullptr || nodeId == 0 || ! juce::isPositiveAndNotGreaterThan (index, noParameter))
        return;

    rackSpace->getParamListenerManager().removeCallback (this, (juce::uint32) nodeId.load(), index);
}

void VuxRackWidget::setParamIndex (int index)
{
    // From here on -1 is the one form of "unbound", so the code below can simply test the sign.
    if (index == noParameter || index < 0)
        index = -1;

    const int oldIndex = paramIndex;

    if (index == oldIndex)
        return;

    // Two members of one group never hold the same parameter.
    if (groupName.isNotEmpty() && index >= 0 && rackSpace != nullptr)
        for (auto* member : rackSpace->getWidgetGroup (groupName))
            if (member != this && member->nodeId == nodeId && member->paramIndex == index)
            {
                // The newcomer gives way: this widget leaves and the member that already held the
                // parameter stays. The loop ends at once because the group it walks is no longer
                // this widget's.
                leaveGroup();
                repaint();
                break;
            }

    if (! directProcessor && rackSpace != nullptr && nodeId != 0)
    {
        if (oldIndex != index)
            unbindParameterListener (oldIndex);

        if (juce::isPositiveAndNotGreaterThan (index, noParameter))
            rackSpace->getParamListenerManager().addCallback (this, (juce::uint32) nodeId.load(), index);
    }

    // Set before the refresh, because findProcessor returns a block's processor only while
    // paramIndex is 0 or more.
    paramIndex = index;
    refreshBoundProcessor();

    // Shift held while binding puts the block's name before the parameter's, such as "Synth
    // Cutoff"; with Alt as well the block's name stands alone. It also sets overrideName, so a
    // later binding without Shift keeps that caption.
    const auto shiftHeld = isShiftKeyDown();

    if (! overrideName || shiftHeld)
    {
        auto text = getParameterCaption();

        if (shiftHeld && rackSpace != nullptr && nodeId != 0)
        {
            overrideName = true;
            const auto blockName = rackSpace->getNodeDisplayName ((juce::uint32) nodeId.load());
            text = isAltKeyDown() ? blockName : blockName + " " + text;
        }

        setCaption (text);
    }

    if (index < 0)
    {
        resetBindingRange();
    }
    else
    {
        auto* target = findProcessor();
        const auto mapping = getMapping();
        float shown = 0.0f;
        parameterHasText = false;

        // Tested before the parameter list is indexed, as the bypass index is no position in it.
        // An ordinary index past the end gives null from the JUCE array and ends in the last
        // branch, showing what 0 maps to.
        if (index == bypassParameter)
        {
            shown = mapping.fromBypass (isBlockBypassed());
            parameterHasText = target != nullptr;
        }
        else if (auto* parameter = target != nullptr ? target->getParameters()[index] : nullptr)
        {
            shown = mapping.toWidget (parameter->getValue());
            // A parameter at 0.5 whose text is "0.5" has no text of its own; one that reads "-6
            // dB" has.
            parameterHasText = parameter->getCurrentValueAsText() != juce::String (parameter->getValue());
        }
        else
        {
            shown = mapping.toWidget (0.0f);
        }

        // Display only: binding shows the parameter's present value and does not send anything
        // back to it.
        setValue (true, shown);
    }

    // Comes last, so the kind's hook finds the listener, caption and value already in place.
    parameterIndexChanged();

    if (isFrontPanelInEditMode())
        announcePropertiesChanged();
}

void VuxRackWidget::setDirectProcessor (juce::AudioProcessor* processorToUse)
{
    directProcessor = processorToUse != nullptr;
    processor = processorToUse;
    refreshBoundProcessor();
}

juce::AudioProcessor* VuxRackWidget::findBlockProcessor() const
{
    if (rackSpace == nullptr || nodeId == 0)
        return nullptr;

    auto* node = rackSpace->getGraph().getNodeForId ((juce::uint32) nodeId.load());
    return node != nullptr ? node->getProcessor() : nullptr;
}

juce::AudioProcessor* VuxRackWidget::findProcessor() const
{
    // A direct processor is returned whatever the parameter index is, unlike a block's, which
    // needs a bound parameter.
    if (directProcessor)
        return processor;

    return paramIndex >= 0 ? findBlockProcessor() : nullptr;
}

void VuxRackWidget::refreshBoundProcessor()
{
    boundProcessor = findProcessor();
}

void VuxRackWidget::blockChanged (juce::uint32 changedNodeId, bool removed)
{
    if (directProcessor || changedNodeId != (juce::uint32) nodeId.load())
        return;

    // On removal the pointer is cleared without a lookup, because the graph may still hold the
    // node and would hand back the processor that is about to go.
    boundProcessor = removed ? nullptr : findProcessor();
}

bool VuxRackWidget::isBlockBypassed() const
{
    if (rackSpace == nullptr || nodeId == 0)
        return false;

    const auto id = (juce::uint32) nodeId.load();

    // The rackspace's own audio blocks are never bypassed.
    if (id == rackSpace->getAudioInputNodeId() || id == rackSpace->getAudioOutputNodeId())
        return false;

    auto* block = findBlockProcessor();
    // A block counts as bypassed while its processor is suspended.
    return block != nullptr && block->isSuspended();
}

float VuxRackWidget::getParameterValue() const
{
    // Read once, so the tests below all work on the same index even if the atomic changes
    // meanwhile.
    const int index = paramIndex;

    if (index == bypassParameter)
        return isBlockBypassed() ? 1.0f : 0.0f;

    auto* target = findProcessor();
    auto* parameter = target != nullptr && index >= 0 ? target->getParameters()[index] : nullptr;
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

WidgetValueMapping VuxRackWidget::getMapping() const noexcept
{
    return { minValue.load(), maxValue.load(), invertValue.load() };
}

void VuxRackWidget::setRange (float newMin, float newMax)
{
    minValue = juce::jlimit (0.0f, 1.0f, newMin);
    maxValue = juce::jlimit (0.0f, 1.0f, newMax);
    repaint();
}

void VuxRackWidget::setInvert (bool shouldInvert)
{
    invertValue = shouldInvert;
    repaint();
}

//==============================================================================
void VuxRackWidget::setBackPlate (int plate)                 { backPlate = plate; repaint(); }
void VuxRackWidget::setBackPlateVisible (bool shouldBeVisible) { backPlateVisible = shouldBeVisible; repaint(); }
void VuxRackWidget::setDisplayRange (int range)              { displayRange = range; repaint(); }

void VuxRackWidget::setCaptionHeight (float fraction)
{
    captionHeight = fraction;
    // Makes the next layout derive the pixel height from the fraction; otherwise resized() would
    // keep the label's present height. A widget without a height yet leaves the flag set for
    // later.
    captionLayoutPending = true;

    if (getHeight() > 0)
        resized();
}

void VuxRackWidget::setCaptionVisible (bool shouldBeVisible)
{
    captionVisible = shouldBeVisible;
    captionLabel->setVisible (shouldBeVisible);
    // Hiding the caption makes getVisibleCaptionHeight 0, so the kind's layout can give the room
    // to its control.
    resized();
}

juce::Label& VuxRackWidget::getCaptionLabel() noexcept
{
    return *captionLabel;
}

int VuxRackWidget::getVisibleCaptionHeight() const
{
    return captionVisible ? captionLabel->getHeight() : 0;
}

//==============================================================================
void VuxRackWidget::setEditMode (bool shouldEdit)
{
    // While editing, clicks go to the widget itself and not to its children. Outside editing it is
    // the reverse: the children take them and the widget's bare surface lets them through.
    for (auto* child : getChildren())
        child->setInterceptsMouseClicks (! shouldEdit, ! shouldEdit);

    setInterceptsMouseClicks (shouldEdit, ! shouldEdit);
    editMode = shouldEdit;
}

void VuxRackWidget::paint (juce::Graphics& g)
{
    if (auto* lookAndFeel = dynamic_cast<VuxRackLookAndFeel*> (&getLookAndFeel()))
        lookAndFeel->drawWidgetBackground (g, *this);
}

void VuxRackWidget::resized()
{
    // Bottom right minus position is the size as a point. It is kept because checkComponentBounds
    // may set new bounds and so call this method again from within.
    const auto sizeBefore = getBounds().getBottomRight() - getPosition();

    if (getParentComponent() != nullptr && ! directProcessor)
    {
        widgetConstrainer->checkComponentBounds (this);

        // A size the constraint changed was laid out by the resize it caused.
        if (getBounds().getBottomRight() - getPosition() != sizeBefore)
            return;
    }

    // Setting the label's bounds below calls labelResized, which would otherwise take this layout
    // for a drag by hand.
    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    const auto w = getWidth(), h = getHeight();

    // The caption may take up to half the widget. At heights up to 21 the half is no more than the
    // 10 pixel minimum, so the earlier maximum stays rather than falling to or below the minimum.
    if (minCaptionHeight < h / 2)
        captionConstrainer->setMaximumHeight (h / 2);

    // Runs before the label's height is read below: when a widget with a 40 pixel caption shrinks
    // to 50 high, the caption is cut to 25.
    captionConstrainer->checkComponentBounds (captionLabel.get());

    if (! directProcessor)
        constrainToParent();

    // A widget not sized yet keeps the caption's fraction for its first real layout.
    const auto fromFraction = captionLayoutPending && h > 0;
    // A fraction of 0.2 in a widget 90 high gives 18 pixels; without a pending fraction the
    // caption keeps its pixel height.
    const auto c = fromFraction ? juce::roundToInt ((float) h * captionHeight) : captionLabel->getHeight();

    if (fromFraction)
        captionLayoutPending = false;

    captionLabel->setBounds (0, h - c, w, c);

    if (! fromFraction && selected)
        recordRelativeGeometry();

    widgetResizer->setBounds (0, 0, w, h);
    captionResizer->setBounds (0, captionLabel->getY(), captionLabel->getWidth(), resizeBorderThickness);
    fitCaptionFont();

    if (selected)
        dragStart = getPosition();
}

void VuxRackWidget::moved()
{
    // A move without a change of size does not pass through resized(), so the position is recorded
    // here.
    if (! captionLayoutPending && selected)
        recordRelativeGeometry();
}

void VuxRackWidget::labelResized()
{
    // Only a caption resized by hand counts; the widget's own layout sets it as it wants.
    if (layingOut || captionHeight >= 1.0f || getHeight() <= 0)
        return;

    // A caption dragged to 30 pixels in a widget 120 high is stored as 0.25, and the layout that
    // follows pins it to the bottom again.
    const auto ratio = (float) captionLabel->getHeight() / (float) getHeight();

    if (ratio >= 0.0f && ratio <= 1.0f)
    {
        captionHeight = ratio;
        captionLayoutPending = true;
        resized();
    }
}

void VuxRackWidget::constrainToParent()
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    auto* lookAndFeel = Globals::getLookAndFeel();
    const auto mx = lookAndFeel != nullptr ? lookAndFeel->panelMarginX : 0;
    const auto my = lookAndFeel != nullptr ? lookAndFeel->panelMarginY : 0;

    auto x = juce::jmax (getX(), mx), y = juce::jmax (getY(), my);

    // Where the widget is larger than the room, the far edge wins.
    if (getX() > parent->getWidth() - mx - getWidth())
        x = parent->getWidth() - mx - getWidth();

    // Same rule as for x: with a parent 400 high, a margin of 10 and a widget 100 high, the lowest
    // top edge is 290.
    if (getY() > parent->getHeight() - my - getHeight())
        y = parent->getHeight() - my - getHeight();

    // This changes the position alone, so it leads to moved() and not back into resized().
    setTopLeftPosition (x, y);
}

void VuxRackWidget::recordRelativeGeometry()
{
    auto* parent = getParentComponent();

    // A parent without a size would mean dividing by zero, so the fractions recorded last are
    // kept.
    if (parent == nullptr || parent->getWidth() <= 0 || parent->getHeight() <= 0)
        return;

    // A 40 by 120 widget at (80, 60) on an 800 by 400 panel has its centre at (100, 120), recorded
    // as 0.125 and 0.3, with a size of 0.05 by 0.3.
    const auto centreX = (float) getX() + (float) getWidth() / 2.0f;
    const auto centreY = (float) getY() + (float) getHeight() / 2.0f;

    relX = centreX > 0.0f ? centreX / (float) parent->getWidth() : centreX;
    relY = centreY > 0.0f ? centreY / (float) parent->getHeight() : centreY;
    relWidth = getWidth() > 0 ? (float) getWidth() / (float) parent->getWidth() : 0.0f;
    relHeight = getHeight() > 0 ? (float) getHeight() / (float) parent->getHeight() : 0.0f;
}

void VuxRackWidget::setRelativeGeometry (juce::Rectangle<float> geometry) noexcept
{
    // The rectangle's x and y carry the centre here, not the top left corner as they usually
    // would.
    relX = geometry.getX();
    relY = geometry.getY();
    relWidth = geometry.getWidth();
    relHeight = geometry.getHeight();
}

} // namespace vux
