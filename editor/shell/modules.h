// Command tables of the editor's modules. The main window looks a command up
// in these in turn and gives what none holds to its own table; each module
// owns its table, so adding a command touches only the module that carries
// it out. An id belongs to one table only.
#pragma once
#include "dispatch.h"

extern const CommandTable kImageWindowCommandTable; // zoom and scrolling
extern const CommandTable kSelectionCommandTable;   // undo pages, selection
extern const CommandTable kFileCommandTable;        // open, save, preferences
extern const CommandTable kBarsCommandTable;        // toolbar, status bar, style bar

// The first table holding the id; null when none does.
const CommandTable* FindModuleCommand(WORD id);
