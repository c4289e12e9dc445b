#pragma once

#include "widgets/VuxRackWidget.h"

namespace vux
{

/** The meter widget (type 1): shows the value of the parameter it is bound to, asking for
    it every 100 ms while it is showing. It never sends anything.

    Stand-in until the look and feel is built: the bar is a plain filled rectangle.
*/
class VuxRackMeter : public VuxRackWidget
{
public:
    VuxRackMeter (RackSpace* rackSpace, int style);
    ~VuxRackMeter() override;

    static constexpr int numStyles = 2;
    static constexpr int pollIntervalMs = 100;

    void setValue (bool displayOnly, float value) override;
    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;

    /** Reads the bound parameter and shows it when it changed. */
    void pollParameter (double);

    bool isPolling() const                          { return pollTimer.isRunning(); }

protected:
    void parameterIndexChanged() override;

private:
    BasicTimer<VuxRackMeter> pollTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuxRackMeter)
};

} // namespace vux
