// Dialog FONTDATA and the text rendering: the text is drawn by the system's
// font renderer into a section of the selection's format, whose pixels
// become a floating selection that the user moves and drops like any other.
#include "paint/text.h"

#include <cstring>
#include <vector>

#include "document/colours.h"
#include "document/document.h"
#include "document/settings.h"
#include "msgids.h"
#include "orv/dibtypes.h"
#include "orv/imagesize.h"
#include "orv/lockedblock.h"
#include "orvlib.h"
#include "paint/text_ids.h"
#include "pickers/animation.h"
#include "pickers/pickers.h"
#include "resource.h"
#include "ui/busy.h"
#include "ui/dispatch.h"
#include "ui/help.h"
#include "ui/ui.h"
#include "view/imagewin.h"
#include "view/selection.h"

namespace {

constexpr int kHelpContext = 322;
// Left, right and word-broken lines, external leading, no '&' prefixes: the
// same flags measure the text and draw it, so the bitmap is exactly its size.
constexpr UINT kTextFormat = DT_WORDBREAK | DT_EXTERNALLEADING | DT_NOPREFIX;
// Measuring only breaks lines at their line feeds: no text of the tool comes
// near this width in pixels, and a wider bitmap is refused anyway.
constexpr int kMeasureWidth = 1 << 24;
// The sample string and where it stands in the sample area.
const char kSample[] = "AaBbYyZz";
constexpr int kSampleX = 4, kSampleY = 8;

const FontSettings kStartSettings = {"", 0, kStyleRegular, 4, false, false, false, false};

const char* const kStyles[] = {"Regular", "Italic", "Bold", "Bold Italic"};

LOGFONTA gLastFont;
bool gHaveLastFont = false;

// --- GDI objects that give themselves back on every path ---

struct OwnedFont {
    HFONT handle = nullptr;
    OwnedFont() = default;
    OwnedFont(const OwnedFont&) = delete;
    OwnedFont& operator=(const OwnedFont&) = delete;
    ~OwnedFont() { Reset(nullptr); }
    void Reset(HFONT font) {
        if (handle) DeleteObject(handle);
        handle = font;
    }
};

struct OwnedBitmap {
    HBITMAP handle;
    explicit OwnedBitmap(HBITMAP h) : handle(h) {}
    OwnedBitmap(const OwnedBitmap&) = delete;
    OwnedBitmap& operator=(const OwnedBitmap&) = delete;
    ~OwnedBitmap() {
        if (handle) DeleteObject(handle);
    }
};

struct WindowDc {
    HWND window;
    HDC dc;
    explicit WindowDc(HWND w) : window(w), dc(GetDC(w)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (dc) ReleaseDC(window, dc);
    }
};

struct MemoryDc {
    HDC dc;
    explicit MemoryDc(HDC compatible) : dc(CreateCompatibleDC(compatible)) {}
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    ~MemoryDc() {
        if (dc) DeleteDC(dc);
    }
};

// An object selected into a DC for one scope; the old one comes back.
struct Selected {
    HDC dc;
    HGDIOBJ old;
    Selected(HDC d, HGDIOBJ object) : dc(d), old(d && object ? SelectObject(d, object) : nullptr) {}
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;
    ~Selected() {
        if (old) SelectObject(dc, old);
    }
};

// --- the font ---

struct FaceTable {
    LOGFONTA faces[kFaceTableSize];
    int count;
};

int CALLBACK CollectFace(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM parameter) {
    auto* table = reinterpret_cast<FaceTable*>(parameter);
    if (table->count >= kFaceTableSize) return 0;
    table->faces[table->count++] = *font;
    return table->count < kFaceTableSize;
}

// The text font's record: the chosen face with the size as cell height,
// the style's weight and slant and the flags. Letters are drawn without
// smoothing, so that no blended pixel lies between a letter and the
// transparent colour around it.
LOGFONTA TextFontRecord(const LOGFONTA* face, const FontSettings& s) {
    LOGFONTA f{};
    if (face) {
        f = *face;
    } else {
        f.lfCharSet = DEFAULT_CHARSET;
    }
    f.lfHeight = 2 * FontSizeAt(s.sizePosition);
    f.lfWidth = 0;
    f.lfWeight = s.stylePosition >= kStyleBold ? FW_BOLD : FW_NORMAL;
    f.lfItalic = BYTE(s.stylePosition == kStyleItalic || s.stylePosition == kStyleBoldItalic);
    f.lfUnderline = BYTE(s.underline);
    f.lfStrikeOut = BYTE(s.strikeout);
    f.lfQuality = NONANTIALIASED_QUALITY;
    return f;
}

bool Italic(const FontSettings& s) {
    return s.stylePosition == kStyleItalic || s.stylePosition == kStyleBoldItalic;
}

// --- rendering ---

struct TextBox {
    int width, height;
};

// The text's size as DrawText lays it out with the drawing's own flags;
// slanted letters lean out past their advance, so italic text gets a third
// of a line's height more room on the right.
TextBox MeasureText(HDC dc, const char* text, bool italic) {
    RECT r = {0, 0, kMeasureWidth, 0};
    DrawTextA(dc, text, -1, &r, kTextFormat | DT_CALCRECT);
    TextBox box = {r.right - r.left, r.bottom - r.top};
    if (italic) {
        TEXTMETRICA tm{};
        if (GetTextMetricsA(dc, &tm)) box.width += tm.tmHeight / 3;
    }
    if (box.width < 1) box.width = 1;
    return box;
}

// The selection's header for the section. For palette images the letters
// are drawn on a two-colour table, white on black, and land as the brush
// index on the transparent index: a table with repeated colours could
// otherwise give the letters another index with the brush's colour, or the
// transparent index itself.
struct SectionInfo {
    BITMAPINFOHEADER h;
    RGBQUAD colours[256];
};

bool SectionHeader(SectionInfo* out, BYTE brushIndex) {
    orv::LockedInfo block(gSelection.image.info);
    if (!block.data) return false;
    std::memcpy(&out->h, &block.data->h, sizeof out->h);
    std::memcpy(out->colours, block.data->colors, sizeof out->colours);
    if (out->h.biBitCount == 8) {
        std::memset(out->colours, 0, sizeof out->colours);
        out->colours[brushIndex] = {255, 255, 255, 0};
        out->h.biClrUsed = 256;
    }
    return true;
}

// The text colour and the background byte, with the transparent option on
// and the transparent colour or index chosen against the brush.
struct TextColours {
    COLORREF text;
    BYTE background;
};

TextColours ChooseColours() {
    SetSelectionOptions(gSettings.backgroundOption, 1);
    if (gDocument.image.logicalDepth == 24) {
        const COLORREF brush = SlotColour(kSlotBrush);
        const bool black = (brush & 0xFFFFFF) == 0;
        SetSlotColour(kSlotTransparent, black ? RGB(255, 255, 255) : RGB(0, 0, 0));
        return {brush & 0xFFFFFF, BYTE(black ? 255 : 0)};
    }
    const BYTE brush = SlotIndex(kSlotBrush);
    const BYTE transparent = brush == 0 ? 1 : 0;
    SetSlotIndex(kSlotTransparent, transparent);
    return {RGB(255, 255, 255), transparent};
}

// Draws the text into a section of the selection's format and copies its
// pixels into the selection's working buffer. False (nothing copied) when
// the section cannot be made.
bool DrawIntoSelection(HDC dc, const char* text, const TextBox& box, const TextColours& colours) {
    SectionInfo info;
    if (!SectionHeader(&info, SlotIndex(kSlotBrush))) return false;
    void* bits = nullptr;
    OwnedBitmap section(CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                         &bits, nullptr, 0));
    if (!section.handle || !bits) return false;
    const size_t bytes = info.h.biSizeImage;
    std::memset(bits, colours.background, bytes);
    {
        Selected picture(dc, section.handle);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, colours.text);
        RECT r = {0, 0, box.width, box.height};
        DrawTextA(dc, text, -1, &r, kTextFormat);
    }
    // The renderer may still hold drawing calls back; the bits are read
    // only once they have all reached the section.
    GdiFlush();
    std::memcpy(gSelection.image.pixels, bits, bytes);
    return true;
}

void CannotMakeImage() {
    KovMessages(gUi.mainWindow, MSG_CANNOT_CREATE_IMAGE, nullptr, MB_ICONHAND | MB_OK);
}

// --- the dialog ---

struct FontDialogState {
    FaceTable faces;
    OwnedFont font; // the text font, rebuilt with every change
    bool rendered;  // OK: the text is to be rendered
};

FontDialogState* StateOf(HWND dialog) {
    return DialogState<FontDialogState>(dialog);
}

LRESULT ItemData(HWND dialog, int id) {
    const LRESULT at = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    return at == CB_ERR ? CB_ERR : SendDlgItemMessageA(dialog, id, CB_GETITEMDATA, WPARAM(at), 0);
}

const LOGFONTA* ChosenFace(HWND dialog, const FontDialogState& s) {
    const LRESULT k = ItemData(dialog, IDC_TEXT_FACE);
    return k >= 0 && k < s.faces.count ? &s.faces.faces[k] : nullptr;
}

// The text font is built anew from the settings; the sample is drawn again
// with it.
void RebuildFont(HWND dialog, FontDialogState* s) {
    const LOGFONTA record = TextFontRecord(ChosenFace(dialog, *s), gFontSettings);
    s->font.Reset(CreateFontIndirectA(&record));
    gLastFont = record;
    gHaveLastFont = s->font.handle != nullptr;
    InvalidateRect(GetDlgItem(dialog, IDC_TEXT_SAMPLE), nullptr, TRUE);
}

void Check(HWND dialog, int id, bool on) {
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

bool Checked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

LRESULT AddItem(HWND list, const char* text, LPARAM data) {
    const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, LPARAM(text));
    if (at >= 0) SendMessageA(list, CB_SETITEMDATA, WPARAM(at), data);
    return at;
}

void Select(HWND dialog, int id, int* position) {
    HWND list = GetDlgItem(dialog, id);
    const LRESULT count = SendMessageA(list, CB_GETCOUNT, 0, 0);
    if (*position < 0 || *position >= count) *position = 0;
    SendMessageA(list, CB_SETCURSEL, WPARAM(*position), 0);
}

void FillLists(HWND dialog, FontDialogState* s) {
    HWND styles = GetDlgItem(dialog, IDC_TEXT_STYLE);
    for (int k = 0; k < 4; ++k)
        AddItem(styles, kStyles[k], k);
    HWND sizes = GetDlgItem(dialog, IDC_TEXT_SIZE);
    for (int k = 0; k < kFontSizeCount; ++k) {
        char text[8];
        wsprintfA(text, "%d", FontSizeAt(k));
        AddItem(sizes, text, FontSizeAt(k));
    }
    s->faces.count = 0;
    {
        WindowDc screen(gUi.mainWindow);
        if (screen.dc) EnumFontFamiliesA(screen.dc, nullptr, CollectFace, LPARAM(&s->faces));
    }
    HWND faces = GetDlgItem(dialog, IDC_TEXT_FACE);
    for (int k = 0; k < s->faces.count; ++k)
        AddItem(faces, s->faces.faces[k].lfFaceName, k);
}

LRESULT OnInitDialog(HWND dialog, LPARAM parameter) {
    FontDialogState* s = KeepDialogState<FontDialogState>(dialog, parameter);
    FontSettings& f = gFontSettings;
    Check(dialog, IDC_TEXT_UNDERLINE, f.underline);
    Check(dialog, IDC_TEXT_STRIKEOUT, f.strikeout);
    Check(dialog, IDC_TEXT_SWEEP, f.sweep);
    Check(dialog, IDC_TEXT_BORDER, f.border);
    FillLists(dialog, s);
    SendDlgItemMessageA(dialog, IDC_TEXT_EDIT, EM_SETLIMITTEXT, kTextMaxChars, 0);
    SetDlgItemTextA(dialog, IDC_TEXT_EDIT, f.text);
    Select(dialog, IDC_TEXT_SIZE, &f.sizePosition);
    Select(dialog, IDC_TEXT_STYLE, &f.stylePosition);
    Select(dialog, IDC_TEXT_FACE, &f.facePosition);
    EnableWindow(GetDlgItem(dialog, IDC_TEXT_SWEEP_OPTIONS), f.sweep);
    RebuildFont(dialog, s);
    return TRUE;
}

// A list's choice is kept at once and shows in the sample.
LRESULT OnList(HWND dialog, WORD id, WORD code, LPARAM) {
    if (code != CBN_SELENDOK && code != CBN_SELCHANGE) return 0;
    const LRESULT at = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    if (at == CB_ERR) return 0;
    FontSettings& f = gFontSettings;
    int* position = id == IDC_TEXT_FACE    ? &f.facePosition
                    : id == IDC_TEXT_STYLE ? &f.stylePosition
                                           : &f.sizePosition;
    *position = int(at);
    RebuildFont(dialog, StateOf(dialog));
    return 0;
}

LRESULT OnLineBox(HWND dialog, WORD, WORD, LPARAM) {
    gFontSettings.underline = Checked(dialog, IDC_TEXT_UNDERLINE);
    gFontSettings.strikeout = Checked(dialog, IDC_TEXT_STRIKEOUT);
    RebuildFont(dialog, StateOf(dialog));
    return 0;
}

LRESULT OnSweepBox(HWND dialog, WORD, WORD, LPARAM) {
    gFontSettings.sweep = Checked(dialog, IDC_TEXT_SWEEP);
    EnableWindow(GetDlgItem(dialog, IDC_TEXT_SWEEP_OPTIONS), gFontSettings.sweep);
    return 0;
}

LRESULT OnBorderBox(HWND dialog, WORD, WORD, LPARAM) {
    gFontSettings.border = Checked(dialog, IDC_TEXT_BORDER);
    return 0;
}

LRESULT OnSweepOptions(HWND dialog, WORD, WORD, LPARAM) {
    OpenAnimationDialog(dialog, kAnimationTextMode);
    return 0;
}

// The border is drawn in the pen and the letters in the brush: the map
// opens on the slot the effects use.
LRESULT OnColourMap(HWND dialog, WORD, WORD, LPARAM) {
    SetColourMapSlot(gFontSettings.border ? kSlotPen : kSlotBrush);
    OpenColourMap(dialog, 0);
    return 0;
}

LRESULT OnOk(HWND dialog, WORD, WORD, LPARAM) {
    GetDlgItemTextA(dialog, IDC_TEXT_EDIT, gFontSettings.text, sizeof gFontSettings.text);
    CloseHelp();
    StateOf(dialog)->rendered = true;
    EndDialog(dialog, 1);
    return 0;
}

LRESULT OnCancel(HWND dialog, WORD, WORD, LPARAM) {
    CloseHelp();
    EndDialog(dialog, 0);
    return 0;
}

LRESULT OnHelpButton(HWND, WORD, WORD, LPARAM) {
    Help(kHelpContext);
    return 0;
}

// The sample: the button-face ground, then "AaBbYyZz" in the text font, its
// cell centred on the area's upper line.
LRESULT OnDrawItem(HWND dialog, const DRAWITEMSTRUCT& item) {
    if (item.CtlID != IDC_TEXT_SAMPLE) return FALSE;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    const FontDialogState* s = StateOf(dialog);
    if (!s || !s->font.handle) return TRUE;
    const int half = FontSizeAt(gFontSettings.sizePosition) / 2;
    Selected font(item.hDC, s->font.handle);
    const int oldMode = SetBkMode(item.hDC, TRANSPARENT);
    const COLORREF oldColour = SetTextColor(item.hDC, GetSysColor(COLOR_3DDKSHADOW));
    TextOutA(item.hDC, kSampleX, kSampleY - half, kSample, int(sizeof kSample - 1));
    SetTextColor(item.hDC, oldColour);
    SetBkMode(item.hDC, oldMode);
    return TRUE;
}

const CommandEntry kCommands[] = {
    {IDC_TEXT_FACE, OnList},
    {IDC_TEXT_STYLE, OnList},
    {IDC_TEXT_SIZE, OnList},
    {IDC_TEXT_UNDERLINE, OnLineBox},
    {IDC_TEXT_STRIKEOUT, OnLineBox},
    {IDC_TEXT_SWEEP, OnSweepBox},
    {IDC_TEXT_BORDER, OnBorderBox},
    {IDC_TEXT_SWEEP_OPTIONS, OnSweepOptions},
    {IDC_TEXT_COLOUR_MAP, OnColourMap},
    {IDOK, OnOk},
    {IDCANCEL, OnCancel},
    {IDC_HELP_BUTTON, OnHelpButton},
};
const CommandTable kCommandTable = {ORV_TABLE_SIZE(kCommands), kCommands, kDefaultReturnZero};

LRESULT OnCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    return DispatchCommandTable(&kCommandTable, dialog, wParam, lParam);
}

const MessageEntry kMessages[] = {{WM_INITDIALOG, InitDialogMessage<OnInitDialog>},
                                  {WM_COMMAND, OnCommand},
                                  {WM_DRAWITEM, DrawItemMessage<OnDrawItem>}};
const MessageTable kMessageTable = {ORV_TABLE_SIZE(kMessages), kMessages, kDefaultReturnZero};

INT_PTR CALLBACK FontDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kMessageTable, dialog, message, wParam, lParam);
}

} // namespace

FontSettings gFontSettings = kStartSettings;

void ResetFontSettings() {
    gFontSettings = kStartSettings;
    gHaveLastFont = false;
}

int FontSizeAt(int position) {
    if (position < 0 || position >= kFontSizeCount) return 8;
    return position < 5 ? 8 + position : 14 + 2 * (position - 5);
}

bool LastTextFont(LOGFONTA* out) {
    if (gHaveLastFont && out) *out = gLastFont;
    return gHaveLastFont;
}

int RenderText(HFONT font, bool italic, const char* text) {
    if (!text || !text[0] || !font || !HasImage()) return 0;
    BusyCursor busy(gUi.mainWindow);
    WindowDc screen(gUi.mainWindow);
    MemoryDc dc(screen.dc);
    if (!dc.dc) {
        CannotMakeImage();
        return 0;
    }
    SetMapMode(dc.dc, MM_TEXT);
    Selected chosen(dc.dc, font);
    const TextBox box = MeasureText(dc.dc, text, italic);
    uint64_t bytes = 0;
    const int bits = gDocument.image.logicalDepth == 24 ? 24 : 8;
    // A text whose bitmap would pass the size every image is held to is
    // refused before anything is made.
    if (!orv::ImageBytes(box.width, box.height, bits, &bytes)) {
        CannotMakeImage();
        return 0;
    }
    // A selection that floats is put down where it lies, as a new band
    // does: the lift would otherwise take it out of the image.
    if (FloatingSelection()) PlaceSelection(Placement::kPlace);
    const int x = gView.g.sourceX > 0 ? gView.g.sourceX : 0;
    const int y = gView.g.sourceY > 0 ? gView.g.sourceY : 0;
    if (!LiftSelection(gUi.imageWindow, gDocument.image.info, gDocument.image.pixels, x, y,
                       x + box.width, y + box.height, 5)) {
        CannotMakeImage();
        return 0;
    }
    const TextColours colours = ChooseColours();
    if (!DrawIntoSelection(dc.dc, text, box, colours)) {
        // Buffers that never float would only wait to be dropped into the
        // image at the next lift: they go now.
        DiscardSelection();
        CannotMakeImage();
        return 0;
    }
    if (gFontSettings.sweep) RunAnimationEngine(gSelection.image, kEffectSweep);
    if (gFontSettings.border) RunAnimationEngine(gSelection.image, kEffectOutline);
    StartFloating(11);
    PlaceSelection(Placement::kPlace);
    return 1;
}

int OpenTextToolDialog(HWND owner) {
    FontDialogState state{};
    const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), "FONTDATA", owner,
                                           FontDialogProc, LPARAM(&state));
    if (result != 1 || !state.rendered) return 0;
    RenderText(state.font.handle, Italic(gFontSettings), gFontSettings.text);
    return 1;
}
