/*
 * Lets the user choose the style of a panel and save that panel as a template. `setRackUnit` sets
 * the target and `frameStyle` separately marks the button of its style, so showing another panel
 * takes both calls. A click goes through `chooseStyle`, which changes the panel, moves the frame
 * and reports the change to the rackspace.
 */
#include "ui/panel/RackUnitInspectorPanel.h"

#include "app/FileChoosers.h"
#include "document/RackSpace.h"
#include "ui/panel/RackUnit.h"
#include "ui/panel/RackView.h"

namespace vux
{

RackUnitInspectorPanel::RackUnitInspectorPanel()
{
    lblProperties.setFont (juce::Font (15.0f, juce::Font::plain));
    lblProperties.setJustificationType (juce::Justification::centred);
    lblProperties.setColour (juce::Label::backgroundColourId, juce::Colour (0x39ffffff));
    addAndMakeVisible (lblProperties);

    for (int i = 0; i < numStyles; ++i)
    {
        auto* button = styleButtons.add (std::make_unique<juce::TextButton> ("btnStyle" + juce::String (i + 1)));
        // Labels count from 1 and styles from 0, so the button marked 1 sets style 0 and the one
        // marked 12 sets style 11.
        button->setButtonText (juce::String (i + 1));
        button->setTooltip ("Panel style " + juce::String (i + 1));
        button->onClick = [this, i] { chooseStyle (i); };
        addAndMakeVisible (button);
    }

    btnSaveTemplate.setButtonText ("Save as template...");
    btnSaveTemplate.setTooltip ("Save this panel with its widgets as a panel template");
    btnSaveTemplate.onClick = [this] { saveTemplate(); };
    addAndMakeVisible (btnSaveTemplate);

    addAndMakeVisible (selectionFrame);
    // Has to follow the loop: it triggers `resized`, which dereferences every style button.
    setSize (600, 400);
}

RackUnitInspectorPanel::~RackUnitInspectorPanel() = default;

void RackUnitInspectorPanel::setRackUnit (RackUnit* unit)
{
    rackUnit = unit;
}

void RackUnitInspectorPanel::frameStyle (int style)
{
    // Anything outside 1 to 11 frames the first button, which keeps the index valid for `resized`;
    // that call is what moves the frame.
    framedButton = style >= 1 && style <= 11 ? style : 0;
    resized();
}

void RackUnitInspectorPanel::chooseStyle (int index)
{
    auto* unit = getRackUnit();

    if (unit == nullptr || ! juce::isPositiveAndBelow (index, numStyles))
        return;

    unit->setUnitStyle (index);
    // Reads the style back from the panel, so the frame shows what was really set.
    frameStyle (unit->getUnitStyle());

    // A panel outside a front panel has no rackspace to notify, but its style still changes.
    if (auto* view = dynamic_cast<RackView*> (unit->getParentComponent()))
        view->getRackSpace().changed();
}

void RackUnitInspectorPanel::saveTemplate()
{
    auto* unit = getRackUnit();

    if (unit == nullptr)
        return;

    // Kept in a member because the dialog is asynchronous and the chooser must outlive this
    // method.
    chooser = std::make_unique<juce::FileChooser> ("Save the panel as a template",
                                                   FileChoosers::prepareSaveChooser (FileChoosers::getDocumentsFolder()),
                                                   juce::String ("*") + RackUnit::templateExtension);
    const juce::Component::SafePointer<RackUnit> target (unit);

    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [target] (const juce::FileChooser& fc)
                          {
                              const auto file = fc.getResult();

                              // The panel may have been deleted while the dialog was open, and a
                              // cancelled dialog returns an empty file.
                              if (target == nullptr || file == juce::File())
                                  return;

                              // The extension is added or replaced: both "organ" and "organ.xml"
                              // are saved as "organ.vxpanel".
                              const auto result = target->saveTemplate (file.withFileExtension (RackUnit::templateExtension));

                              if (result.failed())
                                  juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                                          "Panel template", result.getErrorMessage());
                          });
}

void RackUnitInspectorPanel::paint (juce::Graphics&) {}

void RackUnitInspectorPanel::resized()
{
    lblProperties.setBounds (0, 0, getWidth(), 24);

    constexpr int buttonSize = 48, gap = 8, perRow = 6;

    for (int i = 0; i < numStyles; ++i)
        styleButtons[i]->setBounds (16 + (i % perRow) * (buttonSize + gap), 36 + (i / perRow) * (buttonSize + gap),
                                    buttonSize, buttonSize);

    // Grown by 3 pixels on each side to match the line thickness in `Frame::paint`, so the outline
    // lies around the button and not over its face.
    selectionFrame.setBounds (styleButtons[framedButton]->getBounds().expanded (3));
    btnSaveTemplate.setBounds (16 + 6 * (buttonSize + gap) + 16, 36, 160, 24);
}

void RackUnitInspectorPanel::Frame::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff4682b4));
    g.drawRect (getLocalBounds(), 3);
}

} // namespace vux
