// The one list of the editor's commands: every id of the menus, the
// background pop-up menu and the toolbar, with the handler that carries it
// out and the rule that enables it. The main window's dispatch, its menu
// enabling and the toolbar's forwarding are generated from these lists, so
// they cannot disagree.
#pragma once
#include <windows.h>

#include "commands/shipped_filters.h"
#include "resource.h"

// When a command can be chosen.
enum class Enable {
    kAlways,
    kImage,        // an image is open
    kTrueColour,   // a 24-bit image is open (the filters)
    kSelection,    // a selection floats
    kUndoForward,  // a page lies ahead
    kUndoBack,     // a page lies behind
    kClipboard,    // the clipboard holds a picture
    kNotMaximised, // the main window is not maximised
    kFullScreen,   // the main window is in full screen
};

// X(id, handler, rule): the commands that are built.
#define ORV_BUILT_COMMANDS(X)                                                                      \
    X(IDM_NEW, OnNewCommand, Enable::kAlways)                                                      \
    X(IDM_OPEN, OnOpenCommand, Enable::kAlways)                                                    \
    X(IDM_SAVE, OnSaveCommand, Enable::kImage)                                                     \
    X(IDM_SAVE_AS, OnSaveAsCommand, Enable::kImage)                                                \
    X(IDM_SAVE_SELECTED, OnSaveSelectedCommand, Enable::kSelection)                                \
    X(IDM_VIEWER, OnViewerCommand, Enable::kAlways)                                                \
    X(IDM_PREF_FORMATS, OnPreferencesCommand, Enable::kAlways)                                     \
    X(IDM_EXIT, OnExitCommand, Enable::kAlways)                                                    \
    X(IDM_RECENT_FILE_1, OnRecentFileCommand, Enable::kAlways)                                     \
    X(IDM_RECENT_FILE_2, OnRecentFileCommand, Enable::kAlways)                                     \
    X(IDM_RECENT_FILE_3, OnRecentFileCommand, Enable::kAlways)                                     \
    X(IDM_RECENT_FILE_4, OnRecentFileCommand, Enable::kAlways)                                     \
    X(IDM_UNDO_FORWARD, OnUndoStepCommand, Enable::kUndoForward)                                   \
    X(IDM_UNDO_BACK, OnUndoStepCommand, Enable::kUndoBack)                                         \
    X(IDM_SELECT_ALL, OnSelectAllCommand, Enable::kImage)                                          \
    X(IDM_ZOOM_IN, OnZoomCommand, Enable::kImage)                                                  \
    X(IDM_ZOOM_OUT, OnZoomCommand, Enable::kImage)                                                 \
    X(IDM_ENTER_KEY, OnEnterKeyCommand, Enable::kAlways)                                           \
    X(IDM_FIT_TO_IMAGE, OnFitToImageCommand, Enable::kNotMaximised)                                \
    X(IDM_MODE_NORMAL, OnWindowModeCommand, Enable::kAlways)                                       \
    X(IDM_MODE_ON_TOP, OnWindowModeCommand, Enable::kAlways)                                       \
    X(IDM_MODE_FULL_SCREEN, OnWindowModeCommand, Enable::kAlways)                                  \
    X(IDM_TOOLBAR, OnToolbarCommand, Enable::kAlways)                                              \
    X(IDM_STATUSBAR, OnStatusBarCommand, Enable::kAlways)                                          \
    X(IDM_HELP, OnHelpCommand, Enable::kAlways)                                                    \
    X(IDM_RESTORE_WINDOW, OnRestoreWindowCommand, Enable::kFullScreen)                             \
    X(IDM_SELECTION_COPY, OnSelectionCopyCommand, Enable::kSelection)                              \
    X(IDM_SELECTION_REMOVE, OnSelectionRemoveCommand, Enable::kSelection)                          \
    X(IDM_PALETTE_BOX, OnPaletteBoxCommand, Enable::kImage)                                        \
    X(IDM_SAVE_PALETTE, OnSavePaletteCommand, Enable::kImage)                                      \
    X(IDM_LOAD_PALETTE, OnLoadPaletteCommand, Enable::kImage)                                      \
    X(IDM_BITS_PER_PIXEL, OnBitsPerPixelCommand, Enable::kImage)                                   \
    X(IDM_NEGATIVE, OnNegativeCommand, Enable::kImage)                                             \
    X(IDM_GRAY_SCALE, OnGrayScaleCommand, Enable::kImage)                                          \
    X(IDM_COLOR_ADJUST, OnColorAdjustCommand, Enable::kImage)                                      \
    X(IDM_COLORIZE, OnColorizeCommand, Enable::kImage)                                             \
    ORV_FILTER_COMMANDS(X)                                                                         \
    X(IDM_FILTER_DIALOG, OnFilterDialogCommand, Enable::kTrueColour)                               \
    X(IDM_CUT, OnCutCommand, Enable::kSelection)                                                   \
    X(IDM_COPY, OnCopyCommand, Enable::kSelection)                                                 \
    X(IDM_PASTE, OnPasteCommand, Enable::kClipboard)                                               \
    X(IDM_PASTE_WINDOW, OnPasteCommand, Enable::kClipboard)                                        \
    X(IDM_ATTACH_SIZE, OnAttachSizeCommand, Enable::kImage)                                        \
    X(IDM_RESIZE, OnResizeCommand, Enable::kImage)                                                 \
    X(IDM_ROTATE_LR, OnRotateCommand, Enable::kImage)                                              \
    X(IDM_ROTATE_UD, OnRotateCommand, Enable::kImage)                                              \
    X(IDM_ROTATE_HV, OnRotateCommand, Enable::kImage)                                              \
    X(IDM_PREF_EXTENSION, OnFileExtensionCommand, Enable::kAlways)                                 \
    X(IDM_PRINT, OnPrintCommand, Enable::kImage)                                                   \
    X(IDM_PAGE_SETUP, OnPageSetupCommand, Enable::kImage)                                          \
    X(IDM_PRINTER_SETUP, OnPrinterSetupCommand, Enable::kImage)                                    \
    X(IDM_CAPTURE, OnCaptureCommand, Enable::kAlways)                                              \
    X(IDM_IMAGE_INFO, OnImageInfoCommand, Enable::kImage)                                          \
    X(IDM_AUTHOR, OnAuthorCommand, Enable::kAlways)                                                \
    X(IDM_ADD_BORDER, OnAddBorderCommand, Enable::kImage)                                          \
    X(IDM_BRACKET_BORDER, OnBracketBorderCommand, Enable::kImage)                                  \
    X(IDM_ANIMATION, OnAnimationCommand, Enable::kImage)                                           \
    X(IDM_OPTIONS, OnOptionsCommand, Enable::kAlways)

// X(id, rule): the commands that are not built yet. Their menu items are
// grayed and their toolbar buttons disabled; each takes the rule it will
// have once built. Every command of the menus is built now.
#define ORV_NOT_BUILT_COMMANDS(X)

// The shipped filters (50430-50461 and 50465, Bluer) come from the shipped
// filters' own list; they work on 24-bit pixels only, and one handler maps
// each id to its filter file.
#define ORV_FILTER_COMMAND_ROW(X, command, name, divisor, bias, weights)                           \
    X(command, OnShippedFilterCommand, Enable::kTrueColour)
#define ORV_FILTER_COMMANDS(X) ORV_SHIPPED_FILTERS(ORV_FILTER_COMMAND_ROW, X)

// The paint tools of the toolbar (ids 500-507) that do nothing yet. The
// style bar keeps their buttons disabled. Every tool is built now.
#define ORV_NOT_BUILT_TOOLS(X)

// The main window's command dispatch: the handler of a built command.
LRESULT DispatchMainCommand(HWND window, WPARAM wParam, LPARAM lParam);

// Whether an id is on one of the lists (built or not): the toolbar forwards
// these to the main window.
bool IsMainCommand(WORD id);
bool IsBuiltCommand(WORD id);
bool IsNotBuiltTool(WORD id);

// Enables and grays the items of a menu (the main menu or the background
// pop-up) by the rules; not-built commands are grayed.
void EnableMenuCommands(HWND mainWindow, HMENU menu);

// Enables the toolbar's Undo buttons by their rules and disables the
// buttons of commands and tools not built yet.
void EnableToolbarButtons(HWND toolbar);

// The handlers of the main window itself (mainwin.cpp).
LRESULT OnExitCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnEnterKeyCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnFitToImageCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnWindowModeCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnRestoreWindowCommand(HWND window, WORD id, WORD code, LPARAM lParam);
// Command 50604 (options.cpp): dialog IDD_OPTION.
LRESULT OnOptionsCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnHelpCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnToolbarCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnStatusBarCommand(HWND window, WORD id, WORD code, LPARAM lParam);
