// Commands of opening, saving and the format preferences.
#include "shell/modules.h"

const CommandTable kFileCommandTable = {0, nullptr, kDefaultWindowProc};
