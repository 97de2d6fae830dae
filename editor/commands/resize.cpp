// Dialog IDD_RSZ: the new width and height of the image or of the floating
// selection, typed or derived from the starting size by a factor.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/geometry_commands.h"
#include "commands/geometry_core.h"
#include "commands/geometry_ids.h"
#include "document/document.h"
#include "msgids.h"
#include "orvlib.h"
#include "resource.h"
#include "ui/dispatch.h"
#include "ui/help.h"
#include "ui/ui.h"
#include "view/selection.h"

namespace {

// An empty width or height field.
constexpr int kEmptyField = 32767;
// The largest size OK accepts; the arrows go one further, as the field's
// own limit.
constexpr int kLargestSide = 32766;
constexpr int kHelpContext = 279;

// Kept for the run of the program: the last mode and factor.
int gMode = scan::kResizeCustom;
// Both are changed as soon as the user picks a mode or types a factor, so Cancel does not bring
// the earlier values back.
double gFactor = 1.0;

struct ResizeState {
    int startWidth, startHeight;
    int width, height; // requested; kEmptyField while empty
    // Set while the program itself writes a field. The edit sends EN_UPDATE during the write, and
    // without this flag the handlers would take it for typing and recompute again.
    bool rewriting;
    int result; // 1 when resized
};

// Chooses the picture by the same test as OnResizeCommand, so the bytes counted in OnOk belong to
// the picture whose size was shown.
bool Target24() {
    const ImageRecord& t = FloatingSelection() ? gSelection.image : gDocument.image;
    return t.logicalDepth > 8;
}

// Null until OnInitDialog has stored the pointer, so the mode and edit handlers test it before
// use.
ResizeState* StateOf(HWND dialog) {
    return reinterpret_cast<ResizeState*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

void SetField(HWND dialog, ResizeState* s, int id, int value) {
    s->rewriting = true;
    if (value == kEmptyField)
        SetDlgItemTextA(dialog, id, "");
    else
        SetDlgItemInt(dialog, id, UINT(value), FALSE);
    s->rewriting = false;
}

void ShowSizes(HWND dialog, ResizeState* s) {
    SetField(dialog, s, IDC_RSZ_WIDTH, s->width);
    SetField(dialog, s, IDC_RSZ_HEIGHT, s->height);
}

void Recompute(HWND dialog, ResizeState* s) {
    scan::RecomputeResize(gMode, s->startWidth, s->startHeight, gFactor, &s->width, &s->height);
    ShowSizes(dialog, s);
}

// Opens only the fields the mode takes as input: both sizes for custom, the factor alone for auto
// both, and the factor with the other side for auto width or auto height.
void ApplyMode(HWND dialog, ResizeState* s, int mode) {
    gMode = mode;
    const bool custom = mode == scan::kResizeCustom;
    EnableWindow(GetDlgItem(dialog, IDC_RSZ_WIDTH), custom || mode == scan::kResizeAutoHeight);
    EnableWindow(GetDlgItem(dialog, IDC_RSZ_HEIGHT), custom || mode == scan::kResizeAutoWidth);
    EnableWindow(GetDlgItem(dialog, IDC_RSZ_FACTOR), !custom);
    // A derived side goes back to its starting value before the recompute, and a typed side is
    // kept. From 640x480 with 800x600 typed, auto width starts again from 640 but leaves the
    // height at 600.
    if (mode == scan::kResizeAutoBoth || mode == scan::kResizeAutoWidth) s->width = s->startWidth;
    if (mode == scan::kResizeAutoBoth || mode == scan::kResizeAutoHeight)
        s->height = s->startHeight;
    Recompute(dialog, s);
}

// The buddy is attached before the position is set, since a spin control that writes its position
// into its buddy needs to know the edit by then. The caller keeps rewriting set for that reason.
void AttachSpin(HWND dialog, int spinId, int editId, int value) {
    HWND spin = GetDlgItem(dialog, spinId);
    SendMessageA(spin, UDM_SETBUDDY, WPARAM(GetDlgItem(dialog, editId)), 0);
    SendMessageA(spin, UDM_SETRANGE32, 1, kEmptyField);
    SendMessageA(spin, UDM_SETPOS32, 0, value);
}

LRESULT OnInitDialog(HWND dialog, LPARAM lParam) {
    auto* s = reinterpret_cast<ResizeState*>(lParam);
    SetWindowLongPtrA(dialog, GWLP_USERDATA, LONG_PTR(s));
    char text[64];
    std::snprintf(text, sizeof text, " Image Width: %d", s->startWidth);
    SetDlgItemTextA(dialog, IDC_RSZ_WIDTH_TEXT, text);
    std::snprintf(text, sizeof text, " Image Height: %d", s->startHeight);
    SetDlgItemTextA(dialog, IDC_RSZ_HEIGHT_TEXT, text);
    s->rewriting = true;
    AttachSpin(dialog, IDC_RSZ_WIDTH_SPIN, IDC_RSZ_WIDTH, s->width);
    AttachSpin(dialog, IDC_RSZ_HEIGHT_SPIN, IDC_RSZ_HEIGHT, s->height);
    // The factor's "%f" text cut to four characters: "1.00".
    std::snprintf(text, sizeof text, "%f", gFactor);
    // Only the shown text is cut. With rewriting set OnFactorEdit ignores it, so a factor of
    // 1.2345 shows as 1.23 and is still used in full.
    text[4] = 0;
    SetDlgItemTextA(dialog, IDC_RSZ_FACTOR, text);
    s->rewriting = false;
    // The mode buttons' ids must run in the order of the scan mode values, counted from
    // IDC_RSZ_CUSTOM. OnModeButton subtracts the same base to get the mode back.
    CheckDlgButton(dialog, IDC_RSZ_CUSTOM + gMode, BST_CHECKED);
    ApplyMode(dialog, s, gMode);
    return TRUE;
}

LRESULT OnModeButton(HWND dialog, WORD id, WORD, LPARAM) {
    ResizeState* s = StateOf(dialog);
    if (s) ApplyMode(dialog, s, id - IDC_RSZ_CUSTOM);
    return 0;
}

// EN_UPDATE arrives after the text has changed but before it is drawn, so a refused entry is
// replaced before the user sees it.
LRESULT OnSizeEdit(HWND dialog, WORD id, WORD code, LPARAM) {
    ResizeState* s = StateOf(dialog);
    if (code != EN_UPDATE || !s || s->rewriting) return 0;
    int* field = id == IDC_RSZ_WIDTH ? &s->width : &s->height;
    char text[16];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    // An empty field is allowed while typing. It is stored as 32767, one above kLargestSide, so OK
    // refuses it without a test of its own.
    if (!text[0]) {
        *field = kEmptyField;
        return 0;
    }
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // The whole text must be a number: "64x" stops strtol at the x and is refused. Zero passes
    // here, as a step in typing, and is left for OK to refuse.
    if (*end == 0 && value >= 0 && value < 32768) {
        *field = int(value);
        if (gMode == scan::kResizeAutoWidth || gMode == scan::kResizeAutoHeight) {
            // Only the derived field is rewritten: rewriting the one being
            // typed would move its caret under the user's fingers.
            scan::RecomputeResize(gMode, s->startWidth, s->startHeight, gFactor, &s->width,
                                  &s->height);
            if (id == IDC_RSZ_WIDTH)
                SetField(dialog, s, IDC_RSZ_HEIGHT, s->height);
            else
                SetField(dialog, s, IDC_RSZ_WIDTH, s->width);
        }
        return 0;
    }
    // Puts back the last accepted value, so "640x" becomes 640 again, or a blank if the field was
    // empty before.
    SetField(dialog, s, id, *field);
    return 0;
}

LRESULT OnFactorEdit(HWND dialog, WORD, WORD code, LPARAM) {
    ResizeState* s = StateOf(dialog);
    if (code != EN_UPDATE || !s || s->rewriting) return 0;
    char text[10]; // at most 9 characters are read
    GetDlgItemTextA(dialog, IDC_RSZ_FACTOR, text, sizeof text);
    // An emptied field keeps the previous factor, so clearing it to type a new one does not
    // disturb the sizes.
    if (!text[0]) return 0;
    gFactor = std::strtod(text, nullptr);
    Recompute(dialog, s);
    return 0;
}

LRESULT OnHelp(HWND, WORD, WORD, LPARAM) {
    Help(kHelpContext);
    return 0;
}

LRESULT OnCancel(HWND dialog, WORD, WORD, LPARAM) {
    CloseHelp();
    EndDialog(dialog, 0);
    return 0;
}

// The callers return without EndDialog, so the dialog stays open with the focus on the field to
// correct.
void Refuse(HWND dialog, UINT message, int field) {
    KovMessages(gUi.imageWindow, message, nullptr, MB_ICONERROR);
    SetFocus(GetDlgItem(dialog, field));
}

LRESULT OnOk(HWND dialog, WORD, WORD, LPARAM) {
    ResizeState* s = StateOf(dialog);
    // Leaving both sides at their starting values is refused here too, with the width message. One
    // changed side is enough to pass.
    if (s->width > kLargestSide || s->width < 1 ||
        (s->width == s->startWidth && s->height == s->startHeight)) {
        Refuse(dialog, MSG_WIDTH_RANGE, IDC_RSZ_WIDTH);
        return 0;
    }
    if (s->height > kLargestSide || s->height < 1) {
        Refuse(dialog, MSG_HEIGHT_RANGE, IDC_RSZ_HEIGHT);
        return 0;
    }
    CloseHelp();
    // The memory check counts bytes at the picture's own depth, in 64 bits.
    const uint64_t bpp = Target24() ? 3 : 1;
    // At 32766x32766 and 3 bytes a pixel, twice the new size is 6441664536 bytes, more than 32
    // bits can hold.
    const uint64_t oldBytes = uint64_t(s->startWidth) * uint64_t(s->startHeight) * bpp;
    const uint64_t newBytes = uint64_t(s->width) * uint64_t(s->height) * bpp;
    MEMORYSTATUSEX memory{};
    // GlobalMemoryStatusEx fails unless the length is filled in first. If it fails, the check is
    // skipped and the resize goes ahead.
    memory.dwLength = sizeof memory;
    // The comparison also keeps the unsigned subtraction below from wrapping. In 24 bits,
    // 1000x1000 to 2000x2000 needs 24000000 - 3000000 = 21000000 bytes, while going down to
    // 500x500 skips the check.
    if (oldBytes < 2 * newBytes && GlobalMemoryStatusEx(&memory)) {
        const uint64_t needed = 2 * newBytes - oldBytes;
        if (memory.ullAvailPageFile < needed) {
            char text[320];
            std::snprintf(text, sizeof text,
                          "Available memory = %llu  ---->  Needed memory = %llu\nNot enough memory "
                          "for resizing a image\nTry to close some programs or images to get "
                          "more free memory",
                          static_cast<unsigned long long>(memory.ullAvailPageFile),
                          static_cast<unsigned long long>(needed));
            MessageBoxA(gUi.imageWindow, text, nullptr, MB_ICONERROR);
            EndDialog(dialog, 0);
            return 0;
        }
    }
    // EndDialog only marks the dialog to close once this handler has returned. The state on
    // OnResizeCommand's stack is therefore still valid for the resize that follows.
    EndDialog(dialog, 0);
    s->result = ResizeTo(gUi.mainWindow, s->width, s->height) ? 1 : 0;
    return 0;
}

const CommandEntry kResizeCommands[] = {
    {IDC_RSZ_WIDTH, OnSizeEdit},
    {IDC_RSZ_HEIGHT, OnSizeEdit},
    {IDC_RSZ_FACTOR, OnFactorEdit},
    {IDC_RSZ_CUSTOM, OnModeButton},
    {IDC_RSZ_AUTO_BOTH, OnModeButton},
    {IDC_RSZ_AUTO_WIDTH, OnModeButton},
    {IDC_RSZ_AUTO_HEIGHT, OnModeButton},
    {IDC_HELP_BUTTON, OnHelp},
    {IDCANCEL, OnCancel},
    {IDOK, OnOk},
};
const CommandTable kResizeCommandTable = {ORV_TABLE_SIZE(kResizeCommands), kResizeCommands,
                                          kDefaultReturnZero};

LRESULT OnCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    return DispatchCommandTable(&kResizeCommandTable, dialog, wParam, lParam);
}

const MessageEntry kResizeMessages[] = {{WM_INITDIALOG, InitDialogMessage<OnInitDialog>},
                                        {WM_COMMAND, OnCommand}};
const MessageTable kResizeMessageTable = {ORV_TABLE_SIZE(kResizeMessages), kResizeMessages,
                                          kDefaultReturnZero};

INT_PTR CALLBACK ResizeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kResizeMessageTable, dialog, message, wParam, lParam);
}

} // namespace

LRESULT OnResizeCommand(HWND window, WORD, WORD, LPARAM) {
    if (!HasImage()) return 0;
    // The up-down class must be registered before the dialog is created, or a template holding
    // spin controls would fail to open.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    const ImageRecord& t = FloatingSelection() ? gSelection.image : gDocument.image;
    ResizeState state{};
    state.startWidth = state.width = t.width;
    state.startHeight = state.height = t.height;
    DialogBoxParamA(GetModuleHandleA(nullptr), "IDD_RSZ", window, ResizeProc, LPARAM(&state));
    return 0;
}
