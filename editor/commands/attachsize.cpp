// Dialog IDD_ATTACH_SIZE: columns and rows added to (or cut from) the left
// and top of the image, and the canvas's extent from the picture's own
// corner, the new area in the background colour.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>

#include "commands/geometry_commands.h"
#include "commands/geometry_core.h"
#include "commands/geometry_ids.h"
#include "document/document.h"
#include "orv/lockedblock.h"
#include "pickers/pickers.h"
#include "resource.h"
#include "ui/dispatch.h"
#include "ui/help.h"
#include "ui/ui.h"
#include "view/selection.h"

namespace {

constexpr int kHelpContext = 358;
// The arrows' reach: a canvas side of up to 2320 pixels.
constexpr int kArrowSide = 2320;

// Handed to the dialog by pointer and shared by its handlers. OnCancel trusts only the first
// tableEntries colours, and 0 there means the table could not be read and nothing is put back.
struct AttachState {
    int oldWidth, oldHeight;
    int tableEntries;
    RGBQUAD table[256]; // the colour table as it was when the dialog opened
};

// Null until OnInitDialog has stored the pointer, so only handlers that run after it may use the
// result.
AttachState* StateOf(HWND dialog) {
    return reinterpret_cast<AttachState*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

// The buddy is set first so that the range and position already act on the right edit. The spin
// pulls a position outside low..high to the nearest end, so its value can differ from the one
// passed.
void AttachSpin(HWND dialog, int spinId, int editId, int low, int high, int value) {
    HWND spin = GetDlgItem(dialog, spinId);
    SendMessageA(spin, UDM_SETBUDDY, WPARAM(GetDlgItem(dialog, editId)), 0);
    SendMessageA(spin, UDM_SETRANGE32, WPARAM(low), LPARAM(high));
    SendMessageA(spin, UDM_SETPOS32, 0, value);
}

LRESULT OnInitDialog(HWND dialog, LPARAM lParam) {
    auto* s = reinterpret_cast<AttachState*>(lParam);
    SetWindowLongPtrA(dialog, GWLP_USERDATA, LONG_PTR(s));
    // The arrows move left and top only as far as the grown side stays within kArrowSide: with an
    // old width of 1000, left stops at 2320 - 1000 = 1320. Typed numbers are not held to this
    // range; CheckAttachSize judges them on OK.
    AttachSpin(dialog, IDC_ATTACH_LEFT_SPIN, IDC_ATTACH_LEFT, -(s->oldWidth + 1),
               kArrowSide - s->oldWidth, 0);
    AttachSpin(dialog, IDC_ATTACH_TOP_SPIN, IDC_ATTACH_TOP, -(s->oldHeight + 1),
               kArrowSide - s->oldHeight, 0);
    AttachSpin(dialog, IDC_ATTACH_WIDTH_SPIN, IDC_ATTACH_WIDTH, 1, kArrowSide, s->oldWidth);
    AttachSpin(dialog, IDC_ATTACH_HEIGHT_SPIN, IDC_ATTACH_HEIGHT, 1, kArrowSide, s->oldHeight);
    // Written after the spins are set up, because a spin cuts its position to its range: for an
    // image 3000 wide the width spin stands at 2320 while the field must show 3000. SetDlgItemInt
    // also writes bare digits, which is the form ReadField accepts.
    SetDlgItemInt(dialog, IDC_ATTACH_LEFT, 0, TRUE);
    SetDlgItemInt(dialog, IDC_ATTACH_TOP, 0, TRUE);
    SetDlgItemInt(dialog, IDC_ATTACH_WIDTH, UINT(s->oldWidth), TRUE);
    SetDlgItemInt(dialog, IDC_ATTACH_HEIGHT, UINT(s->oldHeight), TRUE);
    return TRUE;
}

// Takes a whole signed decimal number. Empty text and trailing characters such as "12x" give false
// and leave *value untouched. The result is 64 bits wide, and strtoll saturates on longer input
// instead of wrapping, so a huge number still reaches the range check as a huge number.
bool ReadField(HWND dialog, int id, int64_t* value) {
    char text[24];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (!text[0] || *end) return false;
    *value = v;
    return true;
}

// Leaves the dialog open with the focus on the field to correct. The focus moves after the message
// box closes, since the box takes it while it is up.
void Refuse(HWND dialog, const char* text, int field) {
    MessageBoxA(gUi.mainWindow, text, nullptr, MB_ICONERROR);
    SetFocus(GetDlgItem(dialog, field));
}

// Reads the four fields, has them judged as one set, and changes the image only on kOk. An
// unreadable field returns without a message and keeps the dialog open.
LRESULT OnOk(HWND dialog, WORD, WORD, LPARAM) {
    AttachState* s = StateOf(dialog);
    int64_t left, top, width, height;
    if (!ReadField(dialog, IDC_ATTACH_WIDTH, &width) ||
        !ReadField(dialog, IDC_ATTACH_HEIGHT, &height) ||
        !ReadField(dialog, IDC_ATTACH_LEFT, &left) || !ReadField(dialog, IDC_ATTACH_TOP, &top))
        return 0;
    // The size check needs the depth the pixels are held at in memory, not the logical one: a
    // 1-bit or 4-bit image counts as 8 bits per pixel.
    const int bits = gDocument.image.logicalDepth > 8 ? 24 : 8;
    // The values are still 64-bit here. They must pass this check before the casts to int below,
    // which would otherwise cut a large number down to a different one.
    switch (scan::CheckAttachSize(s->oldWidth, s->oldHeight, left, top, width, height, bits)) {
    case scan::AttachCheck::kBadWidth:
        Refuse(dialog, "This is a incorrect Width\nCorrect Width should be beetwen: [1 --> 330000]",
               IDC_ATTACH_WIDTH);
        return 0;
    case scan::AttachCheck::kBadHeight:
        Refuse(dialog,
               "This is a incorrect Height\nCorrect Height should be beetwen: [1 --> 330000]",
               IDC_ATTACH_HEIGHT);
        return 0;
    case scan::AttachCheck::kBadLeft:
        Refuse(dialog,
               "This is a incorrect Left position\nCorrect Left position should be beetwen: "
               "[-Width --> (330000-Width)]",
               IDC_ATTACH_LEFT);
        return 0;
    case scan::AttachCheck::kBadTop:
        Refuse(dialog,
               "This is a incorrect Top position\nCorrect Top position should be beetwen: "
               "[-Height --> (330000-Height)]",
               IDC_ATTACH_TOP);
        return 0;
    // Nothing to do, so the dialog closes with 0, the same result Cancel gives.
    case scan::AttachCheck::kUnchanged:
        EndDialog(dialog, 0);
        return 0;
    case scan::AttachCheck::kZero:
        Refuse(dialog, "Size of the image is ZERO [0]", IDC_ATTACH_LEFT);
        return 0;
    case scan::AttachCheck::kTooLarge:
        // The field limits alone allow a canvas of 329999 x 329999.
        Refuse(dialog, "Size of the image is too large for this program", IDC_ATTACH_WIDTH);
        return 0;
    case scan::AttachCheck::kOk:
        break;
    }
    CloseHelp();
    // Memory short: the dialog ends and nothing changes.
    AttachSize(int(left), int(top), int(width), int(height));
    EndDialog(dialog, 1);
    return 0;
}

LRESULT OnCancel(HWND dialog, WORD, WORD, LPARAM) {
    AttachState* s = StateOf(dialog);
    // The colour map may have changed the table meanwhile: it goes back.
    orv::LockedInfo lock(gDocument.image.info);
    // Only the entries saved at opening are written back, so the rest of the table stays as it is.
    if (lock.data && s->tableEntries > 0)
        std::memcpy(lock.data->colors, s->table, sizeof(RGBQUAD) * size_t(s->tableEntries));
    CloseHelp();
    EndDialog(dialog, 0);
    return 0;
}

LRESULT OnColour(HWND dialog, WORD, WORD, LPARAM) {
    PickAttachColour(dialog);
    return 0;
}

LRESULT OnHelp(HWND, WORD, WORD, LPARAM) {
    Help(kHelpContext);
    return 0;
}

const CommandEntry kAttachCommands[] = {
    {IDC_ATTACH_COLOUR, OnColour},
    {IDC_HELP_BUTTON, OnHelp},
    {IDCANCEL, OnCancel},
    {IDOK, OnOk},
};
// WM_COMMAND reaches the handlers above through this table; a new control needs an entry here.
const CommandTable kAttachCommandTable = {ORV_TABLE_SIZE(kAttachCommands), kAttachCommands,
                                          kDefaultReturnZero};

LRESULT OnCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    return DispatchCommandTable(&kAttachCommandTable, dialog, wParam, lParam);
}

const MessageEntry kAttachMessages[] = {{WM_INITDIALOG, InitDialogMessage<OnInitDialog>},
                                        {WM_COMMAND, OnCommand}};
const MessageTable kAttachMessageTable = {ORV_TABLE_SIZE(kAttachMessages), kAttachMessages,
                                          kDefaultReturnZero};

INT_PTR CALLBACK AttachProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kAttachMessageTable, dialog, message, wParam, lParam);
}

} // namespace

// Prepares the state, then runs the dialog modally. The state can live on this stack frame because
// DialogBoxParamA returns only after the dialog has ended.
LRESULT OnAttachSizeCommand(HWND window, WORD, WORD, LPARAM) {
    if (!HasImage()) return 0;
    // Attach Size acts on the image: a floating selection is put down first.
    CommitSelection();
    // The up-down class must be registered before the dialog is created, or its spin controls
    // cannot be made.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    AttachState state{};
    // Measured after the selection is put down, so the dialog starts from the image it will act
    // on.
    state.oldWidth = gDocument.image.width;
    state.oldHeight = gDocument.image.height;
    const int depth = gDocument.image.logicalDepth;
    // One entry per index the depth can address: 1 bit gives 2, 4 bits 16, 8 bits 256. A 24-bit
    // image saves all 256 as well.
    state.tableEntries = depth <= 8 ? 1 << depth : 256;
    {
        // The inner scope drops the lock before the dialog opens, so the info block is not held
        // locked while the user works in it.
        orv::LockedInfo lock(gDocument.image.info);
        if (lock.data)
            std::memcpy(state.table, lock.data->colors,
                        sizeof(RGBQUAD) * size_t(state.tableEntries));
        else
            state.tableEntries = 0;
    }
    DialogBoxParamA(GetModuleHandleA(nullptr), "IDD_ATTACH_SIZE", window, AttachProc,
                    LPARAM(&state));
    return 0;
}
