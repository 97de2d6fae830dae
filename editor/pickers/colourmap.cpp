// Dialog LOCKDLG, the colour map: every colour-table entry as a cell, which
// entries the image uses and how often, editing an entry, and the five
// colour slots.
#include <cstdio>
#include <cstring>
#include <new>

#include "document/colours.h"
#include "document/document.h"
#include "document/undo.h"
#include "orv/imagesize.h"
#include "orv/lockedblock.h"
#include "orvlib.h"
#include "pickers/colourmap_core.h"
#include "pickers/pickers.h"
#include "resource.h"
#include "ui/dispatch.h"
#include "ui/help.h"
#include "ui/statusbar.h"
#include "ui/ui.h"
#include "view/imagewin.h"

// Both editing an entry and choosing a custom colour go through this pointer, so replacing it
// replaces the colour dialog for the two of them.
COLORREF (*gChooseColour)(HWND owner, COLORREF initial, COLORREF* custom) = CMUColor;

namespace {

constexpr DWORD kColourMapHelpContext = 310;
// Indexed by slot number, so the order must follow the slot constants.
const char kSlotLetters[kSlotCount] = {'P', 'B', 'G', 'T', 'R'};

// Kept for the run of the program.
struct ColourMapKept {
    // Stays within 0 to kSlotCount - 1, because it indexes the letters and dialogIndex without a
    // further check.
    int slot;
    // Handed to the colour dialog at each call, so the custom colours outlive one opening of the
    // map.
    COLORREF custom[16];
};
ColourMapKept gKept;

// One opening of the dialog, passed through DialogBoxParam's lParam.
struct MapDialog {
    int lock;
    int colourCount;
    bool palette; // an image of 8 bits or fewer
    // The cell chosen for each slot. These reach the real slots only in OnOk, so Cancel forgets
    // them.
    BYTE dialogIndex[kSlotCount];
    // Filled only for palette images; otherwise the counts stay at the zero they are created with.
    uint32_t usage[256];
    BYTE base[256][3]; // red, green, blue of each table entry
    // The whole info block as it was at opening, which both Undo and Cancel write back.
    orv::InfoBlock opening;
    // Set once an entry has been edited. It decides whether Undo acts, whether Cancel restores the
    // table and whether OK records a page.
    bool changed;
    int hover;      // the cell outlined under the mouse, -1 none
    int shown;      // the cell whose colour the texts show
    DWORD lastDown; // time and cell of the last left press, for double clicks
    int lastDownCell;
};

MapDialog* StateOf(HWND dialog) {
    return DialogState<MapDialog>(dialog);
}

// A local copy of the table lets painting and mouse handling read colours without locking the
// image, but it must be refilled after each change of the table.
void FillBaseTable(MapDialog* s) {
    orv::LockedInfo lock(gDocument.image.info);
    if (!lock.data) return;
    for (int i = 0; i < 256; ++i) {
        s->base[i][0] = lock.data->colors[i].rgbRed;
        s->base[i][1] = lock.data->colors[i].rgbGreen;
        s->base[i][2] = lock.data->colors[i].rgbBlue;
    }
}

// Counts every index of the image in one pass over its rows.
void CountUsage(MapDialog* s) {
    std::memset(s->usage, 0, sizeof s->usage);
    const ImageRecord& image = gDocument.image;
    // Rows are measured at 8 bits per pixel whatever the logical depth, as each pixel's index
    // takes a byte. The 64-bit type keeps stride * y from overflowing on large images.
    const int64_t stride = orv::RowBytes64(image.width, 8);
    ProgressBegin(image.height);
    for (int y = 0; y < image.height; ++y) {
        ProgressStep();
        scan::CountRowUsage(image.pixels + stride * y, image.width, s->usage);
    }
    ProgressEnd();
}

// The small font's height at 96 dots per inch.
constexpr int kMapFontPixels = 11;

COLORREF CellColour(const MapDialog* s, int cell) {
    return RGB(s->base[cell][0], s->base[cell][1], s->base[cell][2]);
}

// The grid and the texts are laid out in pixels at 96 dots per inch, like
// the dialog's template at its font; painting and the mouse go through the
// screen's resolution.
int ToScreen(int v) {
    return UiScale(v);
}

// The reverse of ToScreen: at 144 dots per inch a click at x = 150 is looked up at 150 * 96 / 144
// = 100.
int CellAt(int x, int y, int colourCount) {
    return scan::CellAtPoint(MulDiv(x, 96, UiDpi()), MulDiv(y, 96, UiDpi()), colourCount);
}

// The extra 4 units leave room past the grid's end for the outline around a cell at its edge.
RECT GridArea() {
    return {0, 0, ToScreen(scan::kGridEnd + 4), ToScreen(scan::kGridEnd + 4)};
}

// Covers the lines that DrawTexts writes from 367 down to 391, with room for the height of the
// last one.
RECT TextArea() {
    return {0, ToScreen(360), ToScreen(scan::kGridEnd + 120), ToScreen(410)};
}

void RedrawGrid(HWND dialog) {
    RECT r = GridArea();
    // The background is erased too, since the hover outline is drawn outside the cell's own corner
    // and would otherwise leave traces.
    InvalidateRect(dialog, &r, TRUE);
}

void RedrawTexts(HWND dialog) {
    RECT r = TextArea();
    // Texts are drawn with a transparent background, so without erasing the new digits would land
    // on top of the old ones.
    InvalidateRect(dialog, &r, TRUE);
}

// Later steps draw over earlier ones: cells first, then the slot's letter, then the hover outline,
// which may cover part of the neighbouring cells.
void DrawCells(HDC dc, const MapDialog* s) {
    const COLORREF usedPen = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF unusedPen = GetSysColor(COLOR_3DDKSHADOW);
    for (int i = 0; i < s->colourCount; ++i) {
        const scan::CellSquare q = scan::CellSquareOf(i);
        // PALETTEINDEX looks the colour up in the palette selected into dc, so OnPaint has to
        // select the display palette before calling this.
        HBRUSH brush = CreateSolidBrush(PALETTEINDEX(i));
        // A highlighted border marks an entry that some pixel uses; above 8 bits there are no
        // counts and all borders are dark.
        HPEN pen = CreatePen(PS_SOLID, 1, s->palette && s->usage[i] ? usedPen : unusedPen);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        Rectangle(dc, q.left, q.top, q.right, q.bottom);
        // The old objects go back first, because GDI must not delete a pen or brush that is still
        // selected.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    // Only the current slot's letter is shown, in its cell.
    const int cell = s->dialogIndex[gKept.slot];
    if (cell < s->colourCount) {
        const scan::CellSquare q = scan::CellSquareOf(cell);
        // Chosen from the cell's own colour so that the letter stands out against it.
        const bool dark = scan::LetterIsDark(s->base[cell][0], s->base[cell][1], s->base[cell][2]);
        SetTextColor(dc, GetSysColor(dark ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT));
        TextOutA(dc, q.left + 4, q.top + 1, &kSlotLetters[gKept.slot], 1);
    }
    if (s->hover >= 0) {
        const scan::CellSquare q = scan::CellSquareOf(s->hover);
        // Two one-pixel frames make a line two pixels thick: with q.left at 10 the first spans 9
        // to 29 and the second 10 to 28.
        RECT outer = {q.left - 1, q.top - 1, q.left + 19, q.top + 19};
        HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
        FrameRect(dc, &outer, frame);
        InflateRect(&outer, -1, -1);
        FrameRect(dc, &outer, frame);
        DeleteObject(frame);
    }
}

void DrawTexts(HDC dc, const MapDialog* s) {
    char text[96];
    SetTextColor(dc, GetSysColor(COLOR_3DDKSHADOW));
    // Falls back to cell 0 so that the table and the counts are never read outside their 256
    // entries.
    const int cell = s->shown >= 0 && s->shown < 256 ? s->shown : 0;
    const char* const names[3] = {"Red=%d", "Green=%d", "Blue=%d"};
    for (int c = 0; c < 3; ++c) {
        int n = std::snprintf(text, sizeof text, names[c], s->base[cell][c]);
        TextOutA(dc, 20, 367 + 12 * c, text, n);
    }
    if (s->palette) {
        int n = std::snprintf(text, sizeof text, "Index=%d", cell);
        TextOutA(dc, 100, 367, text, n);
        n = std::snprintf(text, sizeof text, "Pixels in image=%u", unsigned(s->usage[cell]));
        TextOutA(dc, 100, 379, text, n);
    } else {
        // Read from the slot and not from the table, since a custom colour need not be one of the
        // cells.
        const COLORREF current = SlotColour(gKept.slot);
        int n = std::snprintf(text, sizeof text, "Current color = Red=%d, Gree=%d, Blue=%d",
                              GetRValue(current), GetGValue(current), GetBValue(current));
        TextOutA(dc, 100, 374, text, n);
    }
}

LRESULT OnPaint(HWND dialog, UINT, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even when nothing is drawn: they validate the window, and
    // without them WM_PAINT would keep arriving.
    HDC dc = BeginPaint(dialog, &ps);
    const MapDialog* s = StateOf(dialog);
    // Without a display palette there is nothing to show the cells with.
    if (s && gDocument.displayPalette) {
        HPALETTE oldPalette = SelectPalette(dc, gDocument.displayPalette, FALSE);
        RealizePalette(dc);
        // Above 96 dots per inch the drawing is scaled as a whole, so its
        // font is the small font at its 96-dot size.
        const int dpi = UiDpi();
        HFONT font = gUi.smallFont, ownFont = nullptr;
        if (dpi != USER_DEFAULT_SCREEN_DPI) {
            // Maps 96 logical units to dpi pixels, so at 144 a cell edge at 20 lands on pixel 30.
            // CellAt undoes the same scaling for the mouse.
            SetMapMode(dc, MM_ANISOTROPIC);
            SetWindowExtEx(dc, USER_DEFAULT_SCREEN_DPI, USER_DEFAULT_SCREEN_DPI, nullptr);
            SetViewportExtEx(dc, dpi, dpi, nullptr);
            font = ownFont = CreateKovFont(FW_NORMAL, 0, kMapFontPixels, 1, "Small Fonts");
        }
        HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        DrawCells(dc, s);
        DrawTexts(dc, s);
        SetBkMode(dc, oldMode);
        // The created font must be out of the dc before it is deleted; the shared small font is
        // only borrowed and stays.
        if (oldFont) SelectObject(dc, oldFont);
        if (ownFont) DeleteObject(ownFont);
        SelectPalette(dc, oldPalette, FALSE);
    }
    EndPaint(dialog, &ps);
    return 0;
}

void EnableUndo(HWND dialog, bool enabled) {
    EnableWindow(GetDlgItem(dialog, IDC_MAP_UNDO), enabled);
}

LRESULT OnInitDialog(HWND dialog, LPARAM lParam) {
    auto* s = KeepDialogState<MapDialog>(dialog, lParam);
    CheckRadioButton(dialog, IDC_MAP_SLOT_PEN, IDC_MAP_SLOT_RESERVED,
                     IDC_MAP_SLOT_PEN + gKept.slot);
    // A locked map serves the one slot its caller has set, so the buttons show it but cannot
    // change it.
    if (s->lock == kColourMapLocked)
        for (int id = IDC_MAP_SLOT_PEN; id <= IDC_MAP_SLOT_RESERVED; ++id)
            EnableWindow(GetDlgItem(dialog, id), FALSE);
    {
        orv::LockedInfo lock(gDocument.image.info);
        // Taken before any entry can be edited; Undo and Cancel depend on it.
        if (lock.data) s->opening = *lock.data;
    }
    const int depth = gDocument.image.logicalDepth;
    s->palette = depth <= 8;
    s->colourCount = scan::ColourCountForDepth(depth);
    if (s->palette) {
        // Painting and the mouse handlers do nothing without a display palette, so one is made
        // here if needed.
        if (!gDocument.displayPalette) RebuildDisplayPalette(0);
        // These three choose another palette or a free colour, which only images above 8 bits can
        // take; palette images edit their entries instead.
        EnableWindow(GetDlgItem(dialog, IDC_MAP_IMAGE_COLORS), FALSE);
        EnableWindow(GetDlgItem(dialog, IDC_MAP_CUSTOM_COLOR), FALSE);
        EnableWindow(GetDlgItem(dialog, IDC_MAP_SPECTRUM), FALSE);
        CountUsage(s);
    }
    FillBaseTable(s);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        // A slot may still hold an index from an image with more colours, such as 200 when this
        // one has 16. The corrected index goes to the slot at once, not at OK.
        const BYTE index = scan::ClampSlotIndex(SlotIndex(slot), s->colourCount);
        if (index != SlotIndex(slot)) SetSlotIndex(slot, index);
        s->dialogIndex[slot] = index;
    }
    s->changed = false;
    EnableUndo(dialog, false);
    s->hover = -1;
    s->lastDownCell = -1;
    s->shown = s->dialogIndex[gKept.slot];
    return TRUE;
}

void SetHover(HWND dialog, MapDialog* s, int cell) {
    // Mouse moves within one cell come in great numbers, so the grid is redrawn only when the cell
    // changes.
    if (cell == s->hover) return;
    s->hover = cell;
    RedrawGrid(dialog);
}

LRESULT OnMouseMove(HWND dialog, int x, int y, UINT) {
    MapDialog* s = StateOf(dialog);
    if (!s || !gDocument.displayPalette) return 0;
    const int cell = CellAt(x, y, s->colourCount);
    if (cell == s->hover) return 0;
    if (cell < 0) {
        SetHover(dialog, s, -1);
        // The capture is held only while a cell is outlined; it is given back here so that clicks
        // reach the buttons and other windows.
        if (GetCapture() == dialog) ReleaseCapture();
        // Off the grid the texts go back to the current slot's cell.
        if (CellAt(x, y, 256) < 0) {
            s->shown = s->dialogIndex[gKept.slot];
            RedrawTexts(dialog);
        }
        return 0;
    }
    // With the capture the dialog still hears of the mouse after it has left the window, and so
    // can remove the outline.
    SetCapture(dialog);
    SetHover(dialog, s, cell);
    s->shown = cell;
    RedrawTexts(dialog);
    return 0;
}

// For a palette image the choice waits in dialogIndex until OK; above 8 bits the slot takes the
// cell's colour right away.
void ChooseCell(HWND dialog, MapDialog* s, int cell) {
    s->dialogIndex[gKept.slot] = BYTE(cell);
    if (!s->palette) SetSlotColour(gKept.slot, CellColour(s, cell));
    s->shown = cell;
    RedrawGrid(dialog);
    RedrawTexts(dialog);
}

void AfterTableChange(HWND dialog, MapDialog* s) {
    // The local copy is refreshed first, because the redrawn letter and texts take their colours
    // from it.
    FillBaseTable(s);
    RedrawGrid(dialog);
    RedrawTexts(dialog);
    RepaintImage();
}

// The system colour dialog for one entry of a palette image's table.
void EditEntry(HWND dialog, MapDialog* s, int cell) {
    if (!s->palette) return;
    const COLORREF opening = CellColour(s, cell);
    const COLORREF chosen = gChooseColour(dialog, opening, gKept.custom);
    // Cancel in the colour dialog gives the colour back unchanged: nothing
    // changed, so OK must record no page and leave the image unmodified.
    if (chosen == opening) return;
    {
        orv::LockedInfo lock(gDocument.image.info);
        if (!lock.data) return;
        // The table's entries are stored blue, green, red, the reverse of the order in base.
        lock.data->colors[cell] = {GetBValue(chosen), GetGValue(chosen), GetRValue(chosen), 0};
    }
    if (gDocument.displayPalette) {
        // PC_NOCOLLAPSE gives the entry its own place in the system palette instead of matching it
        // to an equal colour already there.
        PALETTEENTRY e = {GetRValue(chosen), GetGValue(chosen), GetBValue(chosen), PC_NOCOLLAPSE};
        SetPaletteEntries(gDocument.displayPalette, UINT(cell), 1, &e);
    } else {
        RebuildDisplayPalette(0);
    }
    s->changed = true;
    EnableUndo(dialog, true);
    AfterTableChange(dialog, s);
}

// A cell is chosen on release, while OnLButtonDown only watches for the second press that opens
// the editor.
LRESULT OnLButtonUp(HWND dialog, int x, int y, UINT) {
    MapDialog* s = StateOf(dialog);
    if (!s || !gDocument.displayPalette) return 0;
    const int cell = CellAt(x, y, s->colourCount);
    if (cell >= 0) ChooseCell(dialog, s, cell);
    return 0;
}

LRESULT OnLButtonDblClk(HWND dialog, int x, int y, UINT) {
    MapDialog* s = StateOf(dialog);
    if (!s || !gDocument.displayPalette) return 0;
    const int cell = CellAt(x, y, s->colourCount);
    // Forgetting the cell makes a third quick press start a new pair instead of opening the editor
    // again.
    s->lastDownCell = -1;
    if (cell >= 0) EditEntry(dialog, s, cell);
    return 0;
}

// The dialog class has no CS_DBLCLKS, so a second press on the same cell
// within the double-click time is the double click.
LRESULT OnLButtonDown(HWND dialog, int x, int y, UINT keys) {
    MapDialog* s = StateOf(dialog);
    if (!s || !gDocument.displayPalette) return 0;
    const int cell = CellAt(x, y, s->colourCount);
    const DWORD now = DWORD(GetMessageTime());
    // The times are unsigned, so the difference holds when the tick count wraps: from 0xFFFFFFF0
    // to 0x10 gives 32 milliseconds.
    if (cell >= 0 && cell == s->lastDownCell && now - s->lastDown <= GetDoubleClickTime())
        return OnLButtonDblClk(dialog, x, y, keys);
    s->lastDownCell = cell;
    s->lastDown = now;
    return 0;
}

LRESULT OnSlotButton(HWND dialog, WORD id, WORD, LPARAM) {
    MapDialog* s = StateOf(dialog);
    if (!s || s->lock == kColourMapLocked) return 0;
    // Relies on the slot buttons having consecutive ids in slot order.
    gKept.slot = id - IDC_MAP_SLOT_PEN;
    s->shown = s->dialogIndex[gKept.slot];
    RedrawGrid(dialog);
    RedrawTexts(dialog);
    return 0;
}

LRESULT OnPaletteChoice(HWND dialog, WORD id, WORD, LPARAM) {
    MapDialog* s = StateOf(dialog);
    if (!s || s->palette) return 0;
    RebuildDisplayPalette(id == IDC_MAP_SPECTRUM ? 100 : 0);
    // The cells take new colours from the palette just selected, but letters, texts and later
    // picks use the local copy, so it is read again.
    FillBaseTable(s);
    RedrawGrid(dialog);
    RedrawTexts(dialog);
    return 0;
}

LRESULT OnCustomColour(HWND dialog, WORD, WORD, LPARAM) {
    MapDialog* s = StateOf(dialog);
    if (!s || s->palette) return 0;
    // A cancelled colour dialog returns the initial colour, so the slot is then set to what it
    // already held.
    SetSlotColour(gKept.slot, gChooseColour(dialog, SlotColour(gKept.slot), gKept.custom));
    RedrawTexts(dialog);
    return 0;
}

// The inner block ends the lock before the palette is rebuilt from the restored table.
void RestoreOpeningTable(MapDialog* s) {
    {
        orv::LockedInfo lock(gDocument.image.info);
        if (lock.data) *lock.data = s->opening;
    }
    RebuildDisplayPalette(0);
    s->changed = false;
}

// Takes back all edits made since the map opened, not just the last one; the cells chosen for the
// slots are kept.
LRESULT OnUndo(HWND dialog, WORD, WORD, LPARAM) {
    MapDialog* s = StateOf(dialog);
    if (!s || !s->changed) return 0;
    RestoreOpeningTable(s);
    EnableUndo(dialog, false);
    AfterTableChange(dialog, s);
    return 0;
}

void Close(HWND dialog, INT_PTR result) {
    CloseHelp();
    EndDialog(dialog, result);
    RepaintImage();
}

LRESULT OnOk(HWND dialog, WORD, WORD, LPARAM) {
    MapDialog* s = StateOf(dialog);
    if (!s) return 0;
    for (int slot = 0; slot < kSlotCount; ++slot)
        SetSlotIndex(slot, s->dialogIndex[slot]);
    // Choosing slots alone changes nothing in the image, so a page is recorded only after an edit
    // of the table.
    if (s->changed) RecordPage();
    Close(dialog, IDOK);
    return 0;
}

// Edits go straight into the document's table, so they must be undone here; without any, there is
// nothing to restore.
LRESULT OnCancel(HWND dialog, WORD, WORD, LPARAM) {
    MapDialog* s = StateOf(dialog);
    if (s && s->changed) RestoreOpeningTable(s);
    Close(dialog, IDCANCEL);
    return 0;
}

LRESULT OnHelp(HWND, WORD, WORD, LPARAM) {
    Help(kColourMapHelpContext);
    return 0;
}

const CommandEntry kMapCommands[] = {
    {IDC_MAP_SLOT_PEN, OnSlotButton},
    {IDC_MAP_SLOT_PEN + 1, OnSlotButton},
    {IDC_MAP_SLOT_PEN + 2, OnSlotButton},
    {IDC_MAP_SLOT_PEN + 3, OnSlotButton},
    {IDC_MAP_SLOT_RESERVED, OnSlotButton},
    {IDC_MAP_IMAGE_COLORS, OnPaletteChoice},
    {IDC_MAP_SPECTRUM, OnPaletteChoice},
    {IDC_MAP_CUSTOM_COLOR, OnCustomColour},
    {IDC_MAP_UNDO, OnUndo},
    {IDC_HELP_BUTTON, OnHelp},
    {IDOK, OnOk},
    {IDCANCEL, OnCancel},
};
const CommandTable kMapCommandTable = {ORV_TABLE_SIZE(kMapCommands), kMapCommands,
                                       kDefaultReturnZero};

LRESULT OnCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    return DispatchCommandTable(&kMapCommandTable, dialog, wParam, lParam);
}

const MessageEntry kMapMessages[] = {
    {WM_INITDIALOG, InitDialogMessage<OnInitDialog>},
    {WM_COMMAND, OnCommand},
    {WM_PAINT, OnPaint},
    {WM_MOUSEMOVE, MouseMessage<OnMouseMove>},
    {WM_LBUTTONUP, MouseMessage<OnLButtonUp>},
    {WM_LBUTTONDOWN, MouseMessage<OnLButtonDown>},
    {WM_LBUTTONDBLCLK, MouseMessage<OnLButtonDblClk>},
};
const MessageTable kMapMessageTable = {ORV_TABLE_SIZE(kMapMessages), kMapMessages,
                                       kDefaultReturnZero};

INT_PTR CALLBACK ColourMapProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kMapMessageTable, dialog, message, wParam, lParam);
}

} // namespace

// A number outside the slots is ignored and the earlier slot stays, which keeps the later array
// lookups in range.
void SetColourMapSlot(int slot) {
    if (slot >= 0 && slot < kSlotCount) gKept.slot = slot;
}

uint32_t ColourMapUsage(HWND dialog, int index) {
    const MapDialog* s = StateOf(dialog);
    return s && index >= 0 && index < 256 ? s->usage[index] : 0;
}

int ColourMapSlot() {
    return gKept.slot;
}

// Returns IDOK or IDCANCEL from the dialog, or 0 when there is no image or no memory for the
// state.
INT_PTR OpenColourMap(HWND owner, int lock) {
    if (!HasImage()) return 0;
    // The state is large (the opening copy and the counts): off the stack.
    auto* state = new (std::nothrow) MapDialog{};
    if (!state) return 0;
    state->lock = lock;
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), "LOCKDLG", owner, ColourMapProc,
                                     reinterpret_cast<LPARAM>(state));
    // The dialog is modal, so nothing uses the state any more once the call has returned.
    delete state;
    ShowPenStatus();
    return result;
}

void OpenColourMapFromStyleBar(HWND owner) {
    // Opened from here the map starts on the pen or the brush; a later slot left over from another
    // use falls back to the pen.
    if (gKept.slot > kSlotBrush) gKept.slot = kSlotPen;
    OpenColourMap(owner, 0);
}

// The reserved slot carries the answer, so the other slots' choice is not disturbed; index is
// written only when the result is 1.
int PickPaletteIndex(HWND owner, int* index) {
    SetColourMapSlot(kSlotReserved);
    if (OpenColourMap(owner, kColourMapLocked) != IDOK) return 0;
    *index = SlotIndex(kSlotReserved);
    return 1;
}

void PickAttachColour(HWND owner) {
    SetColourMapSlot(kSlotBackground);
    // The result is not needed: on OK the map itself has already stored the choice in the
    // background slot.
    OpenColourMap(owner, kColourMapLocked);
}
