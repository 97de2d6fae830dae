// Commands of the toolbar, style bar and status bar.
#include "bars.h"
#include "modules.h"
#include "resource.h"

namespace {

LRESULT OnToolbarCommand(HWND window, WORD, WORD, LPARAM) {
    ToggleToolbar(window);
    return 0;
}

LRESULT OnStatusBarCommand(HWND window, WORD id, WORD, LPARAM) {
    // Id 2 is the call made while leaving full screen, which lays out the
    // window itself.
    ToggleStatusBar(window, id == 2);
    return 0;
}

const CommandEntry kBarsCommands[] = {
    {IDM_TOOLBAR, OnToolbarCommand},
    {IDM_STATUSBAR, OnStatusBarCommand},
};

} // namespace

const CommandTable kBarsCommandTable = {ORV_TABLE_SIZE(kBarsCommands), kBarsCommands,
                                        kDefaultWindowProc};
