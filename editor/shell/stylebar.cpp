// The style bar strip: toolbar, tool controls, tooltips and the commands of
// its buttons.
#include "shell/stylebar.h"

#include <commctrl.h>

#include "pickers/pickers.h"
#include "document/document.h"
#include "orvlib.h"
#include "paint/text.h"
#include "resource.h"
#include "shell/bars.h"
#include "shell/command_list.h"
#include "ui/dispatch.h"
#include "ui/statusbar.h"
#include "ui/statusbar_core.h"
#include "ui/ui.h"
#include "view/cropframe.h"
#include "view/imagewin.h"

namespace {

const char kStyleBarClass[] = "StyleBar";

// The toolbar strip: 23 images of 16 x 16 in bitmap resource 14. Every size
// here is in pixels at 96 dots per inch, scaled to the screen's resolution
// where it is used.
constexpr int kToolbarBitmapId = IDB_TOOLBAR;
// The buttons below use image numbers 0 to 22, so this count, the bitmap and the button list must
// change together.
constexpr int kToolbarImages = 23;
constexpr int kButtonSize = 16;
// The toolbar ends at 546, four pixels before the tool controls start.
constexpr int kToolbarWidth = 546, kToolbarHeight = 24;

// The tool controls sit right of the toolbar.
constexpr int kControlX = 550, kControlY = 3;
// The first list covers 550 to 610, so the second starts two pixels to its right.
constexpr int kSecondListX = 612;
constexpr int kEditWidth = 40, kEditHeight = 20;
// For a drop-down list the height given at creation includes the opened list, not just the closed
// box.
constexpr int kListWidth = 60, kListDropHeight = 104;
constexpr int kCropWidth = 50, kCropHeight = 22, kCropY = 2;
// The up-downs' range: line widths and airbrush sizes of 1-99 pixels.
constexpr int kSpinMin = 1, kSpinMax = 99;
constexpr int kLineWidthStart = 1, kAirbrushStart = 20;
// "Small Fonts" at 11 pixels fits the 20-pixel controls.
constexpr int kSmallFontHeight = 11;

// The windows are children of the style bar and go with it. The font, when ownFont is set, and
// toolbarArt are GDI objects that OnDestroy has to delete.
struct StyleControls {
    HWND widthEdit, widthSpin;       // pen
    HWND objectList, fillList;       // objects
    HWND floodList;                  // flood fill
    HWND airbrushEdit, airbrushSpin; // airbrush
    HWND cropButton;                 // crop
    HFONT font;
    bool ownFont;       // made here, not the main window's
    HBITMAP toolbarArt; // the button pictures enlarged to the resolution, or null
};
// One set for the whole program, so only one style bar can be in use at a time; RebuildStyleBar
// destroys the old one before it creates the next.
StyleControls gControls;

TBBUTTON Button(int image, int command, BYTE style) {
    TBBUTTON b{};
    b.iBitmap = image;
    b.idCommand = command;
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = style;
    return b;
}

// A separator has no image, command or enabled state, since it cannot be pressed.
TBBUTTON Separator() {
    TBBUTTON b{};
    b.fsStyle = TBSTYLE_SEP;
    return b;
}

// Creates the toolbar with command buttons first and the tools last. The tools share one check
// group, so pressing one releases the others; the text button is a plain one because it opens a
// dialog and never stays chosen.
HWND CreateToolbar(HWND styleBar, HINSTANCE instance) {
    const TBBUTTON buttons[] = {
        Button(0, IDM_NEW, TBSTYLE_BUTTON),
        Button(1, IDM_OPEN, TBSTYLE_BUTTON),
        Button(2, IDM_SAVE, TBSTYLE_BUTTON),
        Button(3, IDM_PRINT, TBSTYLE_BUTTON),
        Button(4, IDM_COPY, TBSTYLE_BUTTON),
        Button(5, IDM_PASTE, TBSTYLE_BUTTON),
        Button(6, IDM_CUT, TBSTYLE_BUTTON),
        Button(7, IDM_UNDO_BACK, TBSTYLE_BUTTON),
        Button(8, IDM_UNDO_FORWARD, TBSTYLE_BUTTON),
        Separator(),
        Button(9, IDM_CAPTURE, TBSTYLE_BUTTON),
        Button(10, IDM_PREF_FORMATS, TBSTYLE_BUTTON),
        Button(11, IDM_COLOR_ADJUST, TBSTYLE_BUTTON),
        Button(12, IDM_RESIZE, TBSTYLE_BUTTON),
        Button(13, IDM_BITS_PER_PIXEL, TBSTYLE_BUTTON),
        Button(14, kToolText, TBSTYLE_BUTTON),
        Button(15, IDM_PALETTE_BOX, TBSTYLE_BUTTON),
        Separator(),
        Button(16, kToolSelect, TBSTYLE_CHECKGROUP),
        Button(17, kToolZoom, TBSTYLE_CHECKGROUP),
        Button(18, kToolPen, TBSTYLE_CHECKGROUP),
        Button(19, kToolObjects, TBSTYLE_CHECKGROUP),
        Button(20, kToolFloodFill, TBSTYLE_CHECKGROUP),
        Button(21, kToolAirbrush, TBSTYLE_CHECKGROUP),
        Button(22, kToolCrop, TBSTYLE_CHECKGROUP),
    };
    // The strip places the toolbar itself, so it must not align or size
    // itself to the top of its parent over the tool controls.
    DWORD style =
        WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN;
    // Kept in gControls so that OnDestroy can delete it. Null means there is no enlarged picture,
    // and the bitmap resource is used at its own size.
    gControls.toolbarArt =
        UiScaledToolbarArt(instance, kToolbarBitmapId, kToolbarImages, kButtonSize);
    const int size = gControls.toolbarArt ? UiScale(kButtonSize) : kButtonSize;
    // CreateToolbarEx reads the bitmap argument as a handle when the instance is null and as a
    // resource id otherwise, so instance, art and size must all follow the same choice.
    HINSTANCE artInstance = gControls.toolbarArt ? nullptr : instance;
    UINT_PTR art = gControls.toolbarArt ? reinterpret_cast<UINT_PTR>(gControls.toolbarArt)
                                        : UINT_PTR(kToolbarBitmapId);
    HWND toolbar = CreateToolbarEx(styleBar, style, kToolbarId, kToolbarImages, artInstance, art,
                                   buttons, int(sizeof buttons / sizeof *buttons), size, size, size,
                                   size, sizeof(TBBUTTON));
    // A rebuilt bar has to show the tool already in use, not an empty group.
    if (toolbar) SendMessageA(toolbar, TB_CHECKBUTTON, WPARAM(gView.tool), TRUE);
    return toolbar;
}

// Takes positions and sizes at 96 dots per inch and scales them here, so callers must not scale
// them first. WS_VISIBLE is not set: the controls stay hidden until ShowToolControls picks those
// of the current tool.
HWND CreateChild(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int w,
                 int h, int id) {
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE));
    HWND child = CreateWindowExA(0, cls, text, WS_CHILD | style, UiScale(x), UiScale(y), UiScale(w),
                                 UiScale(h), parent, reinterpret_cast<HMENU>(INT_PTR(id)), instance,
                                 nullptr);
    // The font must be in gControls before the first control is made. No redraw is asked for, as
    // the control is still hidden.
    if (child && gControls.font) SendMessageA(child, WM_SETFONT, WPARAM(gControls.font), FALSE);
    return child;
}

// Created with no size, because UDS_ALIGNRIGHT places the spin control at the right edge of its
// buddy and fits its height. UDS_SETBUDDYINT writes the position into the edit, and UDS_WRAP goes
// from 99 on to 1.
HWND CreateSpin(HWND parent, HWND buddy, int id, int start) {
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(parent, GWLP_HINSTANCE));
    // The last three arguments are upper limit, lower limit and start, in that order.
    return CreateUpDownControl(WS_CHILD | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS |
                                   UDS_WRAP,
                               0, 0, 0, 0, parent, id, instance, buddy, kSpinMax, kSpinMin, start);
}

// Fills a drop-down list and selects its first entry, so a list always has a valid choice once it
// holds items.
HWND CreateList(HWND parent, int id, int x, const char* const* items, int count) {
    HWND list = CreateChild(parent, "COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, x,
                            kControlY, kListWidth, kListDropHeight, id);
    if (!list) return nullptr;
    for (int i = 0; i < count; ++i) {
        LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i]));
        // The item data holds the entry's number in the array, tied to the index the box returned
        // for it.
        SendMessageA(list, CB_SETITEMDATA, WPARAM(at), i);
    }
    SendMessageA(list, CB_SETCURSEL, 0, 0);
    return list;
}

// Most sets of controls start at the same place, since only those of the current tool are shown.
// Each spin control needs its edit to exist first, as the edit is handed over as its buddy.
void CreateToolControls(HWND styleBar) {
    StyleControls& c = gControls;
    c.widthEdit = CreateChild(styleBar, "EDIT", "", WS_BORDER | ES_NUMBER, kControlX, kControlY,
                              kEditWidth, kEditHeight, kIdWidthEdit);
    c.widthSpin = CreateSpin(styleBar, c.widthEdit, kIdLineWidthSpin, kLineWidthStart);
    static const char* const kObjects[] = {"Rect", "Line", "Circle"};
    c.objectList = CreateList(styleBar, kIdObjectList, kControlX, kObjects, 3);
    static const char* const kFills[] = {"Empty", "Filled"};
    c.fillList = CreateList(styleBar, kIdFillList, kSecondListX, kFills, 2);
    static const char* const kFloods[] = {"Normal", "Global", "X-Direct", "Color"};
    c.floodList = CreateList(styleBar, kIdFloodList, kControlX, kFloods, 4);
    c.airbrushEdit = CreateChild(styleBar, "EDIT", "", WS_BORDER | ES_NUMBER, kControlX, kControlY,
                                 kEditWidth, kEditHeight, kIdWidthEdit);
    c.airbrushSpin = CreateSpin(styleBar, c.airbrushEdit, kIdAirbrushSpin, kAirbrushStart);
    // Starts disabled; EnableCropButton switches it once there is a crop frame to cut to.
    c.cropButton = CreateChild(styleBar, "BUTTON", "Crop", BS_PUSHBUTTON | WS_DISABLED, kControlX,
                               kCropY, kCropWidth, kCropHeight, kIdCropButton);
}

void Show(HWND control, bool shown) {
    if (control) ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
}

// The controls the tool table names for the tool.
void ShowToolControls(int tool) {
    const StyleControls& c = gControls;
    const ToolEntry* entry = FindTool(tool);
    // A tool that is not in the table gets an empty mask, which hides every control.
    const unsigned shown = entry ? entry->controls : 0;
    Show(c.widthEdit, shown & kShowLineWidth);
    Show(c.widthSpin, shown & kShowLineWidth);
    Show(c.objectList, shown & kShowObjectLists);
    Show(c.fillList, shown & kShowObjectLists);
    Show(c.floodList, shown & kShowFloodList);
    Show(c.airbrushEdit, shown & kShowAirbrushSize);
    Show(c.airbrushSpin, shown & kShowAirbrushSize);
    Show(c.cropButton, shown & kShowCropButton);
}

LRESULT OnToolCommand(HWND, WORD id, WORD, LPARAM) {
    // Text is a dialog and not a lasting tool, and ChooseTool refuses its id. After a result of 1
    // the selection tool is chosen; any other result leaves the current tool as it was.
    if (id == kToolText) {
        HWND owner = gUi.mainWindow;
        if (OpenTextToolDialog(owner) == 1) ChooseTool(kToolSelect);
        return 0;
    }
    ChooseTool(id);
    return 0;
}

LRESULT OnCropCommand(HWND, WORD, WORD, LPARAM) {
    // The command can arrive by other ways than a click, so the state of the button is checked
    // here too.
    if (gControls.cropButton && IsWindowEnabled(gControls.cropButton)) CropToFrame();
    return 0;
}

// The main window carries out every other button's command.
LRESULT OnForwardCommand(HWND, WORD id, WORD, LPARAM) {
    // Posted and not sent, so the toolbar finishes handling the click before the command runs.
    // That matters for commands that open a dialog or rebuild the bars.
    if (gUi.mainWindow) PostMessageA(gUi.mainWindow, WM_COMMAND, id, 0);
    return 0;
}

const CommandEntry kStyleBarCommands[] = {
    {kToolSelect, OnToolCommand},   {kToolObjects, OnToolCommand}, {kToolFloodFill, OnToolCommand},
    {kToolPen, OnToolCommand},      {kToolZoom, OnToolCommand},    {kToolText, OnToolCommand},
    {kToolAirbrush, OnToolCommand}, {kToolCrop, OnToolCommand},    {kIdCropButton, OnCropCommand},
};
const CommandTable kStyleBarCommandTable = {ORV_TABLE_SIZE(kStyleBarCommands), kStyleBarCommands,
                                            kDefaultWindowProc};

// The main window's commands (the buttons of the command list) go there;
// the tools and the crop button are the style bar's own.
LRESULT OnCommand(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    // The palette button keeps the pen or brush slot of the colour map.
    if (LOWORD(wParam) == IDM_PALETTE_BOX) {
        OpenColourMapFromStyleBar(gUi.mainWindow);
        return 0;
    }
    // Main window commands are sorted out before the table is searched, so an id that is in both
    // would go to the main window.
    if (IsMainCommand(LOWORD(wParam))) return OnForwardCommand(window, LOWORD(wParam), 0, 0);
    return DispatchCommandTable(&kStyleBarCommandTable, window, wParam, lParam);
}

// Order matters here: the font comes before the controls that use it, and the toolbar is
// registered before EnableToolbarButtons reads it from gBars.
LRESULT OnCreate(HWND window, UINT, WPARAM, LPARAM) {
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    gControls = {};
    // The main window's font; a style bar made without one (in tests) makes
    // and owns its own.
    gControls.font = gUi.smallFont;
    if (!gControls.font) {
        gControls.font = CreateKovFont(FW_NORMAL, 0, UiScale(kSmallFontHeight), 1, "Small Fonts");
        // Ownership is noted only when a font was really made, so OnDestroy never deletes the main
        // window's font.
        gControls.ownFont = gControls.font != nullptr;
    }
    SetStyleBarWindows(window, CreateToolbar(window, instance));
    EnableToolbarButtons(gBars.toolbar);
    CreateToolControls(window);
    const StyleControls& c = gControls;
    // Hands the handles to the shared UI state, where other modules can reach the controls without
    // seeing gControls.
    UiSetStyleControls(
        {c.widthSpin, c.objectList, c.fillList, c.floodList, c.airbrushSpin, c.cropButton});
    EnableCropButton(CropFrameShown());
    // The bar may be created while any tool is in use, so the controls follow the current one.
    ShowToolControls(gView.tool);
    return 0;
}

LRESULT OnClose(HWND window, UINT, WPARAM, LPARAM) {
    DestroyWindow(window);
    return 0;
}

LRESULT OnDestroy(HWND window, UINT, WPARAM, LPARAM) {
    // Cleared only when this window is the registered bar, so a late destruction cannot wipe out
    // another one's handles.
    if (gBars.styleBar == window) SetStyleBarWindows(nullptr, nullptr);
    if (gControls.ownFont) DeleteObject(gControls.font);
    if (gControls.toolbarArt) DeleteObject(gControls.toolbarArt);
    // Both copies of the handles are cleared, here and in the UI state, so nothing sends messages
    // to windows that are gone.
    gControls = {};
    UiSetStyleControls({});
    return 0;
}

// Tooltips of the toolbar: the help string of the button's command gives the
// tip (before its ';') and the status text (after it).
LRESULT OnNotify(HWND window, NMHDR* header) {
    // The tooltip control asks in its ANSI or Unicode form, and both are answered; other
    // notifications get the default handling.
    if (header->code != TTN_NEEDTEXTA && header->code != TTN_NEEDTEXTW)
        return DefWindowProcA(window, WM_NOTIFY, WPARAM(header->idFrom), LPARAM(header));
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
    char text[260] = "";
    // For a toolbar tip idFrom is the button's command id, which is also the id of its help
    // string. If there is no such string, the text stays empty.
    LoadStringA(instance, UINT(header->idFrom), text, sizeof text);
    // Static because the tooltip control reads the text through the pointer after this handler has
    // returned. Each new tip overwrites the last.
    static char tip[scan::kTooltipChars + 1];
    static wchar_t wideTip[scan::kTooltipChars + 1];
    const char* status = "";
    scan::SplitHelpString(text, tip, sizeof tip, &status);
    if (header->code == TTN_NEEDTEXTA) {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        // A null instance marks lpszText as a pointer to text and not a string resource.
        info->hinst = nullptr;
        info->lpszText = tip;
    } else {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        // The length -1 converts the terminator as well, so the result is a complete string. A
        // failed conversion leaves an empty tip.
        if (!MultiByteToWideChar(CP_ACP, 0, tip, -1, wideTip, scan::kTooltipChars + 1))
            wideTip[0] = 0;
        info->hinst = nullptr;
        info->lpszText = wideTip;
    }
    SetStatusText(status, 0, 0);
    return 0;
}

LRESULT OnSize(HWND, UINT, WPARAM, LPARAM) {
    // CCS_NORESIZE stops the toolbar from sizing itself, so it is placed here. The tool controls
    // keep the places they were created at.
    if (gBars.toolbar)
        MoveWindow(gBars.toolbar, 0, 0, UiScale(kToolbarWidth), UiScale(kToolbarHeight), TRUE);
    return 0;
}

const MessageEntry kStyleBarMessages[] = {
    {WM_COMMAND, OnCommand}, {WM_CREATE, OnCreate},
    {WM_CLOSE, OnClose},     {WM_NOTIFY, NotifyMessage<OnNotify>},
    {WM_SIZE, OnSize},       {WM_DESTROY, OnDestroy},
};
const MessageTable kStyleBarMessageTable = {ORV_TABLE_SIZE(kStyleBarMessages), kStyleBarMessages,
                                            kDefaultWindowProc};

LRESULT CALLBACK StyleBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kStyleBarMessageTable, window, message, wParam, lParam);
}

} // namespace

ATOM RegisterStyleBarClass(HINSTANCE instance) {
    // The toolbar and up-down classes must be registered before OnCreate makes its controls.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (ATOM atom = ATOM(GetClassInfoExA(instance, kStyleBarClass, &existing))) return atom;
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = StyleBarProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // Brush value 5 is the menu colour (system colour index + 1), the grey
    // behind the tool controls.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_MENU + 1);
    wc.lpszClassName = kStyleBarClass;
    return RegisterClassA(&wc);
}

// A hidden toolbar still gets its bar, only without WS_VISIBLE, so the handles exist whether it is
// shown or not.
HWND CreateStyleBar(HWND mainWindow) {
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(mainWindow, GWLP_HINSTANCE));
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (gBars.toolbarShown ? WS_VISIBLE : 0);
    // Its creation handler makes it the program's style bar.
    HWND bar = CreateWindowExA(0, kStyleBarClass, "", style, 0, 0, UiScale(kToolbarWidth),
                               StyleBarHeight(), mainWindow,
                               reinterpret_cast<HMENU>(INT_PTR(kStyleBarId)), instance, nullptr);
    // OnSize ignores its parameters, so an empty size message is enough to place the toolbar.
    if (bar) SendMessageA(bar, WM_SIZE, 0, 0);
    return bar;
}

namespace {

// What the user set in the tool controls, carried over a rebuild.
struct ToolChoices {
    // The spin values are raw results of UDM_GETPOS, the other three are list indexes. The tool
    // itself is not needed, as OnCreate takes it from gView.tool.
    LRESULT lineWidth, airbrushSize, object, fill, flood;
};

ToolChoices ReadChoices() {
    const StyleControls& c = gControls;
    return {SendMessageA(c.widthSpin, UDM_GETPOS, 0, 0),
            SendMessageA(c.airbrushSpin, UDM_GETPOS, 0, 0),
            SendMessageA(c.objectList, CB_GETCURSEL, 0, 0),
            SendMessageA(c.fillList, CB_GETCURSEL, 0, 0),
            SendMessageA(c.floodList, CB_GETCURSEL, 0, 0)};
}

void PutChoices(const ToolChoices& k) {
    const StyleControls& c = gControls;
    // UDM_GETPOS returns the position in the low word and an error flag in the high word, so only
    // the low word is put back. The edit follows through UDS_SETBUDDYINT.
    SendMessageA(c.widthSpin, UDM_SETPOS, 0, LPARAM(LOWORD(k.lineWidth)));
    SendMessageA(c.airbrushSpin, UDM_SETPOS, 0, LPARAM(LOWORD(k.airbrushSize)));
    SendMessageA(c.objectList, CB_SETCURSEL, WPARAM(k.object), 0);
    SendMessageA(c.fillList, CB_SETCURSEL, WPARAM(k.fill), 0);
    SendMessageA(c.floodList, CB_SETCURSEL, WPARAM(k.flood), 0);
}

} // namespace

// Replaces the bar so that fonts, art and controls are made at the present scale. Without a bar it
// simply creates one.
HWND RebuildStyleBar(HWND mainWindow) {
    if (!gBars.styleBar) return CreateStyleBar(mainWindow);
    // Must be read before DestroyWindow, because OnDestroy clears the handles they are read
    // through.
    const ToolChoices choices = ReadChoices();
    DestroyWindow(gBars.styleBar);
    HWND bar = CreateStyleBar(mainWindow);
    if (bar) PutChoices(choices);
    return bar;
}

// The one place where the tool changes: it keeps the view, the pressed toolbar button, the visible
// controls and the cursor in step. Ids outside the tool range and the text tool are ignored.
void ChooseTool(WORD tool) {
    if (tool < kToolSelect || tool > kToolCrop || tool == kToolText) return;
    // Another tool puts a shown crop frame away.
    if (tool != kToolCrop) HideCropFrame();
    SetTool(tool);
    // Needed for choices that did not come from the toolbar, such as kMsgToolChosen or the return
    // from the text dialog.
    if (gBars.toolbar) SendMessageA(gBars.toolbar, TB_CHECKBUTTON, tool, TRUE);
    ShowToolControls(tool);
    // The cursor changes at once when the mouse is over the picture.
    HCURSOR cursor = ToolCursor(tool, -1, -1);
    POINT pt;
    if (cursor && gUi.imageWindow && GetCursorPos(&pt) && WindowFromPoint(pt) == gUi.imageWindow)
        SetCursor(cursor);
}
