/*
 * Finds the module table that carries a command id by searching the tables in a fixed order, and
 * gives null when none has it.
 */
#include "modules.h"

namespace {

// An empty table holds nothing.
bool Holds(const CommandTable* table, WORD id) {
    for (int i = 0; i < table->count; ++i)
        if (table->entries[i].id == id) return true;
    return false;
}

} // namespace

const CommandTable* FindModuleCommand(WORD id) {
    static const CommandTable* const kTables[] = {
        &kImageWindowCommandTable, &kSelectionCommandTable, &kFileCommandTable, &kBarsCommandTable};
    for (const CommandTable* table : kTables)
        if (Holds(table, id)) return table;
    return nullptr;
}
