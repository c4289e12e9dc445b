// The song file reader: a file imported into a show with one rackspace, every question
// answered, then the show and the setlists emptied for the next input.
#include "FuzzSupport.h"

#include "setlist/SetlistManager.h"
#include "setlist/SongFileExchange.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& show = vux::fuzz::show();
    static vux::SongFileExchange& exchange = []() -> vux::SongFileExchange&
    {
        static vux::SongFileExchange e;
        e.rackspaceSettleMilliseconds = 0;
        e.fileSettleMilliseconds = 0;
        e.prompts.askReimport = [] (const juce::String&, bool*) { return true; };
        e.prompts.showInfoBox = [] (const juce::String&, const juce::String&) {};
        e.prompts.showProgress = [] (const juce::String&, double) {};
        return e;
    }();

    show.createNewRackSpace (true);
    int askState = vux::SongFileExchange::ask;
    exchange.importSongFiles (vux::fuzz::writeInput (data, size, "input.vxsong").getFullPathName(), askState);

    vux::SetlistManager::createInstance().clear();
    show.removeAllRackSpaces (true);
    vux::fuzz::deliverPostedMessagesNowAndThen();
    return 0;
}
