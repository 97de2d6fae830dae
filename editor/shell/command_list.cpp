/*
 * Expands the command lists of the header into two tables: one maps built ids to handlers for
 * dispatch, the other maps built and unbuilt ids to their enabling rules. Menus and toolbar
 * buttons are both set from the rule table, which tests the current document, selection, undo,
 * clipboard and window state at the time of the call. Nothing is cached, so the enabling functions
 * must be called again after that state changes.
 */
#include "shell/command_list.h"

#include <commctrl.h>

#include "capture_print/capture_print.h"
#include "commands/commands.h"
#include "commands/image_info.h"
#include "commands/filters.h"
#include "commands/clipboard.h"
#include "commands/geometry_commands.h"
#include "document/document.h"
#include "document/undo.h"
#include "fileio/associations.h"
#include "fileio/fileio.h"
#include "fileio/prefs.h"
#include "fileio/recent.h"
#include "shell/about.h"
#include "shell/shell.h"
#include "ui/dispatch.h"
#include "ui/ui.h"
#include "view/imagewin.h"
#include "view/selection.h"
#include "view/view_commands.h"
#include "viewer/viewer.h"

namespace {

// Takes the same three arguments as the rule macro below but drops the rule, since dispatch does
// not check whether a command is enabled.
#define ORV_COMMAND_ENTRY(id, handler, rule) {WORD(id), handler},
const CommandEntry kBuiltCommands[] = {ORV_BUILT_COMMANDS(ORV_COMMAND_ENTRY)};
#undef ORV_COMMAND_ENTRY

// Nothing that is not built may reach a handler: the default window
// procedure gets it, as it gets any unknown id.
const CommandTable kMainCommandTable = {ORV_TABLE_SIZE(kBuiltCommands), kBuiltCommands,
                                        kDefaultWindowProc};

struct CommandRule {
    WORD id;
    Enable rule;
    bool built;
};

#define ORV_BUILT_RULE(id, handler, rule) {WORD(id), rule, true},
#define ORV_NOT_BUILT_RULE(id, rule) {WORD(id), rule, false},
const CommandRule kRules[] = {ORV_BUILT_COMMANDS(ORV_BUILT_RULE)
                                  ORV_NOT_BUILT_COMMANDS(ORV_NOT_BUILT_RULE)};
#undef ORV_BUILT_RULE
#undef ORV_NOT_BUILT_RULE

// Returns null for an id on neither list, so callers must test the result. If an id were listed
// twice, the first row would win.
const CommandRule* FindRule(WORD id) {
    for (const CommandRule& r : kRules)
        if (r.id == id) return &r;
    return nullptr;
}

bool ClipboardHoldsPicture() {
    return IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP);
}

bool RuleHolds(HWND mainWindow, Enable rule) {
    switch (rule) {
    case Enable::kAlways:
        return true;
    case Enable::kImage:
        return HasImage();
    case Enable::kTrueColour:
        // A depth of 8 or less fails even with an image open; 24 passes. HasImage is tested first,
        // so the depth is read only when there is an image.
        return HasImage() && gDocument.image.logicalDepth > 8;
    case Enable::kSelection:
        return FloatingSelection();
    case Enable::kUndoForward:
        return CanUndoForward();
    case Enable::kUndoBack:
        return CanUndoBack();
    case Enable::kClipboard:
        return ClipboardHoldsPicture();
    case Enable::kNotMaximised:
        return !IsZoomed(mainWindow);
    case Enable::kFullScreen:
        return gShell.windowMode == IDM_MODE_FULL_SCREEN;
    }
    // Reached only by a value outside the enumeration, which counts as disabled.
    return false;
}

bool Enabled(HWND mainWindow, const CommandRule& r) {
    return r.built && RuleHolds(mainWindow, r.rule);
}

} // namespace

LRESULT DispatchMainCommand(HWND window, WPARAM wParam, LPARAM lParam) {
    return DispatchCommandTable(&kMainCommandTable, window, wParam, lParam);
}

// True for unbuilt commands too; IsBuiltCommand is the stricter test.
bool IsMainCommand(WORD id) {
    return FindRule(id) != nullptr;
}

bool IsBuiltCommand(WORD id) {
    const CommandRule* r = FindRule(id);
    return r && r->built;
}

// The list may be empty, so it is walked as statements, not as an array.
bool IsNotBuiltTool(WORD id) {
    static_cast<void>(id); // unread while every tool is built
#define ORV_TOOL_MATCH(tool)                                                                       \
    if (id == WORD(tool)) return true;
    ORV_NOT_BUILT_TOOLS(ORV_TOOL_MATCH)
#undef ORV_TOOL_MATCH
    return false;
}

// Walks the whole rule table whichever menu is passed. EnableMenuItem changes nothing for an id
// the menu lacks, so one loop serves both the main menu and the pop-up.
void EnableMenuCommands(HWND mainWindow, HMENU menu) {
    for (const CommandRule& r : kRules) {
        EnableMenuItem(menu, r.id,
                       MF_BYCOMMAND | (Enabled(mainWindow, r) ? MF_ENABLED : MF_GRAYED));
    }
}

// Buttons of built commands other than the two undo steps are left as they are. A null toolbar is
// accepted and ignored.
void EnableToolbarButtons(HWND toolbar) {
    if (!toolbar) return;
    auto enable = [toolbar](WORD id, bool on) {
        SendMessageA(toolbar, TB_ENABLEBUTTON, id, MAKELONG(on ? TRUE : FALSE, 0));
    };
    for (const CommandRule& r : kRules) {
        if (!r.built)
            enable(r.id, false);
        else if (r.rule == Enable::kUndoForward || r.rule == Enable::kUndoBack)
            enable(r.id, RuleHolds(gUi.mainWindow, r.rule));
    }
    // The tools are not in the rule table, so their id range is walked separately, with kToolCrop
    // included.
    for (WORD tool = kToolSelect; tool <= kToolCrop; ++tool)
        if (IsNotBuiltTool(tool)) enable(tool, false);
}
