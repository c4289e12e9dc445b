/*
 * Creates and owns the wiring panel and stretches it on each resize.
 */
#include "ui/wiring/DiagramView.h"

#include "ui/wiring/GraphEditorPanel.h"

namespace vux
{

DiagramView::DiagramView (const ProgramServices& services)
    : panel (std::make_unique<GraphEditorPanel> (services))
{
    panel->setName ("graphEditor");
    addAndMakeVisible (*panel);
    setSize (600, 400);
}

// Defined here because deleting the panel needs its complete type.
DiagramView::~DiagramView() = default;

void DiagramView::resized()
{
    panel->setBounds (getLocalBounds());
}

} // namespace vux
