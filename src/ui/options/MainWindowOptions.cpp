/*
 * Looks up the main window by a cast that gives null without one.
 */
#include "ui/options/MainWindowOptions.h"

#include "app/Globals.h"
#include "app/MainWindowServices.h"

namespace vux
{

MainWindowOptions* MainWindowOptions::find (const Globals& globals)
{
    return dynamic_cast<MainWindowOptions*> (globals.getMainWindow());
}

} // namespace vux
