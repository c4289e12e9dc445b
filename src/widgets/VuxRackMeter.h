#pragma once

#include "widgets/VuxRackWidget.h"

#include <memory>

namespace vux
{

class MeterComponent;

/** The meter widget (type 1): a bar meter showing the value of the parameter it is bound to,
    asking for it every 100 ms while it is showing. It never sends anything. Style 0 is
    vertical, 1 horizontal.
*/
class VuxRackMeter : public VuxRackWidget
{
public:
    VuxRackMeter (RackSpace* rackSpace, int style);
    ~VuxRackMeter() override;

    static constexpr int numStyles = 2;
    static constexpr int pollIntervalMs = 100;

    /** The gap around the bar, half of it on each side. */
    static constexpr int barInset = 10;

    /** Shows the value on the bar; a meter sends nothing, whatever the caller asks. */
    void setValue (bool displayOnly, float value) override;

    void setTooltip (const juce::String& text) override;
    void resized() override;
    void visibilityChanged() override;

    /** Reads the bound parameter and shows it when it changed. */
    void pollParameter (double);

    bool isPolling() const                          { return pollTimer.isRunning(); }

    MeterComponent& getBar() noexcept               { return *bar; }

    /** The palette's picture of a meter: a bar without segments, red at the top, on a
        transparent square of the given side. */
    static juce::Image createPreviewImage (int orientation, int size);

protected:
    void parameterIndexChanged() override;

private:
    bool isOnVisibleFrontPanel() const;

    std::unique_ptr<MeterComponent> bar;
    BasicTimer<VuxRackMeter> pollTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuxRackMeter)
};

} // namespace vux
