// The text tool on the real main window: the toolbar's Fonts button opens
// dialog FONTDATA, driven by messages as a user would, and OK makes the
// typed text a floating selection. Its size is checked against the text's
// extent measured here with a font of our own making, its pixels against
// the brush and transparent colours, and the image after the text is
// dropped against the image before it.
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_script.h"
#include "document/colours.h"
#include "document/settings.h"
#include "document/undo.h"
#include "imagewin_test_util.h"
#include "msgbox_hook.h"
#include "paint/text.h"
#include "paint/text_ids.h"
#include "pickers/animation.h"
#include "pickers/pickers.h"
#include "resource.h"
#include "shell/bars.h"
#include "ui/help.h"
#include "view/selection.h"

namespace {

using iwtest::MakeMainWindow;
using iwtest::Pixel;

// A face every Wine prefix has; the first face of the list serves without it.
const char kFace[] = "Tahoma";
constexpr UINT kFormat = DT_WORDBREAK | DT_EXTERNALLEADING | DT_NOPREFIX;

struct Choice {
    const char* text;
    int sizePosition = 4;
    int stylePosition = 0;
};

void Choose(HWND dialog, int id, int position) {
    HWND list = GetDlgItem(dialog, id);
    SendMessageA(list, CB_SETCURSEL, WPARAM(position), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), LPARAM(list));
}

// Opens the dialog from the toolbar and runs script in it.
void RunFonts(std::function<void(HWND)> script) {
    orvtest::RunDialogScript(
        "FONTDATA", IDC_TEXT_EDIT,
        [] {
            SendMessageA(gBars.styleBar, WM_COMMAND, kToolText, 0);
            return INT_PTR(0);
        },
        std::move(script));
}

// Types the text with the face, size and style chosen and presses OK; the
// face name chosen comes back.
std::string MakeText(const Choice& c) {
    std::string face;
    RunFonts([&](HWND dialog) {
        HWND faces = GetDlgItem(dialog, IDC_TEXT_FACE);
        LRESULT at = SendMessageA(faces, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(kFace));
        if (at == CB_ERR) at = 0;
        Choose(dialog, IDC_TEXT_FACE, int(at));
        Choose(dialog, IDC_TEXT_SIZE, c.sizePosition);
        Choose(dialog, IDC_TEXT_STYLE, c.stylePosition);
        char name[LF_FACESIZE] = "";
        SendMessageA(faces, CB_GETLBTEXT, WPARAM(at), LPARAM(name));
        face = name;
        orvtest::TypeInto(dialog, IDC_TEXT_EDIT, c.text);
        orvtest::PressButton(dialog, IDOK);
    });
    return face;
}

// The font as the tool should build it, made here from its description.
HFONT OwnFont(const std::string& face, int height) {
    LOGFONTA f{};
    f.lfHeight = height;
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = DEFAULT_CHARSET;
    f.lfQuality = NONANTIALIASED_QUALITY;
    lstrcpynA(f.lfFaceName, face.c_str(), LF_FACESIZE);
    return CreateFontIndirectA(&f);
}

struct Measured {
    SIZE box;       // DrawText's own layout of the whole text
    SIZE longest;   // the extent of the given line
    int lineHeight; // cell height plus external leading
    int cellHeight;
};

Measured Measure(const std::string& face, int height, const char* text, const char* line) {
    Measured m{};
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HFONT font = OwnFont(face, height);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r = {0, 0, 1 << 20, 0};
    DrawTextA(dc, text, -1, &r, kFormat | DT_CALCRECT);
    m.box = {r.right - r.left, r.bottom - r.top};
    GetTextExtentPoint32A(dc, line, lstrlenA(line), &m.longest);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    m.lineHeight = tm.tmHeight + tm.tmExternalLeading;
    m.cellHeight = tm.tmHeight;
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return m;
}

int BytesPerPixel(const ImageRecord& r) {
    return r.logicalDepth == 24 ? 3 : 1;
}

const BYTE* SelectionPixel(int x, int y) {
    const ImageRecord& r = gSelection.image;
    const uint32_t row = RowBytes(r.width, r.logicalDepth == 24 ? 24 : 8);
    return r.pixels + size_t(r.height - 1 - y) * row + size_t(x) * size_t(BytesPerPixel(r));
}

bool Same(const BYTE* p, const BYTE* q, int bytes) {
    return std::memcmp(p, q, size_t(bytes)) == 0;
}

// Counts the selection's pixels of the two colours; every other pixel is
// counted as a stray.
struct Census {
    int text, ground, stray;
};

Census Count(const BYTE* text, const BYTE* ground) {
    const ImageRecord& r = gSelection.image;
    const int bytes = BytesPerPixel(r);
    Census c{};
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const BYTE* p = SelectionPixel(x, y);
            if (Same(p, text, bytes))
                ++c.text;
            else if (Same(p, ground, bytes))
                ++c.ground;
            else
                ++c.stray;
        }
    return c;
}

std::vector<BYTE> Snapshot() {
    const ImageRecord& d = gDocument.image;
    return std::vector<BYTE>(d.pixels, d.pixels + ImagePixelBytes(d));
}

HWND Start(const char* name, int width, int height, int depth) {
    HWND main = MakeMainWindow(name);
    if (!main) return nullptr;
    ResetFontSettings();
    if (!iwtest::NewPatternImage(width, height, depth)) return nullptr;
    return main;
}

void Close(HWND main) {
    iwtest::CloseMainWindow(main);
    ResetColourSlots();
    ResetAnimationSettings();
    ResetFontSettings();
}

} // namespace

// The selection is exactly as large as DrawText lays the text out, and holds
// only the brush colour (or index) and the transparent one.
TEST(TextTool, TheSelectionIsTheTextInTheBrushOnTheTransparentColour) {
    struct Row {
        int depth;
        BYTE brushIndex;
        COLORREF brush;
        BYTE text[3];
        BYTE ground[3];
        BYTE transparentIndex;
        COLORREF transparent;
    } rows[] = {
        {8, 7, 0, {7}, {0}, 0, 0},
        {8, 0, 0, {0}, {1}, 1, 0},
        {24, 0, RGB(200, 30, 60), {60, 30, 200}, {0, 0, 0}, 0, RGB(0, 0, 0)},
        {24, 0, RGB(0, 0, 0), {0, 0, 0}, {255, 255, 255}, 0, RGB(255, 255, 255)},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE("row " + std::to_string(i));
        HWND main = Start("text_colours", 400, 200, r.depth);
        ASSERT_TRUE(main);
        SetSlotIndex(kSlotBrush, r.brushIndex);
        SetSlotColour(kSlotBrush, r.brush);
        // Whatever was transparent before, the text picks its own.
        SetSlotIndex(kSlotTransparent, 5);
        SetSlotColour(kSlotTransparent, RGB(1, 2, 3));
        SendMessageA(gBars.styleBar, WM_COMMAND, kToolPen, 0);
        const char kText[] = "Orvane 42";
        const std::string face = MakeText({kText});
        EXPECT_EQ(gView.tool, kToolSelect);
        ASSERT_TRUE(FloatingSelection());
        const Measured m = Measure(face, 24, kText, kText);
        EXPECT_EQ(gSelection.image.width, m.box.cx);
        EXPECT_EQ(gSelection.image.height, m.box.cy);
        EXPECT_EQ(gSelection.placedX, 0);
        EXPECT_EQ(gSelection.placedY, 0);
        const Census c = Count(r.text, r.ground);
        EXPECT_GT(c.text, 0);
        EXPECT_GT(c.ground, c.text);
        EXPECT_EQ(c.stray, 0);
        EXPECT_EQ(gSettings.transparentOption, 1);
        if (r.depth == 24)
            EXPECT_EQ(SlotColour(kSlotTransparent), r.transparent);
        else
            EXPECT_EQ(SlotIndex(kSlotTransparent), r.transparentIndex);
        Close(main);
    }
}

// Size position 4 is size 12, a cell 24 pixels high; two lines, the second
// three times as long, make a selection as wide as the second line and two
// lines high.
TEST(TextTool, TwoLinesAreAsWideAsTheLongerAndTwoLinesHigh) {
    HWND main = Start("text_lines", 500, 200, 24);
    ASSERT_TRUE(main);
    SetSlotColour(kSlotBrush, RGB(0, 0, 255));
    const std::string face = MakeText({"Wmx\r\nWmxWmxWmx"});
    LOGFONTA font{};
    ASSERT_TRUE(LastTextFont(&font));
    EXPECT_EQ(font.lfHeight, 24);
    EXPECT_EQ(font.lfWeight, FW_NORMAL);
    EXPECT_FALSE(font.lfItalic);
    EXPECT_EQ(font.lfQuality, NONANTIALIASED_QUALITY);
    ASSERT_TRUE(FloatingSelection());
    const Measured m = Measure(face, 24, "Wmx\r\nWmxWmxWmx", "WmxWmxWmx");
    EXPECT_EQ(m.cellHeight, 24);
    EXPECT_EQ(gSelection.image.width, m.longest.cx);
    EXPECT_EQ(gSelection.image.height, 2 * m.lineHeight);
    Close(main);
}

// A text too wide for the picture keeps its size; placing draws the part
// that lies on the picture.
TEST(TextTool, TextWiderThanThePictureKeepsItsSize) {
    HWND main = Start("text_wide", 30, 20, 24);
    ASSERT_TRUE(main);
    SetSlotColour(kSlotBrush, RGB(0, 0, 255));
    const char kText[] = "A text far wider than the picture";
    const std::string face = MakeText({kText});
    ASSERT_TRUE(FloatingSelection());
    const Measured m = Measure(face, 24, kText, kText);
    EXPECT_EQ(gSelection.image.width, m.box.cx);
    EXPECT_EQ(gSelection.image.height, m.box.cy);
    Close(main);
}

// Placed and dropped, the text changes the image only inside its rectangle,
// and there only where its letters are.
TEST(TextTool, DroppedTextChangesOnlyItsLetters) {
    for (int depth : {8, 24}) {
        SCOPED_TRACE(depth);
        HWND main = Start("text_drop", 300, 120, depth);
        ASSERT_TRUE(main);
        SetSlotIndex(kSlotBrush, 3);
        SetSlotColour(kSlotBrush, RGB(10, 200, 30));
        const std::vector<BYTE> before = Snapshot();
        const int pagesBefore = gUndo.newest;
        MakeText({"Hello\r\nworld"});
        ASSERT_TRUE(FloatingSelection());
        // Copy the letters before the drop frees them.
        const int w = gSelection.image.width, h = gSelection.image.height;
        const int bytes = depth == 24 ? 3 : 1;
        const BYTE brush[3] = {depth == 24 ? BYTE(30) : BYTE(3), 200, 10};
        std::vector<bool> letter(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                letter[size_t(y) * w + x] = Same(SelectionPixel(x, y), brush, bytes);
        SendMessageA(main, WM_COMMAND, IDM_SELECTION_COPY, 0);
        EXPECT_FALSE(FloatingSelection());
        EXPECT_EQ(gUndo.newest, pagesBefore + 1);
        const ImageRecord& d = gDocument.image;
        const uint32_t row = RowBytes(d.width, depth == 24 ? 24 : 8);
        int letters = 0;
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) {
                const BYTE* now = Pixel(x, y);
                const BYTE* old =
                    before.data() + size_t(d.height - 1 - y) * row + size_t(x) * bytes;
                const bool inside = x < w && y < h;
                if (inside && letter[size_t(y) * w + x]) {
                    ++letters;
                    EXPECT_TRUE(Same(now, brush, bytes)) << x << "," << y;
                } else {
                    ASSERT_TRUE(Same(now, old, bytes)) << x << "," << y;
                }
            }
        EXPECT_GT(letters, 0);
        Close(main);
    }
}

// A selection floating when the text is made is put down where it was
// moved to, not taken out of the image.
TEST(TextTool, AFloatingSelectionStaysWhereItWasMoved) {
    HWND main = Start("text_floating", 300, 120, 24);
    ASSERT_TRUE(main);
    std::vector<std::vector<BYTE>> lifted;
    for (int y = 50; y < 60; ++y)
        for (int x = 200; x < 210; ++x)
            lifted.emplace_back(Pixel(x, y), Pixel(x, y) + 3);
    ASSERT_EQ(LiftSelection(gUi.imageWindow, gDocument.image.info, gDocument.image.pixels, 200, 50,
                            210, 60, 0),
              1);
    gSelection.screenX += 20;
    PlaceSelection(Placement::kMove);
    ASSERT_EQ(gSelection.placedX, 220);
    MakeText({"ab"});
    ASSERT_TRUE(FloatingSelection());
    size_t k = 0;
    for (int y = 50; y < 60; ++y)
        for (int x = 220; x < 230; ++x, ++k)
            EXPECT_TRUE(Same(Pixel(x, y), lifted[k].data(), 3)) << x << "," << y;
    Close(main);
}

// An empty text changes nothing and makes no selection.
TEST(TextTool, EmptyTextChangesNothing) {
    HWND main = Start("text_empty", 60, 40, 8);
    ASSERT_TRUE(main);
    const std::vector<BYTE> before = Snapshot();
    const int pagesBefore = gUndo.newest;
    MakeText({""});
    EXPECT_FALSE(FloatingSelection());
    EXPECT_EQ(gSelection.image.info, nullptr);
    EXPECT_TRUE(Snapshot() == before);
    EXPECT_EQ(gUndo.newest, pagesBefore);
    Close(main);
}

// Cancel keeps the tool that was chosen; the settings of the dialog stay
// for the next time it opens.
TEST(TextTool, CancelKeepsTheToolAndTheDialogKeepsItsSettings) {
    HWND main = Start("text_cancel", 60, 40, 24);
    ASSERT_TRUE(main);
    SendMessageA(gBars.styleBar, WM_COMMAND, kToolPen, 0);
    RunFonts([](HWND dialog) {
        Choose(dialog, IDC_TEXT_SIZE, 9);
        Choose(dialog, IDC_TEXT_STYLE, 3);
        SendDlgItemMessageA(dialog, IDC_TEXT_UNDERLINE, BM_CLICK, 0, 0);
        orvtest::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(gView.tool, kToolPen);
    EXPECT_TRUE(SendMessageA(gBars.toolbar, TB_ISBUTTONCHECKED, kToolPen, 0));
    EXPECT_FALSE(FloatingSelection());
    LOGFONTA font{};
    ASSERT_TRUE(LastTextFont(&font));
    EXPECT_EQ(font.lfHeight, 2 * 22); // position 9 is size 22
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_TRUE(font.lfItalic);
    EXPECT_TRUE(font.lfUnderline);
    int size = 0, style = 0;
    bool underline = false;
    RunFonts([&](HWND dialog) {
        size = int(SendDlgItemMessageA(dialog, IDC_TEXT_SIZE, CB_GETCURSEL, 0, 0));
        style = int(SendDlgItemMessageA(dialog, IDC_TEXT_STYLE, CB_GETCURSEL, 0, 0));
        underline = IsDlgButtonChecked(dialog, IDC_TEXT_UNDERLINE) == BST_CHECKED;
        orvtest::PressButton(dialog, IDCANCEL);
    });
    EXPECT_EQ(size, 9);
    EXPECT_EQ(style, 3);
    EXPECT_TRUE(underline);
    Close(main);
}

int CALLBACK CountFamily(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return 1;
}

// The lists: 35 sizes from 8 to 72, the four styles in their order, and
// the first 49 families the system enumerates, sorted by name.
TEST(TextTool, TheListsHoldSizesStylesAndAtMost49Faces) {
    HWND main = Start("text_lists", 60, 40, 24);
    ASSERT_TRUE(main);
    int families = 0;
    HDC screen = GetDC(main);
    EnumFontFamiliesA(screen, nullptr, CountFamily, LPARAM(&families));
    ReleaseDC(main, screen);
    std::vector<std::string> sizes, styles, faces;
    RunFonts([&](HWND dialog) {
        auto read = [dialog](int id, std::vector<std::string>* out) {
            const int n = int(SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0));
            for (int k = 0; k < n; ++k) {
                char text[LF_FACESIZE + 1] = "";
                SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, WPARAM(k), LPARAM(text));
                out->push_back(text);
            }
        };
        read(IDC_TEXT_SIZE, &sizes);
        read(IDC_TEXT_STYLE, &styles);
        read(IDC_TEXT_FACE, &faces);
        orvtest::PressButton(dialog, IDCANCEL);
    });
    ASSERT_EQ(sizes.size(), 35u);
    EXPECT_EQ(sizes[0], "8");
    EXPECT_EQ(sizes[4], "12");
    EXPECT_EQ(sizes[5], "14");
    EXPECT_EQ(sizes[34], "72");
    EXPECT_EQ(styles, (std::vector<std::string>{"Regular", "Italic", "Bold", "Bold Italic"}));
    EXPECT_EQ(int(faces.size()), families < 49 ? families : 49);
    EXPECT_GT(faces.size(), 0u);
    Close(main);
}

// "A-Options" follows "Anim-Colors"; "Color map" opens on the pen slot for
// a border and on the brush slot otherwise; Help asks for context 322.
std::vector<DWORD> gHelpContexts;
void RecordHelp(UINT command, DWORD context) {
    if (command == HELP_CONTEXT) gHelpContexts.push_back(context);
}

TEST(TextTool, EffectButtonsFollowTheirBoxes) {
    HWND main = Start("text_effects", 60, 40, 24);
    ASSERT_TRUE(main);
    gHelpObserver = RecordHelp;
    gHelpContexts.clear();
    std::vector<int> slots;
    bool before = true, checked = false, unchecked = true, animation = false;
    RunFonts([&](HWND dialog) {
        HWND options = GetDlgItem(dialog, IDC_TEXT_SWEEP_OPTIONS);
        before = IsWindowEnabled(options);
        SendDlgItemMessageA(dialog, IDC_TEXT_SWEEP, BM_CLICK, 0, 0);
        checked = IsWindowEnabled(options);
        orvtest::RunDialogScript(
            "IDD_ANIMATIONS", 700,
            [dialog] {
                orvtest::PressButton(dialog, IDC_TEXT_SWEEP_OPTIONS);
                return INT_PTR(0);
            },
            [&](HWND anim) {
                animation = true;
                orvtest::PressButton(anim, IDCANCEL);
            });
        SendDlgItemMessageA(dialog, IDC_TEXT_SWEEP, BM_CLICK, 0, 0);
        unchecked = IsWindowEnabled(options);
        for (bool border : {false, true}) {
            if (border) SendDlgItemMessageA(dialog, IDC_TEXT_BORDER, BM_CLICK, 0, 0);
            orvtest::RunDialogScript(
                "LOCKDLG", 300,
                [dialog] {
                    orvtest::PressButton(dialog, IDC_TEXT_COLOUR_MAP);
                    return INT_PTR(0);
                },
                [&](HWND map) {
                    slots.push_back(ColourMapSlot());
                    orvtest::PressButton(map, IDCANCEL);
                });
        }
        orvtest::PressButton(dialog, IDC_HELP_BUTTON);
        orvtest::PressButton(dialog, IDCANCEL);
    });
    gHelpObserver = nullptr;
    EXPECT_FALSE(before);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(animation);
    EXPECT_FALSE(unchecked);
    EXPECT_EQ(slots, (std::vector<int>{kSlotBrush, kSlotPen}));
    ASSERT_FALSE(gHelpContexts.empty());
    EXPECT_EQ(gHelpContexts[0], 322u);
    EXPECT_TRUE(gFontSettings.border);
    EXPECT_FALSE(gFontSettings.sweep);
    Close(main);
}
