// Dialog IDD_NBIT (Image > Bits per pixel) and the chains of library
// conversions that take the image from one logical depth to another.
#include <cstdio>

#include "commands/bits_core.h"
#include "commands/commands.h"
#include "document/colours.h"
#include "document/document.h"
#include "document/undo.h"
#include "imageio/write.h"
#include "orv/lockedblock.h"
#include "orv/pixbuf.h"
#include "pickers/colourmap_core.h"
#include "resource.h"
#include "ui/busy.h"
#include "ui/dispatch.h"
#include "ui/help.h"
#include "ui/statusbar.h"
#include "ui/ui.h"
#include "view/imagewin.h"
#include "view/selection.h"

// Outlives the dialog: the next opening shows these values again, and RunStep reads them when a
// reduction runs.
BitsChoices gBitsChoices = {scan::kLockHighestAtStart, scan::kNearestRgbAtStart};

namespace {

constexpr DWORD kBitsHelpContext = 277;

// Set while a conversion runs, so that a second one cannot start inside it.
bool gConverting;

// The 24-to-8 step: the image's most frequent colours become its table and
// the fallback of the reduction, which keeps the exact colours when there
// are few enough. The work record's old buffer is freed on success.
bool ReduceTo8(ImageRecord* work) {
    HPALETTE palette = nullptr;
    {
        // The lock covers only the palette's creation, which reads the header through the pointer;
        // the calls after it take the handle and find the block unlocked.
        auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(work->info));
        if (!header) return false;
        palette = CreateBIPalette(header, work->pixels, 0);
        GlobalUnlock(work->info);
    }
    if (!palette) return false;
    // Taken while the record still describes the 24-bit buffer, since PixFree needs that buffer's
    // size after the reduction.
    const uint32_t oldBytes = ImagePixelBytes(*work);
    BYTE* eight = nullptr;
    // If no table entry could be filled, eight stays null and the step fails. The palette is
    // deleted on both paths.
    if (FillColorTable(work->info, palette) > 0)
        eight = gTestSeamReduceTo8(work->info, work->pixels, palette, ProgressBegin, ProgressStep,
                                   ProgressEnd);
    DeleteObject(palette);
    if (!eight) return false;
    orv::PixFree(work->pixels, oldBytes);
    work->pixels = eight;
    return true;
}

// Swaps the buffer as ReduceTo8 does: on failure the record keeps its old pixels, which
// ChangeImageDepth releases with the rest of the copy.
bool ExpandTo24(ImageRecord* work) {
    const uint32_t oldBytes = ImagePixelBytes(*work);
    BYTE* wide = changeBPP824(work->info, work->pixels, ProgressBegin, ProgressStep, ProgressEnd);
    if (!wide) return false;
    orv::PixFree(work->pixels, oldBytes);
    work->pixels = wide;
    return true;
}

// Runs one step on the working copy. The steps to 24 and 8 bits put a new buffer in the record;
// those to 4 and 1 keep the same buffer and return a palette, which serves here only as the sign
// of success and is deleted at once.
bool RunStep(scan::DepthStep step, ImageRecord* work) {
    HPALETTE palette = nullptr;
    switch (step) {
    case scan::DepthStep::kExpandTo24:
        return ExpandTo24(work);
    case scan::DepthStep::kReduceTo8:
        return ReduceTo8(work);
    case scan::DepthStep::kReduceTo4:
        palette =
            changeBPP84(work->info, work->pixels, gBitsChoices.lockHighestColours,
                        gBitsChoices.nearestRgbValue, ProgressBegin, ProgressStep, ProgressEnd);
        break;
    case scan::DepthStep::kReduceTo1:
        palette = changeBPP81(work->info, work->pixels, gBitsChoices.nearestRgbValue, ProgressBegin,
                              ProgressStep, ProgressEnd);
        break;
    }
    if (!palette) return false;
    DeleteObject(palette);
    return true;
}

} // namespace

void SetBitsChoices(const BitsChoices& choices) {
    gBitsChoices = choices;
}

// ReduceTo8 calls through this pointer, so another routine can be put in place of ReduceForGif.
// The buffer it returns becomes the record's and is later freed with PixFree; null means failure.
ReduceTo8Proc gTestSeamReduceTo8 = ReduceForGif;

// Returns 1 only when the image was changed. A busy converter, an unsupported target, the depth it
// already has and a failed step all give 0.
int ChangeImageDepth(int target) {
    if (!HasImage() || gConverting) return 0;
    if (target != 1 && target != 4 && target != 8 && target != 24) return 0;
    const int depth = gDocument.image.logicalDepth;
    if (target == depth) return 0;
    // Put down before the copy is made, so the selection's pixels are converted with the image.
    CommitSelection();
    // No path may return between here and the reset at the end, or every later conversion would be
    // refused.
    gConverting = true;
    // Every step works on a copy, so a step that fails half-way through a
    // chain leaves the image exactly as it was.
    ImageRecord work{};
    bool ok = ImageCopy(gDocument.image, &work);
    const scan::DepthPlan plan = scan::PlanDepthChange(depth, target);
    // Stops at the first failure. An empty plan, as for 4 to 8, goes straight on to the header.
    for (int i = 0; ok && i < plan.count; ++i)
        ok = RunStep(plan.steps[i], &work);
    orv::InfoBlock block;
    if (ok) ok = ImageReadHeader(work, &block);
    // A palette image's table holds 2^depth meaningful entries also when
    // only the logical depth changed (1 or 4 to 8, 1 to 4).
    if (ok && target <= 8) block.h.biClrUsed = DWORD(1) << target;
    if (ok) {
        // Measured before the swap, because afterwards the document's record describes the new
        // pixels.
        const uint32_t oldBytes = ImagePixelBytes(gDocument.image);
        // On success the old buffer comes back to be freed here, and work.pixels is cleared so
        // that ImageRelease does not free what the document now holds. On null the copy still owns
        // its pixels and ImageRelease frees them.
        BYTE* old = ReplaceImagePixels(block, work.pixels, target);
        if (old) {
            orv::PixFree(old, oldBytes);
            work.pixels = nullptr;
        } else {
            ok = false;
        }
    }
    ImageRelease(&work);
    if (ok) {
        // The slots are clamped first, as a smaller table can leave an index past its end: going
        // from 8 bits to 4, index 200 no longer exists. The page is recorded last, when the image
        // is in its final state.
        ClampSlotIndices(scan::ColourCountForDepth(target));
        RebuildDisplayPalette(0);
        RepaintImage();
        RecordPage();
    }
    gConverting = false;
    return ok ? 1 : 0;
}

namespace {

struct BitsDialog {
    int depth; // the image's logical depth when the dialog opened
    // True while SetField writes. Setting an edit's text sends EN_UPDATE before the call returns,
    // and OnEdit would otherwise take it for typing.
    bool rewriting;
};

BitsDialog* StateOf(HWND dialog) {
    return reinterpret_cast<BitsDialog*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

// Relies on each radio button's id being IDC_NBIT_DEPTH_BASE plus its depth. Returns 0 when none
// is checked, and OnOk then leaves the dialog open.
int CheckedTarget(HWND dialog) {
    const int depths[4] = {1, 4, 8, 24};
    for (int d : depths)
        if (IsDlgButtonChecked(dialog, IDC_NBIT_DEPTH_BASE + d) == BST_CHECKED) return d;
    return 0;
}

void SetField(HWND dialog, BitsDialog* s, int id, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    s->rewriting = true;
    SetDlgItemTextA(dialog, id, text);
    s->rewriting = false;
}

void EnableEdits(HWND dialog, int target, int depth) {
    const scan::EditChoice c = scan::EditsFor(target, depth);
    EnableWindow(GetDlgItem(dialog, IDC_NBIT_LOCK_HIGHEST), c.lockHighest);
    EnableWindow(GetDlgItem(dialog, IDC_NBIT_NEAREST_RGB), c.nearestRgb);
}

LRESULT OnInitDialog(HWND dialog, LPARAM lParam) {
    auto* s = reinterpret_cast<BitsDialog*>(lParam);
    // Stored before the fields are filled, so OnEdit finds the state, and its rewriting flag, when
    // those writes notify it.
    SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
    if (!HasImage()) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    s->depth = gDocument.image.logicalDepth;
    CheckRadioButton(dialog, IDC_NBIT_DEPTH1, IDC_NBIT_DEPTH24, IDC_NBIT_DEPTH_BASE + s->depth);
    SetField(dialog, s, IDC_NBIT_LOCK_HIGHEST, gBitsChoices.lockHighestColours);
    SetField(dialog, s, IDC_NBIT_NEAREST_RGB, gBitsChoices.nearestRgbValue);
    return TRUE;
}

LRESULT OnDepthButton(HWND dialog, WORD id, WORD, LPARAM) {
    BitsDialog* s = StateOf(dialog);
    if (s) EnableEdits(dialog, id - IDC_NBIT_DEPTH_BASE, s->depth);
    return 0;
}

// Keeps the value at each change, not on OK. Typing 20 in the lock field stores 15 and rewrites
// the field to 15; an emptied field stores 0 but stays empty, so a new number can be typed.
LRESULT OnEdit(HWND dialog, WORD id, WORD code, LPARAM) {
    BitsDialog* s = StateOf(dialog);
    if (code != EN_UPDATE || !s || s->rewriting) return 0;
    char text[scan::kKeptValueChars + 1] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    const bool lock = id == IDC_NBIT_LOCK_HIGHEST;
    bool rewrite = false;
    const int value =
        scan::ReadKeptValue(text, lock ? scan::kLockHighestMax : scan::kNearestRgbMax, &rewrite);
    BitsChoices c = gBitsChoices;
    (lock ? c.lockHighestColours : c.nearestRgbValue) = value;
    SetBitsChoices(c);
    if (rewrite) SetField(dialog, s, id, value);
    return 0;
}

// EndDialog only marks the dialog as finished, so the conversion runs here, before DialogBoxParamA
// returns to the command.
LRESULT OnOk(HWND dialog, WORD, WORD, LPARAM) {
    const int target = CheckedTarget(dialog);
    if (!target) return 0;
    CloseHelp();
    EndDialog(dialog, IDOK);
    BusyCursor busy(gUi.mainWindow);
    if (target != gDocument.image.logicalDepth) ChangeImageDepth(target);
    return 0;
}

// Leaves the depth alone, but numbers already typed stay in gBitsChoices because OnEdit stored
// them.
LRESULT OnCancel(HWND dialog, WORD, WORD, LPARAM) {
    CloseHelp();
    EndDialog(dialog, IDCANCEL);
    return 0;
}

LRESULT OnHelp(HWND, WORD, WORD, LPARAM) {
    Help(kBitsHelpContext);
    return 0;
}

// The depth buttons share one handler and the two edits another; each tells its controls apart by
// id.
const CommandEntry kBitsCommands[] = {
    {IDC_NBIT_DEPTH1, OnDepthButton},
    {IDC_NBIT_DEPTH4, OnDepthButton},
    {IDC_NBIT_DEPTH8, OnDepthButton},
    {IDC_NBIT_DEPTH24, OnDepthButton},
    {IDC_NBIT_LOCK_HIGHEST, OnEdit},
    {IDC_NBIT_NEAREST_RGB, OnEdit},
    {IDC_HELP_BUTTON, OnHelp},
    {IDOK, OnOk},
    {IDCANCEL, OnCancel},
};
const CommandTable kBitsCommandTable = {ORV_TABLE_SIZE(kBitsCommands), kBitsCommands,
                                        kDefaultReturnZero};

LRESULT OnCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    return DispatchCommandTable(&kBitsCommandTable, dialog, wParam, lParam);
}

const MessageEntry kBitsMessages[] = {{WM_INITDIALOG, InitDialogMessage<OnInitDialog>},
                                      {WM_COMMAND, OnCommand}};
const MessageTable kBitsMessageTable = {ORV_TABLE_SIZE(kBitsMessages), kBitsMessages,
                                        kDefaultReturnZero};

INT_PTR CALLBACK BitsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kBitsMessageTable, dialog, message, wParam, lParam);
}

} // namespace

LRESULT OnBitsPerPixelCommand(HWND window, WORD, WORD, LPARAM) {
    BitsDialog state{};
    DialogBoxParamA(GetModuleHandleA(nullptr), "IDD_NBIT", window, BitsProc,
                    reinterpret_cast<LPARAM>(&state));
    return 0;
}
