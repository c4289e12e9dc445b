#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>

namespace vux
{

/** The show document: owns the rackspaces and the show's tempo.

    For now an empty document: it keeps the tempo, never has unsaved changes and cannot
    open or save a show yet, saying so instead of pretending.
*/
class RackSpaceManager : public juce::FileBasedDocument
{
public:
    RackSpaceManager();
    ~RackSpaceManager() override = default;

    /** The process-wide manager, or null until start-up has built it. */
    static RackSpaceManager* getInstance() noexcept;

    /** Builds the process-wide manager once; later calls return the same one. */
    static RackSpaceManager& createInstance();

    void hideAllRackSpaceWindows() {}

    /** Stores the show's tempo and announces it; applies no bounds. Any thread. */
    void setTempo (float bpm);
    double getTempo() const noexcept { return tempo.load(); }

    //==============================================================================
    juce::String getDocumentTitle() override;
    juce::Result loadDocument (const juce::File& file) override;
    juce::Result saveDocument (const juce::File& file) override;
    juce::File getLastDocumentOpened() override;
    void setLastDocumentOpened (const juce::File& file) override;

private:
    std::atomic<double> tempo { 120.0 };
    juce::File lastDocument;

    // The process-wide manager outlives everything, so it carries no leak detector.
    JUCE_DECLARE_NON_COPYABLE (RackSpaceManager)
};

} // namespace vux
