// The program on a screen of more than 96 dots per inch. Run in a prefix of
// its own whose resolution ORV_LOGPIXELS gives (96, 144 or 192).
//
// Dialogs: every dialog template of the editor, the image library, the
// installer and the uninstaller is made at the resolution, and each control
// shown in it must
//   - lie wholly inside its dialog's client area, and
//   - not overlap a sibling control, where "overlap" means the two window
//     rectangles share at least one pixel. Allowed are only: a container (a
//     group box, or a static that draws a frame or a filled rectangle) with
//     a control that lies wholly inside it, and an up-down control with the
//     buddy it sits against.
// Controls hidden by their template (no WS_VISIBLE) are left out: a dialog
// shows them in place of others. A tab control is a container too. The
// preferences dialog keeps the controls of its four pages in one template
// and its procedure shows one page at a time: it runs with its own
// procedure, page by page. Dialog units follow the dialog's font, so
// a template that is right at 96 stays right at any resolution; the test
// catches the sizes the code and the templates fix in pixels.
//
// Bars: the style bar, its toolbar, the tool controls and the status bar of
// the real main window grow with the resolution and keep their contents
// inside.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_script.h"
#include "document/document.h"
#include "document/settings.h"
#include "fileio/prefs.h"
#include "resource.h"
#include "document/undo.h"
#include "editor_test_util.h"
#include "shell/bars.h"
#include "shell/stylebar.h"
#include "ui/statusbar.h"
#include "ui/ui.h"
#include "viewer/viewer.h"

namespace {

int ExpectedDpi() {
    const char* v = std::getenv("ORV_LOGPIXELS");
    return v && *v ? std::atoi(v) : 96;
}

int Scaled(int pixels) {
    return MulDiv(pixels, ExpectedDpi(), 96);
}

std::string ProgramFolder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path, n);
    return p.substr(0, p.find_last_of('\\') + 1);
}

// A window rectangle in its parent's client coordinates.
RECT RectIn(HWND parent, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string ClassOf(HWND w) {
    char cls[64] = "";
    GetClassNameA(w, cls, sizeof cls);
    return cls;
}

bool IsContainer(HWND w) {
    const std::string cls = ClassOf(w);
    const LONG style = LONG(GetWindowLongPtrA(w, GWL_STYLE));
    if (cls == WC_TABCONTROLA) return true;
    if (_stricmp(cls.c_str(), "Button") == 0) return (style & BS_TYPEMASK) == BS_GROUPBOX;
    if (_stricmp(cls.c_str(), "Static") != 0) return false;
    switch (style & SS_TYPEMASK) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
    case SS_ETCHEDFRAME:
        return true;
    default:
        // A static with no text and a sunken edge is a frame too.
        return GetWindowTextLengthA(w) == 0 &&
               ((style & SS_SUNKEN) ||
                (GetWindowLongPtrA(w, GWL_EXSTYLE) & (WS_EX_STATICEDGE | WS_EX_CLIENTEDGE)));
    }
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Overlap(const RECT& a, const RECT& b) {
    RECT both;
    return IntersectRect(&both, &a, &b) != 0;
}

bool UpDownPair(HWND a, HWND b) {
    auto buddyOf = [](HWND w) {
        return ClassOf(w) == UPDOWN_CLASSA
                   ? reinterpret_cast<HWND>(SendMessageA(w, UDM_GETBUDDY, 0, 0))
                   : nullptr;
    };
    return buddyOf(a) == b || buddyOf(b) == a;
}

std::string Describe(HWND w) {
    char text[64] = "";
    GetWindowTextA(w, text, sizeof text);
    RECT r;
    GetWindowRect(w, &r);
    return ClassOf(w) + " id " + std::to_string(GetDlgCtrlID(w)) + " \"" + text + "\" " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// What is wrong with a made dialog's layout, one line a fault.
std::vector<std::string> LayoutFaults(HWND dialog) {
    std::vector<std::string> faults;
    RECT client;
    GetClientRect(dialog, &client);
    std::vector<HWND> shown;
    for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (GetWindowLongPtrA(w, GWL_STYLE) & WS_VISIBLE) shown.push_back(w);
    for (size_t i = 0; i < shown.size(); ++i) {
        const RECT a = RectIn(dialog, shown[i]);
        if (!Inside(a, client))
            faults.push_back(Describe(shown[i]) + " reaches outside the client area");
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const RECT b = RectIn(dialog, shown[j]);
            if (!Overlap(a, b)) continue;
            if (IsContainer(shown[i]) && Inside(b, a)) continue;
            if (IsContainer(shown[j]) && Inside(a, b)) continue;
            if (UpDownPair(shown[i], shown[j])) continue;
            faults.push_back(Describe(shown[i]) + " overlaps " + Describe(shown[j]));
        }
    }
    return faults;
}

INT_PTR CALLBACK NeutralProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

struct Template {
    std::string name;
    const DLGTEMPLATE* data;
};

BOOL CALLBACK CollectDialog(HMODULE module, LPCSTR, LPSTR name, LONG_PTR out) {
    auto* list = reinterpret_cast<std::vector<Template>*>(out);
    HRSRC found = FindResourceA(module, name, MAKEINTRESOURCEA(5));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    std::string label = IS_INTRESOURCE(name) ? "#" + std::to_string(ULONG_PTR(name)) : name;
    if (data) list->push_back({label, static_cast<const DLGTEMPLATE*>(data)});
    return TRUE;
}

// Makes every dialog template of module (hidden, with a procedure that does
// nothing) and checks its layout.
void CheckModuleDialogs(const char* label, HMODULE module, int* checked) {
    ASSERT_TRUE(module) << label;
    std::vector<Template> templates;
    EnumResourceNamesA(module, MAKEINTRESOURCEA(5), CollectDialog,
                       reinterpret_cast<LONG_PTR>(&templates));
    EXPECT_FALSE(templates.empty()) << label;
    // Pages (child templates) need a parent window.
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 2000, 2000, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    for (const Template& t : templates) {
        if (t.name == "IDD_PREFERENCES") continue; // run page by page below
        HWND dialog = CreateDialogIndirectParamA(module, t.data, host, NeutralProc, 0);
        EXPECT_TRUE(dialog) << label << " " << t.name;
        if (!dialog) continue;
        for (const std::string& fault : LayoutFaults(dialog))
            ADD_FAILURE() << label << " dialog " << t.name << ": " << fault;
        DestroyWindow(dialog);
        ++*checked;
    }
    DestroyWindow(host);
}

} // namespace

// The prefix gave the resolution asked for, and the program reads it.
TEST(Resolution, IsTheOneThePrefixWasGiven) {
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), ExpectedDpi());
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(UiWindowDpi(nullptr), ExpectedDpi());
}

TEST(Dialogs, EveryControlInsideItsDialogAndNoneOverlapping) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    int checked = 0;
    CheckModuleDialogs("editor", GetModuleHandleA(nullptr), &checked);
    CheckModuleDialogs("orvlib", GetModuleHandleA("orvlib.dll"), &checked);
    for (const char* program : {"orvsetup.exe", "uninstall.exe"}) {
        HMODULE module =
            LoadLibraryExA((ProgramFolder() + program).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        CheckModuleDialogs(program, module, &checked);
        if (module) FreeLibrary(module);
    }
    std::printf("%d dialogs checked at %d dots per inch\n", checked, ExpectedDpi());
}

TEST(Dialogs, PreferencesPageByPage) {
    scan::DefaultSettings(&gSettings);
    HWND owner = edtest::CreateStandInMainWindow();
    int pages = 0;
    orvtest::RunDialogScript(
        "IDD_PREFERENCES", IDC_PREF_TAB, [&] { return RunPreferencesDialog(owner); },
        [&](HWND dialog) {
            HWND tab = GetDlgItem(dialog, IDC_PREF_TAB);
            const int count = int(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
            for (int page = 0; page < count; ++page) {
                SendMessageA(tab, TCM_SETCURSEL, WPARAM(page), 0);
                NMHDR header{tab, UINT_PTR(IDC_PREF_TAB), UINT(TCN_SELCHANGE)};
                SendMessageA(dialog, WM_NOTIFY, IDC_PREF_TAB, reinterpret_cast<LPARAM>(&header));
                for (const std::string& fault : LayoutFaults(dialog))
                    ADD_FAILURE() << "preferences page " << page << ": " << fault;
                ++pages;
            }
            orvtest::PressButton(dialog, IDCANCEL);
        });
    EXPECT_EQ(pages, 4);
    DestroyWindow(owner);
}

namespace {

HWND StartMain() {
    return edtest::MakeMainWindow("dpi", 20 + Scaled(720), 30 + Scaled(530), [] {
        edtest::ResetEditorState();
        gUi.commandPath[0] = 0;
        gBars.toolbarShown = 1;
        gStatusBar.shown = 1;
    });
}

void CloseMain(HWND main) {
    edtest::ResetEditorState();
    FreeAllPages();
    DestroyWindow(main);
    edtest::DrainQuit();
}

int FontHeight(HWND w) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0));
    LOGFONTA lf{};
    if (!font || !GetObjectA(font, sizeof lf, &lf)) return 0;
    return std::abs(lf.lfHeight);
}

// The text height of a window's font on the screen.
int TextHeight(HWND w) {
    HDC dc = GetDC(w);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    if (old) SelectObject(dc, old);
    ReleaseDC(w, dc);
    return tm.tmHeight;
}

void CheckBars(HWND main) {
    ASSERT_TRUE(gBars.styleBar);
    ASSERT_TRUE(gBars.toolbar);
    ASSERT_TRUE(gStatusBar.window);
    const RECT strip = RectIn(main, gBars.styleBar);
    EXPECT_EQ(strip.bottom - strip.top, Scaled(kStyleBarHeight));

    // The toolbar's pictures at the resolution, every button inside the
    // toolbar and the toolbar inside the strip.
    HIMAGELIST images =
        reinterpret_cast<HIMAGELIST>(SendMessageA(gBars.toolbar, TB_GETIMAGELIST, 0, 0));
    int cx = 0, cy = 0;
    ASSERT_TRUE(images && ImageList_GetIconSize(images, &cx, &cy));
    EXPECT_EQ(cx, Scaled(16));
    EXPECT_EQ(cy, Scaled(16));
    EXPECT_EQ(ImageList_GetImageCount(images), 23);
    const RECT toolbar = RectIn(gBars.styleBar, gBars.toolbar);
    RECT stripClient;
    GetClientRect(gBars.styleBar, &stripClient);
    EXPECT_TRUE(Inside(toolbar, stripClient));
    RECT toolbarClient;
    GetClientRect(gBars.toolbar, &toolbarClient);
    const int buttons = int(SendMessageA(gBars.toolbar, TB_BUTTONCOUNT, 0, 0));
    EXPECT_EQ(buttons, 25);
    int lastRight = 0;
    for (int i = 0; i < buttons; ++i) {
        RECT b{};
        SendMessageA(gBars.toolbar, TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&b));
        EXPECT_TRUE(Inside(b, toolbarClient)) << "button " << i;
        lastRight = b.right > lastRight ? b.right : lastRight;
    }

    // Each tool's controls: inside the strip, right of the last button, in
    // the small font at the resolution, not over one another.
    for (WORD tool : {kToolPen, kToolObjects, kToolFloodFill, kToolAirbrush, kToolCrop}) {
        ChooseTool(tool);
        std::vector<HWND> shown;
        for (HWND w = GetWindow(gBars.styleBar, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            if (w != gBars.toolbar && IsWindowVisible(w)) shown.push_back(w);
        EXPECT_FALSE(shown.empty()) << "tool " << tool;
        for (size_t i = 0; i < shown.size(); ++i) {
            const RECT r = RectIn(gBars.styleBar, shown[i]);
            EXPECT_TRUE(Inside(r, stripClient)) << "tool " << tool << " " << Describe(shown[i]);
            EXPECT_GE(r.left, toolbar.left + lastRight) << "tool " << tool;
            if (ClassOf(shown[i]) != UPDOWN_CLASSA) {
                EXPECT_EQ(FontHeight(shown[i]), Scaled(11)) << "tool " << tool;
            }
            for (size_t j = i + 1; j < shown.size(); ++j) {
                if (UpDownPair(shown[i], shown[j])) continue;
                EXPECT_FALSE(Overlap(r, RectIn(gBars.styleBar, shown[j])))
                    << Describe(shown[i]) << " and " << Describe(shown[j]);
            }
        }
    }
    ChooseTool(kToolZoom);

    // The status bar: tall enough for its text, its pen part as wide as
    // the resolution makes 150 pixels.
    const RECT status = RectIn(main, gStatusBar.window);
    EXPECT_EQ(status.bottom - status.top, gStatusBar.height);
    // Its font is the system's status font (9 points: 12 pixels at 96).
    EXPECT_GE(TextHeight(gStatusBar.window), Scaled(12));
    EXPECT_GE(gStatusBar.height, TextHeight(gStatusBar.window) + 2);
    int edges[2] = {};
    SendMessageA(gStatusBar.window, SB_GETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    RECT statusClient;
    GetClientRect(gStatusBar.window, &statusClient);
    EXPECT_EQ(edges[1] - edges[0], Scaled(150));
    std::printf("at %d dots per inch: strip %ld, buttons end at %d, status bar %d (text %d)\n",
                ExpectedDpi(), strip.bottom - strip.top, lastRight, gStatusBar.height,
                TextHeight(gStatusBar.window));
}

} // namespace

TEST(Bars, GrowWithTheResolution) {
    HWND main = StartMain();
    ASSERT_TRUE(main);
    EXPECT_EQ(UiDpi(), ExpectedDpi());
    CheckBars(main);
    CloseMain(main);
}

// A move to a monitor of another resolution (the message the system sends
// then): the bars are made again at the new size and keep the tool
// controls' values.
TEST(Bars, FollowAChangeOfResolution) {
    HWND main = StartMain();
    ASSERT_TRUE(main);
    ChooseTool(kToolPen);
    HWND spin = GetDlgItem(gBars.styleBar, kIdLineWidthSpin);
    SendMessageA(spin, UDM_SETPOS, 0, 7);
    const int before = UiDpi();
    const int after = before * 2;
    RECT proposed = {10, 20, 10 + Scaled(600), 20 + Scaled(400)};
    SendMessageA(main, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(after, after),
                 reinterpret_cast<LPARAM>(&proposed));
    EXPECT_EQ(UiDpi(), after);
    const RECT strip = RectIn(main, gBars.styleBar);
    EXPECT_EQ(strip.bottom - strip.top, MulDiv(kStyleBarHeight, after, 96));
    spin = GetDlgItem(gBars.styleBar, kIdLineWidthSpin);
    EXPECT_EQ(LOWORD(SendMessageA(spin, UDM_GETPOS, 0, 0)), 7);
    RECT placed;
    GetWindowRect(main, &placed);
    EXPECT_EQ(placed.right - placed.left, proposed.right - proposed.left);
    // And back, so that the next test starts at the prefix's resolution.
    SendMessageA(main, 0x02E0, MAKEWPARAM(before, before), 0);
    EXPECT_EQ(UiDpi(), before);
    CloseMain(main);
}

// The image viewer: its toolbar as much taller as the resolution makes it,
// the pictures at the resolution, the meter and the folder history inside
// the toolbar and right of its buttons, the tree and the list below it.
TEST(Viewer, ToolbarGrowsWithTheResolution) {
    HWND main = StartMain();
    ASSERT_TRUE(main);
    SendMessageA(main, WM_COMMAND, IDM_VIEWER, 0);
    HWND viewer = ViewerWindow();
    ASSERT_TRUE(viewer);
    HWND toolbar = GetDlgItem(viewer, IDC_VIEWER_TOOLBAR);
    ASSERT_TRUE(toolbar);
    const RECT bar = RectIn(viewer, toolbar);
    // The toolbar fills the strip above the tree and the list, or (at 96,
    // where it sizes itself to its buttons) a little less.
    EXPECT_LE(bar.bottom - bar.top, Scaled(30));
    EXPECT_GE(bar.bottom - bar.top, Scaled(30) - 2);
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessageA(toolbar, TB_GETIMAGELIST, 0, 0));
    int cx = 0, cy = 0;
    ASSERT_TRUE(images && ImageList_GetIconSize(images, &cx, &cy));
    EXPECT_EQ(cx, Scaled(16));
    RECT barClient;
    GetClientRect(toolbar, &barClient);
    int lastRight = 0;
    const int buttons = int(SendMessageA(toolbar, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < buttons; ++i) {
        RECT b{};
        SendMessageA(toolbar, TB_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&b));
        EXPECT_TRUE(Inside(b, barClient)) << "button " << i;
        lastRight = b.right > lastRight ? b.right : lastRight;
    }
    for (int id : {IDC_VIEWER_METER, IDC_VIEWER_HISTORY}) {
        HWND child = GetDlgItem(toolbar, id);
        ASSERT_TRUE(child) << id;
        const RECT r = RectIn(toolbar, child);
        EXPECT_TRUE(Inside(r, barClient)) << Describe(child);
        EXPECT_GE(r.left, lastRight) << Describe(child);
    }
    RECT client;
    GetClientRect(viewer, &client);
    for (HWND w = GetWindow(viewer, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == toolbar) continue;
        EXPECT_GE(RectIn(viewer, w).top, Scaled(30)) << Describe(w);
    }
    DestroyWindow(viewer);
    CloseMain(main);
}
