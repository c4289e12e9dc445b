/*
 * Hosts one GraphEditorPanel, which resized stretches over the whole area; it must exist before
 * setSize triggers that first layout.
 */
#include "ui/DiagramView.h"

#include "ui/GraphEditorPanel.h"

namespace vux
{

DiagramView::DiagramView()
    : panel (std::make_unique<GraphEditorPanel>())
{
    panel->setName ("graphEditor");
    addAndMakeVisible (*panel);
    setSize (600, 400);
}

DiagramView::~DiagramView() = default;

void DiagramView::resized()
{
    panel->setBounds (getLocalBounds());
}

} // namespace vux
