/*
 * Edits one widget's properties, with each control calling an apply method that writes to the
 * widget, reads back what it accepted where it may differ, and marks the rackspace as changed.
 * Filling runs the other way, from the widget into the controls, with the `filling` flag raised so
 * that combo and slider handlers don't write the values back. The widget is held by a weak
 * pointer, and the apply methods do nothing once it is gone. setPlugins should run before
 * showWidget, which finds the widget's block by its position in the stored ids.
 */
#include "ui/panel/WidgetInspectorTabGeneral.h"

#include "document/RackSpace.h"
#include "document/RackSpaceGraph.h"
#include "widgets/VXPanelWidget.h"
#include "widgets/VuxRackWidget.h"

namespace vux
{

namespace
{
// Doubles as a command: applyGroup takes this text as leaving the group, so no group can be given
// this name here.
constexpr const char* noGroupText = "None";
constexpr int rowHeight = 24, rowGap = 6, captionWidth = 110;
} // namespace

WidgetInspectorTabGeneral::WidgetInspectorTabGeneral()
{
    // A maximum length of 0 means no limit; only the character set is restricted.
    txtHandle.setInputRestrictions (0, handleCharacters);
    txtHandle.setTooltip ("The widget's name for scripts and OSC: letters, digits and _");
    // Return and loss of focus both apply the text, so one edit can arrive twice. The second call
    // finds the handle unchanged and returns early.
    txtHandle.onReturnKey = [this] { applyHandle(); };
    txtHandle.onFocusLost = [this] { applyHandle(); };

    txtCaption.onReturnKey = [this] { applyCaption(); };
    txtCaption.onFocusLost = [this] { applyCaption(); };

    tglOverrideName.setTooltip ("Show the caption instead of the parameter's name");
    // The switch shares applyCaption with the text box, because whether the typed text counts
    // depends on the switch.
    tglOverrideName.onClick = [this] { applyCaption(); };
    tglEnableOSC.setTooltip ("Answer OSC messages under the handle");
    tglEnableOSC.onClick = [this] { applyOSC (tglEnableOSC.getToggleState()); };

    cbGroup.setEditableText (true);
    cbGroup.setTooltip ("Widgets of one group move together");
    cbGroup.onChange = [this] { if (! filling) applyGroup (cbGroup.getText().trim()); };

    cbPlugin.setTextWhenNothingSelected ("(no plugin)");
    cbPlugin.onChange = [this]
    {
        // With nothing selected the index is -1, which fails the range check and gives node id 0,
        // the value that fillParameters treats as no block.
        if (! filling)
            applyPlugin (juce::isPositiveAndBelow (cbPlugin.getSelectedItemIndex(), pluginIds.size())
                             ? pluginIds[cbPlugin.getSelectedItemIndex()] : 0);
    };

    cbParameter.setTextWhenNothingSelected ("(no parameter)");
    cbParameter.onChange = [this]
    {
        // Id 0 is what a combo box reports when no item is selected, for instance after it has
        // been cleared.
        if (filling || cbParameter.getSelectedId() == 0)
            return;

        const auto id = cbParameter.getSelectedId();
        // Item ids are the parameter index plus one, since 0 is not allowed as an item id: id 1
        // gives parameter 0 and id 8 gives parameter 7. The bypass item is tested first because
        // its id doesn't follow that rule.
        applyParameter (id == bypassItemId ? VuxRackWidget::bypassParameter : id - 1);
    };

    sldValue.setRange (0.0, 1.0, 0.001);
    sldValue.setSliderStyle (juce::Slider::LinearHorizontal);
    sldValue.setTextBoxStyle (juce::Slider::TextBoxRight, false, 60, rowHeight);
    sldValue.onValueChange = [this] { if (! filling) applyValue ((float) sldValue.getValue()); };

    btnLoadValue.setTooltip ("The widget takes its current value whenever the show is loaded");
    btnLoadValue.onClick = [this] { storeLoadValue(); };

    btnFillColor.addChangeListener (this);
    btnOutlineColor.addChangeListener (this);

    lblMessage.setColour (juce::Label::textColourId, juce::Colour (0xffff8c69));

    const std::pair<const char*, juce::Component*> rows[] = {
        { "Caption", &txtCaption }, { "Handle", &txtHandle }, { "Group", &cbGroup },
        { "Plugin", &cbPlugin },    { "Parameter", &cbParameter }, { "Value", &sldValue },
    };

    for (const auto& [text, control] : rows)
    {
        // An attached label places itself to the left of its control and follows it, so resized
        // positions no captions and just leaves room for them. Attaching doesn't hand over
        // ownership, hence the `captions` array.
        auto* caption = captions.add (std::make_unique<juce::Label> (juce::String(), text));
        caption->attachToComponent (control, true);
        addAndMakeVisible (control);
    }

    for (auto* control : std::initializer_list<juce::Component*> { &tglOverrideName, &tglEnableOSC, &btnLoadValue, &lblMessage })
        addAndMakeVisible (control);

    // Added hidden, because showWidget reveals the two colour buttons only for a panel widget.
    addChildComponent (btnFillColor);
    addChildComponent (btnOutlineColor);
    showWidget (nullptr);
    setSize (600, 240);
}

WidgetInspectorTabGeneral::~WidgetInspectorTabGeneral()
{
    btnFillColor.removeChangeListener (this);
    btnOutlineColor.removeChangeListener (this);
}

//==============================================================================
void WidgetInspectorTabGeneral::setPlugins (const juce::Array<juce::uint32>& nodeIds, const juce::StringArray& names)
{
    // Kept in the same order as the items, since cbPlugin's handler uses the selected index to
    // look up the node id here.
    pluginIds = nodeIds;
    const juce::ScopedValueSetter<bool> quiet (filling, true);
    cbPlugin.clear (juce::dontSendNotification);

    for (int i = 0; i < names.size(); ++i)
        cbPlugin.addItem (names[i], i + 1);

    // Clearing the list lost the selection, so it is restored from the widget. A block that isn't
    // listed gives index -1, which selects nothing and shows the "(no plugin)" text.
    if (auto* w = getWidget())
        cbPlugin.setSelectedItemIndex (pluginIds.indexOf ((juce::uint32) w->getNodeId()), juce::dontSendNotification);
}

void WidgetInspectorTabGeneral::showWidget (VuxRackWidget* newWidget)
{
    // Set before anything is filled, because fillGroups and fillParameters read the widget from
    // this member and not from the argument.
    widget = newWidget;
    const juce::ScopedValueSetter<bool> quiet (filling, true);
    // Disabling the tab disables its child controls too, so they need no calls of their own.
    setEnabled (newWidget != nullptr);
    lblMessage.setText ({}, juce::dontSendNotification);

    if (newWidget == nullptr)
    {
        for (auto* editor : { &txtCaption, &txtHandle })
            editor->clear();

        btnFillColor.setVisible (false);
        btnOutlineColor.setVisible (false);
        return;
    }

    // The false argument keeps the editor from sending a text change for a value that came from
    // the widget.
    txtCaption.setText (newWidget->getCaptionTemplate(), false);
    txtHandle.setText (newWidget->getWidgetHandle(), false);
    tglOverrideName.setToggleState (newWidget->isOverridingName(), juce::dontSendNotification);
    tglEnableOSC.setToggleState (newWidget->isOSCEnabled(), juce::dontSendNotification);
    sldValue.setValue (newWidget->getValue(), juce::dontSendNotification);
    fillGroups();
    cbPlugin.setSelectedItemIndex (pluginIds.indexOf ((juce::uint32) newWidget->getNodeId()), juce::dontSendNotification);
    fillParameters();

    // Only VXPanelWidget has the two colour fields, so the cast decides whether the colour buttons
    // are shown.
    auto* panelWidget = dynamic_cast<VXPanelWidget*> (newWidget);
    btnFillColor.setVisible (panelWidget != nullptr);
    btnOutlineColor.setVisible (panelWidget != nullptr);

    if (panelWidget != nullptr)
    {
        // The colour is a plain field, and assigning it redraws nothing; hence the repaints below.
        btnFillColor.colour = panelWidget->bckgColor;
        btnOutlineColor.colour = panelWidget->outlineColor;
        btnFillColor.repaint();
        btnOutlineColor.repaint();
    }
}

void WidgetInspectorTabGeneral::fillGroups()
{
    cbGroup.clear (juce::dontSendNotification);
    cbGroup.addItem (noGroupText, 1);
    // Groups have no list of their own here: the names are gathered from the widgets of the
    // rackspace, each once. A group thus drops out of the choice when its last member leaves it.
    juce::StringArray groups;

    if (auto* rackSpace = widget != nullptr ? widget->getRackSpace() : nullptr)
        for (auto* other : rackSpace->getPanelWidgets())
            if (other->getGroupName().isNotEmpty())
                groups.addIfNotAlreadyThere (other->getGroupName());

    // Sorted without regard to case before being added, so "None" keeps the first place with id 1
    // and the groups follow from id 2.
    groups.sort (true);
    cbGroup.addItemList (groups, 2);
    const auto group = widget != nullptr ? widget->getGroupName() : juce::String();
    cbGroup.setText (group.isEmpty() ? juce::String (noGroupText) : group, juce::dontSendNotification);
}

void WidgetInspectorTabGeneral::fillParameters()
{
    cbParameter.clear (juce::dontSendNotification);
    auto* w = getWidget();
    auto* rackSpace = w != nullptr ? w->getRackSpace() : nullptr;

    // Returning after the clear leaves the list empty, so a widget without a block or a rackspace
    // shows "(no parameter)".
    if (rackSpace == nullptr || w->getNodeId() == 0)
        return;

    auto* node = rackSpace->getGraph().getNodeForId ((juce::uint32) w->getNodeId());
    auto* processor = node != nullptr ? node->getProcessor() : nullptr;

    if (processor == nullptr)
        return;

    const auto& parameters = processor->getParameters();

    // The number in front is the zero-based parameter index, while the item id is one higher: the
    // first parameter reads "0: ..." and has id 1. It also tells apart parameters that share a
    // name. Names are cut to 64 characters.
    for (int i = 0; i < parameters.size(); ++i)
        cbParameter.addItem (juce::String (i) + ": " + parameters[i]->getName (64), i + 1);

    // Parameter ids run from 1 to the parameter count, so the bypass id has to stay above any
    // count a processor can have, or two items would share it.
    cbParameter.addItem ("Bypass", bypassItemId);

    const auto index = w->getParamIndex();
    // The reverse of the mapping in cbParameter's handler: index 7 selects id 8, the bypass value
    // selects its own item, and any other negative index selects nothing.
    cbParameter.setSelectedId (index == VuxRackWidget::bypassParameter ? bypassItemId
                                                                          : (index >= 0 ? index + 1 : 0),
                               juce::dontSendNotification);
}

//==============================================================================
void WidgetInspectorTabGeneral::applyCaption()
{
    if (auto* w = getWidget())
    {
        // Without the override the caption is the parameter's name, whatever was typed.
        w->setOverrideName (tglOverrideName.getToggleState());

        // The override state is read back from the widget after being set, and the caption is
        // written only when it differs.
        if (w->isOverridingName() && txtCaption.getText() != w->getCaptionTemplate())
            w->setCaption (txtCaption.getText());

        // Text typed without the override is dropped here, as the box goes back to what the widget
        // holds.
        txtCaption.setText (w->getCaptionTemplate(), false);
        widgetChanged();
    }
}

void WidgetInspectorTabGeneral::applyHandle()
{
    auto* w = getWidget();

    // An unchanged handle stops here, which avoids recompiling the script each time the box loses
    // focus.
    if (w == nullptr || txtHandle.getText() == w->getWidgetHandle())
        return;

    // Text pasted in passes the typing filter, so it is checked again.
    if (const auto check = RackSpace::checkHandleName (txtHandle.getText()); check.failed())
    {
        say (check.getErrorMessage());
        // A rejected handle is replaced by the one still in force, so the box doesn't show a name
        // the widget lacks. The message stays until a later successful change or a new showWidget
        // clears it.
        txtHandle.setText (w->getWidgetHandle(), false);
        return;
    }

    // The script is recompiled only if the widget took the new handle, since scripts know widgets
    // by that name.
    if (w->setWidgetHandle (txtHandle.getText()) && w->getRackSpace() != nullptr)
        w->getRackSpace()->recompileScriptAfterPanelEdit();

    txtHandle.setText (w->getWidgetHandle(), false);
    // The OSC switch is read again because OSC answers under the handle, and a new handle may
    // affect it.
    tglEnableOSC.setToggleState (w->isOSCEnabled(), juce::dontSendNotification);
    lblMessage.setText ({}, juce::dontSendNotification);
    widgetChanged();
}

void WidgetInspectorTabGeneral::applyOSC (bool enable)
{
    auto* w = getWidget();

    if (w == nullptr)
        return;

    // Checked only when switching on, so OSC can be switched off even when the handle is blank.
    if (enable && w->getWidgetHandle().trim().isEmpty())
    {
        say ("Give the widget a handle first");
        tglEnableOSC.setToggleState (false, juce::dontSendNotification);
        return;
    }

    if (! w->setEnableOSC (enable))
        say ("Handle already in use");
    else
        lblMessage.setText ({}, juce::dontSendNotification);

    // The click has already flipped the switch; reading the state back undoes that when the widget
    // refused.
    tglEnableOSC.setToggleState (w->isOSCEnabled(), juce::dontSendNotification);
    widgetChanged();
}

void WidgetInspectorTabGeneral::applyGroup (const juce::String& group)
{
    auto* w = getWidget();

    if (w == nullptr)
        return;

    // An emptied box and the "None" entry both mean leaving the group. Any other text is a group
    // name, whether it was picked or newly typed.
    if (group.isEmpty() || group == noGroupText)
    {
        w->leaveGroup();
    }
    else if (! w->setGroupName (group))
    {
        // Returning early keeps this message on screen and skips widgetChanged, as the widget was
        // not altered. The refill puts the widget's actual group back into the box.
        say ("Cannot add this widget to group (" + group
             + "): the group already holds a widget bound to the same plugin parameter");
        const juce::ScopedValueSetter<bool> quiet (filling, true);
        fillGroups();
        return;
    }

    lblMessage.setText ({}, juce::dontSendNotification);
    const juce::ScopedValueSetter<bool> quiet (filling, true);
    // Filled again because the change may have added a new group name or removed the last member
    // of an old one.
    fillGroups();
    widgetChanged();
}

void WidgetInspectorTabGeneral::applyPlugin (juce::uint32 nodeId)
{
    if (auto* w = getWidget())
    {
        w->setNodeId ((int) nodeId);
        const juce::ScopedValueSetter<bool> quiet (filling, true);
        // The parameter list belongs to the block, so it is rebuilt as soon as the widget points
        // to another one.
        fillParameters();
        widgetChanged();
    }
}

void WidgetInspectorTabGeneral::applyParameter (int parameterIndex)
{
    if (auto* w = getWidget())
    {
        w->setParamIndex (parameterIndex);
        const juce::ScopedValueSetter<bool> quiet (filling, true);
        // The new parameter can bring another caption and value, so both are read back. The flag
        // raised above keeps the slider from applying that value again.
        txtCaption.setText (w->getCaptionTemplate(), false);
        sldValue.setValue (w->getValue(), juce::dontSendNotification);
        widgetChanged();
    }
}

void WidgetInspectorTabGeneral::applyValue (float value)
{
    if (auto* w = getWidget())
    {
        w->setWidgetValue ({}, value);
        widgetChanged();
    }
}

void WidgetInspectorTabGeneral::storeLoadValue()
{
    if (auto* w = getWidget())
    {
        // The stored number has an effect on load only together with this flag, so the two are set
        // as a pair. The number comes from the widget, not from the slider.
        w->updateOnLoadVux = true;
        w->setLoadValue (w->getValue());
        widgetChanged();
    }
}

void WidgetInspectorTabGeneral::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The cast also gives null for an empty weak pointer, so one test covers a deleted widget and
    // one without colours.
    auto* panelWidget = dynamic_cast<VXPanelWidget*> (getWidget());

    if (panelWidget == nullptr)
        return;

    if (source == &btnFillColor)
        panelWidget->bckgColor = btnFillColor.colour;
    else if (source == &btnOutlineColor)
        panelWidget->outlineColor = btnOutlineColor.colour;

    panelWidget->repaint();
    widgetChanged();
}

void WidgetInspectorTabGeneral::say (const juce::String& message)
{
    lblMessage.setText (message, juce::dontSendNotification);
}

// Reports an edit to the rackspace; a widget that belongs to none has nobody to tell.
void WidgetInspectorTabGeneral::widgetChanged()
{
    if (auto* w = getWidget(); w != nullptr && w->getRackSpace() != nullptr)
        w->getRackSpace()->changed();
}

//==============================================================================
void WidgetInspectorTabGeneral::resized()
{
    // Two columns of labelled rows; the switches and the colours sit beside the row they
    // belong to.
    const auto columnWidth = juce::jmax (200, (getWidth() - 3 * captionWidth) / 2);
    const auto row = [] (int index) { return index * (rowHeight + rowGap); };
    // The left column starts after its captions. The right one leaves another caption width plus
    // 16 pixels: at width 930 the columns are 300 wide and start at 110 and 536.
    const auto left = captionWidth, right = captionWidth * 2 + columnWidth + 16;

    // The 130 taken off is the 124 pixel switch plus a 6 pixel gap. With a 300 pixel column the
    // box spans 110 to 280 and the switch 286 to 410.
    txtCaption.setBounds (left, row (0), columnWidth - 130, rowHeight);
    tglOverrideName.setBounds (left + columnWidth - 124, row (0), 124, rowHeight);
    txtHandle.setBounds (left, row (1), columnWidth - 130, rowHeight);
    tglEnableOSC.setBounds (left + columnWidth - 124, row (1), 124, rowHeight);
    cbGroup.setBounds (left, row (2), columnWidth, rowHeight);
    cbPlugin.setBounds (right, row (0), columnWidth, rowHeight);
    cbParameter.setBounds (right, row (1), columnWidth, rowHeight);
    sldValue.setBounds (right, row (2), columnWidth - 130, rowHeight);
    btnLoadValue.setBounds (right + columnWidth - 124, row (2), 124, rowHeight);
    btnFillColor.setBounds (left, row (3), 120, rowHeight);
    btnOutlineColor.setBounds (left + 128, row (3), 120, rowHeight);
    // The message has a row to itself across the full width, below the colours. Rows are 30 pixels
    // apart, so it starts at 120.
    lblMessage.setBounds (0, row (4), getWidth(), rowHeight);
}

} // namespace vux
