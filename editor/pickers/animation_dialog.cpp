// Dialog IDD_ANIMATIONS: the starting point, the pixels a sweep repaints,
// the FROM, TO and transparent colours and the 24-bit steps. In command
// mode its OK sweeps the floating selection or the image; in text mode it
// only keeps the settings for the font dialog's next text.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>

#include "document/colours.h"
#include "document/document.h"
#include "document/undo.h"
#include "pickers/animation.h"
#include "pickers/animation_ids.h"
#include "pickers/pickers.h"
#include "resource.h"
#include "ui/busy.h"
#include "ui/dispatch.h"
#include "ui/help.h"
#include "ui/ui.h"
#include "view/imagewin.h"
#include "view/selection.h"

namespace {

constexpr int kHelpContext = 323;
// Position k in both arrays, in increase and in recorded is the same colour: 0 red, 1 green, 2
// blue.
const int kIncreaseEdits[3] = {IDC_ANIM_RED, IDC_ANIM_GREEN, IDC_ANIM_BLUE};
const int kIncreaseSpins[3] = {IDC_ANIM_RED_SPIN, IDC_ANIM_GREEN_SPIN, IDC_ANIM_BLUE_SPIN};

// The state of one opening. It lives on the stack of OpenAnimationDialog, which the modal call
// keeps alive until the dialog has closed.
struct AnimationDialogState {
    bool textMode;
    bool wide;                  // a 24-bit image: colours, not indices
    // Setting an edit's text sends EN_UPDATE before the call returns, so OnIncrease would take the
    // dialog's own writing for typing without this flag.
    bool rewriting;             // the dialog itself is writing an increase edit
    int recorded[3];            // the last acceptable value typed into each edit
    // A working copy: gAnimation stays as it was until OnOk hands this over, so leaving by Cancel
    // or Help drops the picks.
    AnimationSettings settings; // FROM and TO as picked so far
};

AnimationDialogState* StateOf(HWND dialog) {
    return DialogState<AnimationDialogState>(dialog);
}

// The longest text, "Red=255, Green=255, Blue=255", takes 28 characters and fits the buffer.
void ShowValue(HWND dialog, int id, bool wide, BYTE index, COLORREF colour) {
    char text[64];
    if (wide)
        std::snprintf(text, sizeof text, "Red=%d, Green=%d, Blue=%d", GetRValue(colour),
                      GetGValue(colour), GetBValue(colour));
    else
        std::snprintf(text, sizeof text, "%d", index);
    SetDlgItemTextA(dialog, id, text);
}

// FROM and TO come from the working copy, but the transparent value is read from its slot, because
// OnTransparent writes there at once and not at OK.
void ShowColours(HWND dialog, const AnimationDialogState& s) {
    const AnimationSettings& a = s.settings;
    ShowValue(dialog, IDC_ANIM_FROM_TEXT, s.wide, a.fromIndex, a.fromColour);
    ShowValue(dialog, IDC_ANIM_TO_TEXT, s.wide, a.toIndex, a.toColour);
    ShowValue(dialog, IDC_ANIM_TRANSPARENT_TEXT, s.wide, SlotIndex(kSlotTransparent),
              SlotColour(kSlotTransparent));
}

// With emptyForZero a zero leaves the edit blank; without it the digit 0 is written.
void WriteIncrease(HWND dialog, AnimationDialogState* s, int k, int value, bool emptyForZero) {
    s->rewriting = true;
    if (emptyForZero && value == 0)
        SetDlgItemTextA(dialog, kIncreaseEdits[k], "");
    else
        SetDlgItemInt(dialog, kIncreaseEdits[k], UINT(value), FALSE);
    s->rewriting = false;
}

LRESULT OnInitDialog(HWND dialog, LPARAM parameter) {
    AnimationDialogState* s = KeepDialogState<AnimationDialogState>(dialog, parameter);
    const AnimationSettings& a = s->settings;
    for (int k = 0; k < 3; ++k) {
        HWND spin = GetDlgItem(dialog, kIncreaseSpins[k]);
        SendMessageA(spin, UDM_SETBUDDY, WPARAM(GetDlgItem(dialog, kIncreaseEdits[k])), 0);
        // The range goes in before the position: the control clamps a position to its current
        // range, and the default one ends at 100, so a stored 200 would be cut.
        SendMessageA(spin, UDM_SETRANGE32, 0, 255);
        SendMessageA(spin, UDM_SETPOS32, 0, a.increase[k]);
        WriteIncrease(dialog, s, k, a.increase[k], false);
        // The steps belong to the 24-bit sweep, so indexed images show them greyed.
        if (!s->wide) EnableWindow(GetDlgItem(dialog, kIncreaseEdits[k]), FALSE);
    }
    // The radio ids of a group are consecutive and in the order of the setting's values: start 2
    // checks 300 + 2 = 302, the top button. CheckedOf does the reverse.
    CheckRadioButton(dialog, IDC_ANIM_LEFT, IDC_ANIM_BOTTOM, IDC_ANIM_LEFT + a.start);
    CheckRadioButton(dialog, IDC_ANIM_USE_TRANSPARENT, IDC_ANIM_USE_ALL,
                     IDC_ANIM_USE_TRANSPARENT + a.pixelOption);
    if (s->textMode) {
        EnableWindow(GetDlgItem(dialog, IDC_ANIM_TRANSPARENT), FALSE);
        EnableWindow(GetDlgItem(dialog, IDC_ANIM_USE_ALL), FALSE);
    }
    ShowColours(dialog, *s);
    return TRUE;
}

// The colour map on the reserved slot, locked; the slot's colour or index
// when it was closed with OK.
bool PickReserved(HWND dialog, const AnimationDialogState& s, BYTE* index, COLORREF* colour) {
    // The slot must be set before the map opens, because a locked map disables its slot buttons
    // and the user could not change it there.
    SetColourMapSlot(kSlotReserved);
    // When the map is cancelled neither output is touched, so callers may pass fields that already
    // hold a value and ignore the result.
    if (OpenColourMap(dialog, kColourMapLocked) != IDOK) return false;
    if (s.wide)
        *colour = SlotColour(kSlotReserved);
    else
        *index = SlotIndex(kSlotReserved);
    return true;
}

// A cancelled pick leaves the FROM fields alone, and redrawing the texts then shows the same
// values.
LRESULT OnFrom(HWND dialog, WORD, WORD, LPARAM) {
    AnimationDialogState* s = StateOf(dialog);
    PickReserved(dialog, *s, &s->settings.fromIndex, &s->settings.fromColour);
    ShowColours(dialog, *s);
    return 0;
}

LRESULT OnTo(HWND dialog, WORD, WORD, LPARAM) {
    AnimationDialogState* s = StateOf(dialog);
    PickReserved(dialog, *s, &s->settings.toIndex, &s->settings.toColour);
    ShowColours(dialog, *s);
    return 0;
}

LRESULT OnTransparent(HWND dialog, WORD, WORD, LPARAM) {
    AnimationDialogState* s = StateOf(dialog);
    // PickReserved fills just one of the two, by the image's depth, and the same test below
    // decides which one goes to the slot.
    BYTE index = SlotIndex(kSlotTransparent);
    COLORREF colour = SlotColour(kSlotTransparent);
    if (PickReserved(dialog, *s, &index, &colour)) {
        if (s->wide)
            SetSlotColour(kSlotTransparent, colour);
        else
            SetSlotIndex(kSlotTransparent, index);
    }
    ShowColours(dialog, *s);
    return 0;
}

// Typing in an increase edit: an empty edit counts as 255, a number up to
// 256 is kept, anything else is replaced by the last value kept.
LRESULT OnIncrease(HWND dialog, WORD id, WORD code, LPARAM) {
    AnimationDialogState* s = StateOf(dialog);
    if (code != EN_UPDATE || !s || s->rewriting) return 0;
    // The three edits share this handler; their consecutive ids give the colour, so 701 is k = 1,
    // green.
    const int k = id - IDC_ANIM_RED;
    char text[16];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    if (!text[0]) {
        // From here 255 is the value put back: clearing the edit and then typing a letter shows
        // 255.
        s->recorded[k] = 255;
        return 0;
    }
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    // strtoul alone would accept leading blanks and signs, hence the test of the first character;
    // the test of end refuses trailing letters. Typing 3, 30, 300 records 3, then 30, and the 300
    // is replaced by 30.
    if (*end == 0 && text[0] >= '0' && text[0] <= '9' && v <= 256) {
        s->recorded[k] = int(v);
        return 0;
    }
    // A recorded 0 comes back as an empty edit. The flag set during the write keeps that empty
    // text from being recorded as 255.
    WriteIncrease(dialog, s, k, s->recorded[k], true);
    return 0;
}

// The offset of the checked button from first, which is the setting's value; fallback is returned
// when no button of the group is checked.
int CheckedOf(HWND dialog, int first, int last, int fallback) {
    for (int id = first; id <= last; ++id)
        if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) return id - first;
    return fallback;
}

// The sweep on the floating selection, else on the image (one page).
void SweepTarget() {
    BusyCursor busy(gUi.mainWindow);
    if (FloatingSelection()) {
        // Only the floating pixels are swept, and they are placed again instead of recording a
        // page.
        RunAnimationEngine(gSelection.image, kEffectSweep);
        PlaceSelection(Placement::kMove);
    } else {
        RunAnimationEngine(gDocument.image, kEffectSweep);
        // The engine works on the pixels in place, so the page is recorded after it has run.
        RecordPage();
    }
}

LRESULT OnOk(HWND dialog, WORD, WORD, LPARAM) {
    AnimationDialogState* s = StateOf(dialog);
    // Starting from the working copy carries the picked FROM and TO along with what is read from
    // the controls.
    AnimationSettings a = s->settings;
    a.start = CheckedOf(dialog, IDC_ANIM_LEFT, IDC_ANIM_BOTTOM, a.start);
    a.pixelOption = CheckedOf(dialog, IDC_ANIM_USE_TRANSPARENT, IDC_ANIM_USE_ALL, a.pixelOption);
    for (int k = 0; k < 3; ++k) {
        char text[16];
        GetDlgItemTextA(dialog, kIncreaseEdits[k], text, sizeof text);
        const unsigned long v = std::strtoul(text, nullptr, 10);
        // Typing lets 256 through, so it is cut here to the 255 that the settings allow.
        a.increase[k] = v > 255 ? 255 : int(v);
    }
    // The settings must be stored before SweepTarget: the engine's call takes only a target and an
    // effect and finds the rest in the stored settings.
    SetAnimationSettings(a);
    // EndDialog only marks the dialog to close once this handler returns, so the state can still
    // be read below.
    EndDialog(dialog, 1);
    if (!s->textMode && HasImage()) {
        SweepTarget();
        RepaintImage();
    }
    return 0;
}

LRESULT OnCancel(HWND dialog, WORD, WORD, LPARAM) {
    CloseHelp();
    EndDialog(dialog, 0);
    return 0;
}

// Help also closes the dialog with 0, so the picks are dropped as with Cancel.
LRESULT OnHelpButton(HWND dialog, WORD, WORD, LPARAM) {
    Help(kHelpContext);
    EndDialog(dialog, 0);
    return 0;
}

const CommandEntry kCommands[] = {
    {IDC_ANIM_FROM, OnFrom},
    {IDC_ANIM_TO, OnTo},
    {IDC_ANIM_TRANSPARENT, OnTransparent},
    {IDC_ANIM_RED, OnIncrease},
    {IDC_ANIM_GREEN, OnIncrease},
    {IDC_ANIM_BLUE, OnIncrease},
    {IDOK, OnOk},
    {IDCANCEL, OnCancel},
    {IDC_HELP_BUTTON, OnHelpButton},
};
const CommandTable kCommandTable = {ORV_TABLE_SIZE(kCommands), kCommands, kDefaultReturnZero};

LRESULT OnCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    return DispatchCommandTable(&kCommandTable, dialog, wParam, lParam);
}

const MessageEntry kMessages[] = {{WM_INITDIALOG, InitDialogMessage<OnInitDialog>},
                                  {WM_COMMAND, OnCommand}};
const MessageTable kMessageTable = {ORV_TABLE_SIZE(kMessages), kMessages, kDefaultReturnZero};

INT_PTR CALLBACK AnimationProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kMessageTable, dialog, message, wParam, lParam);
}

} // namespace

INT_PTR OpenAnimationDialog(HWND owner, int mode) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_UPDOWN_CLASS};
    // The up-down class has to be registered before the dialog is created, or its spin controls
    // could not be made.
    InitCommonControlsEx(&controls);
    AnimationDialogState state{};
    state.textMode = mode == kAnimationTextMode;
    // Depths other than 24 work with indices into the colour table.
    state.wide = gDocument.image.logicalDepth == 24;
    state.settings = gAnimation;
    // The fallbacks start as the stored steps, so an unacceptable first key in an edit brings back
    // the value it opened with.
    for (int k = 0; k < 3; ++k)
        state.recorded[k] = gAnimation.increase[k];
    return DialogBoxParamA(GetModuleHandleA(nullptr), "IDD_ANIMATIONS", owner, AnimationProc,
                           LPARAM(&state));
}
