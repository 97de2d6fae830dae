// Commands of the selection and undo pages.
#include "shell/modules.h"

const CommandTable kSelectionCommandTable = {0, nullptr, kDefaultWindowProc};
