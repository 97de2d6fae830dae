// Dialog NEWBIT: size, colour depth and optional palette file of a new image.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <cstring>

#include "msgids.h"
#include "document/document.h"
#include "document/settings_core.h"
#include "fileio/fileio.h"
#include "imageio/replace.h"
#include "resource.h"
#include "ui/dispatch.h"
#include "ui/help.h"

namespace {

// The dialog works on its own copy of the new-image fields; the document
// takes them only on OK, so Cancel leaves them as they were.
struct NewBitState {
    // The same range and empty mark hold for height. OnOk refuses to go on while either is empty.
    int width; // 1-8192, or scan::kNewImageEmpty while the edit is empty
    int height;
    int depthChoice;
    char paletteFile[kPaletteFileBytes];
    int paletteFileType;
    bool rewriting; // the dialog itself is setting an edit's text
    INT_PTR result;
};

// Null until OnInitDialog has stored the pointer; OnSizeEdit relies on that to ignore early
// notifications.
NewBitState* StateOf(HWND dialog) {
    return reinterpret_cast<NewBitState*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

// Each id is IDC_NEWBIT_DEPTH_BASE plus the depth choice it stands for. OnInitDialog adds the base
// to check a button and OnOk subtracts it to read the choice back.
const int kDepthRadios[] = {IDC_NEWBIT_DEPTH1, IDC_NEWBIT_DEPTH4, IDC_NEWBIT_DEPTH8,
                            IDC_NEWBIT_GREY8, IDC_NEWBIT_DEPTH24};

void SetEditNumber(HWND dialog, NewBitState* s, int id, int value) {
    // Setting the text makes the edit send EN_UPDATE at once, which comes back through OnSizeEdit
    // to CheckSizeEdit. The flag makes that inner call return, so the dialog does not check its
    // own text.
    s->rewriting = true;
    if (value == scan::kNewImageEmpty)
        SetDlgItemTextA(dialog, id, "");
    else
        SetDlgItemInt(dialog, id, UINT(value), FALSE);
    s->rewriting = false;
}

void AttachSpin(HWND dialog, int spinId, int editId, int value) {
    HWND spin = GetDlgItem(dialog, spinId);
    // The order matters: the position is limited to the range in force and is written into the
    // buddy, so the buddy and the range have to be set first.
    SendMessageA(spin, UDM_SETBUDDY, WPARAM(GetDlgItem(dialog, editId)), 0);
    SendMessageA(spin, UDM_SETRANGE32, scan::kNewImageMin, scan::kNewImageMax);
    SendMessageA(spin, UDM_SETPOS32, 0, value);
}

LRESULT OnInitDialog(HWND dialog, LPARAM lParam) {
    auto* s = reinterpret_cast<NewBitState*>(lParam);
    // Stored before any control is filled, so that the handlers find their state when the edits
    // start to notify.
    SetWindowLongPtrA(dialog, GWLP_USERDATA, LONG_PTR(s));
    SetDlgItemTextA(dialog, IDC_NEWBIT_PALETTE, s->paletteFile);
    CheckDlgButton(dialog, IDC_NEWBIT_DEPTH_BASE + s->depthChoice, BST_CHECKED);
    SetEditNumber(dialog, s, IDC_NEWBIT_WIDTH, s->width);
    SetEditNumber(dialog, s, IDC_NEWBIT_HEIGHT, s->height);
    // Setting the position rewrites the buddy's text.
    s->rewriting = true;
    AttachSpin(dialog, IDC_NEWBIT_WIDTH_SPIN, IDC_NEWBIT_WIDTH, s->width);
    AttachSpin(dialog, IDC_NEWBIT_HEIGHT_SPIN, IDC_NEWBIT_HEIGHT, s->height);
    s->rewriting = false;
    return TRUE;
}

// Each change of a size edit is checked at once: a refused text is replaced
// by the previous value, with a beep.
void CheckSizeEdit(HWND dialog, NewBitState* s, int id) {
    // Text set by the dialog itself is not user input; checking it could store a half-finished
    // value or beep.
    if (s->rewriting) return;
    int* field = id == IDC_NEWBIT_WIDTH ? &s->width : &s->height;
    // Longer texts cannot be a number up to 8192 and are cut, then refused.
    char text[16];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    int value;
    // The field changes only when the text parses, so it still holds the last accepted value on
    // refusal. With 8192 in the edit, typing another digit gives 81920, which is refused, and 8192
    // is put back.
    if (scan::ParseNewImageSize(text, &value)) {
        *field = value;
        return;
    }
    SetEditNumber(dialog, s, id, *field);
    MessageBeep(0xFFFFFFFF);
}

void SelectPaletteFile(HWND dialog, NewBitState* s) {
    char filter[256];
    // One byte is held back for the second NUL: LoadStringA is given 255 bytes and so returns at
    // most 254 characters, which puts filter[n + 1] at index 255, the last one.
    int n = LoadStringA(GetModuleHandleA(nullptr), IDS_PALETTE_FILTER, filter, sizeof filter - 1);
    if (n <= 0) return;
    filter[n] = 0;
    filter[n + 1] = 0; // the filter list ends with two NULs
    // The resource separates the filter's parts with '|', while the file dialog expects NULs
    // between them.
    for (int i = 0; i < n; ++i)
        if (filter[i] == '|') filter[i] = 0;
    // The file dialog edits a copy, so cancelling it leaves the chosen palette as it was.
    char file[kPaletteFileBytes];
    std::memcpy(file, s->paletteFile, sizeof file);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = dialog;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = DWORD(s->paletteFileType);
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.Flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!GetOpenFileNameA(&ofn)) return;
    scan::SetSettingsText(s->paletteFile, sizeof s->paletteFile, file);
    // An index outside 1 to 3 keeps the earlier type.
    if (ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= 3) s->paletteFileType = int(ofn.nFilterIndex);
    SetDlgItemTextA(dialog, IDC_NEWBIT_PALETTE, s->paletteFile);
}

LRESULT OnSizeEdit(HWND dialog, WORD id, WORD code, LPARAM) {
    // Edits may notify while the dialog is still being created.
    NewBitState* s = StateOf(dialog);
    // EN_UPDATE comes before the edit draws the changed text, so a refused character is replaced
    // before it shows.
    if (code == EN_UPDATE && s) CheckSizeEdit(dialog, s, id);
    return 0;
}

LRESULT OnSelect(HWND dialog, WORD, WORD, LPARAM) {
    SelectPaletteFile(dialog, StateOf(dialog));
    return 0;
}

LRESULT OnClear(HWND dialog, WORD, WORD, LPARAM) {
    // Only the name is cleared; the palette file type stays for the next selection.
    StateOf(dialog)->paletteFile[0] = 0;
    SetDlgItemTextA(dialog, IDC_NEWBIT_PALETTE, "");
    return 0;
}

LRESULT OnHelp(HWND, WORD, WORD, LPARAM) {
    Help(326);
    return 0;
}

LRESULT OnCancel(HWND dialog, WORD, WORD, LPARAM) {
    CloseHelp();
    EndDialog(dialog, 0);
    return 0;
}

// Width, height and depth are checked in turn, and the first one missing gets the focus while the
// dialog stays open. Nothing reaches the document until all three are there.
LRESULT OnOk(HWND dialog, WORD, WORD, LPARAM) {
    NewBitState* s = StateOf(dialog);
    if (s->width == scan::kNewImageEmpty) {
        SetFocus(GetDlgItem(dialog, IDC_NEWBIT_WIDTH));
        return 0;
    }
    if (s->height == scan::kNewImageEmpty) {
        SetFocus(GetDlgItem(dialog, IDC_NEWBIT_HEIGHT));
        return 0;
    }
    // 0 stands for no button checked, so a valid choice has to be above 0.
    int choice = 0;
    for (int id : kDepthRadios) {
        if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) {
            choice = id - IDC_NEWBIT_DEPTH_BASE;
            break;
        }
    }
    if (!choice) {
        SetFocus(GetDlgItem(dialog, IDC_NEWBIT_DEPTH4));
        return 0;
    }
    CloseHelp();
    NewImageChoices c{};
    c.width = s->width;
    c.height = s->height;
    c.depthChoice = choice;
    c.paletteFileType = s->paletteFileType;
    std::memcpy(c.paletteFile, s->paletteFile, sizeof c.paletteFile);
    // Must come before CreateNewImage, which takes no arguments and works from the choices stored
    // in the document.
    SetNewImageChoices(c);
    s->result = CreateNewImage();
    // Otherwise New would go on with no image and the user would not know why.
    if (!s->result) KovMessages(dialog, MSG_CANNOT_CREATE_BITMAP, nullptr, MB_ICONHAND);
    // The dialog closes even when creation failed. The caller then gets 0, as after Cancel, but
    // the new choices remain stored.
    EndDialog(dialog, s->result);
    return 0;
}

const CommandEntry kNewBitCommands[] = {
    {IDC_NEWBIT_WIDTH, OnSizeEdit},
    {IDC_NEWBIT_HEIGHT, OnSizeEdit},
    {IDC_NEWBIT_SELECT, OnSelect},
    {IDC_NEWBIT_CLEAR, OnClear},
    {IDC_HELP_BUTTON, OnHelp},
    {IDCANCEL, OnCancel},
    {IDOK, OnOk},
};
const CommandTable kNewBitCommandTable = {ORV_TABLE_SIZE(kNewBitCommands), kNewBitCommands,
                                          kDefaultReturnZero};

LRESULT OnCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    return DispatchCommandTable(&kNewBitCommandTable, dialog, wParam, lParam);
}

const MessageEntry kNewBitMessages[] = {{WM_INITDIALOG, InitDialogMessage<OnInitDialog>},
                                        {WM_COMMAND, OnCommand}};
const MessageTable kNewBitMessageTable = {ORV_TABLE_SIZE(kNewBitMessages), kNewBitMessages,
                                          kDefaultReturnZero};

INT_PTR CALLBACK NewBitProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kNewBitMessageTable, dialog, message, wParam, lParam);
}

} // namespace

INT_PTR RunNewBitDialog(HWND owner) {
    // Registers the up-down class before the dialog is created, since the spin controls that
    // AttachSpin sets up need it.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    const ImageDocument& d = gDocument;
    // A local is enough because DialogBoxParamA returns only after the dialog has closed, so the
    // pointer handed to it stays valid for all the handlers.
    NewBitState state{};
    state.width = d.newImage.width;
    state.height = d.newImage.height;
    state.depthChoice = d.newImage.depthChoice;
    std::memcpy(state.paletteFile, d.newImage.paletteFile, sizeof state.paletteFile);
    // Makes sure the copied name ends, whatever the document's field held, before it is used as
    // text.
    state.paletteFile[sizeof state.paletteFile - 1] = 0;
    state.paletteFileType = d.newImage.paletteFileType;
    INT_PTR result =
        DialogBoxParamA(GetModuleHandleA(nullptr), "NEWBIT", owner, NewBitProc, LPARAM(&state));
    // -1 means that the dialog could not be shown; it is reported as 0, just like Cancel.
    return result == -1 ? 0 : result;
}
