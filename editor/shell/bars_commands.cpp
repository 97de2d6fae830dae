// Commands of the toolbar, style bar and status bar.
#include "shell/modules.h"

const CommandTable kBarsCommandTable = {0, nullptr, kDefaultWindowProc};
