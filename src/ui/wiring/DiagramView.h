#pragma once

#include "ui/common/ProgramServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

class GraphEditorPanel;

/** The component the right pane holds for the wiring view: the wiring panel over its whole
    area, named "graphEditor". */
class DiagramView : public juce::Component
{
public:
    explicit DiagramView (const ProgramServices& services);
    ~DiagramView() override;

    GraphEditorPanel& getPanel() noexcept { return *panel; }
    void resized() override;

private:
    std::unique_ptr<GraphEditorPanel> panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiagramView)
};

} // namespace vux
