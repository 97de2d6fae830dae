// Commands of the image window.
#include "shell/modules.h"

const CommandTable kImageWindowCommandTable = {0, nullptr, kDefaultWindowProc};
