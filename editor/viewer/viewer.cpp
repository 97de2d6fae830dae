// The viewer window: its children, layout, commands and notifications.
#include "viewer/viewer.h"

#include <commctrl.h>

#include <cstring>

#include "document/settings.h"
#include "resource.h"
#include "ui/dispatch.h"
#include "ui/ids.h"
#include "ui/statusbar.h"
#include "ui/statusbar_core.h"
#include "ui/ui.h"
#include "viewer/viewer_core.h"
#include "viewer/viewer_state.h"

namespace {

constexpr char kViewerTitle[] = "Orvane scanner - Viewer";
constexpr char kNoViewerText[] = "NO_VIEWERWIN";
// Width at 96 dots per inch, used only while the window is created; later layouts read the width
// from the tree itself.
constexpr int kTreeStartWidth = 200;

// The one open viewer, or null. OnCreate sets it once all the children exist and OnDestroy clears
// it; OnViewerCommand relies on it to show the open window instead of making a second.
HWND gViewerWindow = nullptr;

LRESULT OnStop(ViewerState* v) {
    StopThumbnails(v);
    return 0;
}

// Acts when a choice in the list is confirmed. The folder change is posted, not done here, so the
// combo box finishes its notification before the tree is worked on.
LRESULT OnHistoryCommand(ViewerState* v, WORD code) {
    if (code != CBN_SELENDOK || v->historyBusy) return 0;
    v->historyBusy = true;
    const LRESULT sel = SendMessageA(v->history, CB_GETCURSEL, 0, 0);
    if (sel != CB_ERR) {
        // The item data holds the index into the folder history. The row number cannot serve,
        // since FillHistoryList skips entries that do not count.
        const LRESULT entry = SendMessageA(v->history, CB_GETITEMDATA, WPARAM(sel), 0);
        if (entry >= 0 && entry < scan::kFolderHistoryCount &&
            scan::HistoryEntryCounts(gSettings.folderHistory[entry]))
            PostMessageA(v->window, kMsgViewerHistory, WPARAM(entry), 0);
    }
    v->historyBusy = false;
    return 0;
}

// The viewer's commands: X(id, handler). Every one but Stop waits while
// thumbnails load.
#define ORV_VIEWER_COMMANDS(X)                                                                     \
    X(IDV_COPY, [](ViewerState* v, WORD id, WORD) { return OnCopyOrMove(v, id); })                 \
    X(IDV_MOVE, [](ViewerState* v, WORD id, WORD) { return OnCopyOrMove(v, id); })                 \
    X(IDV_RENAME, [](ViewerState* v, WORD, WORD) { return OnRename(v); })                          \
    X(IDV_DELETE, [](ViewerState* v, WORD, WORD) { return OnDelete(v); })                          \
    X(IDV_OPTIONS, [](ViewerState* v, WORD, WORD) { return OnViewerOptions(v); })                  \
    X(IDV_STOP, [](ViewerState* v, WORD, WORD) { return OnStop(v); })                              \
    X(IDC_VIEWER_HISTORY, [](ViewerState* v, WORD, WORD code) { return OnHistoryCommand(v, code); })

using ViewerCommand = LRESULT (*)(ViewerState* v, WORD id, WORD code);

// Wraps each handler in a function of the command table's signature that first looks up the
// window's state. A command that comes while thumbnails load is dropped, not queued. Commas in a
// handler's body must stand inside parentheses, because braces do not stop the preprocessor from
// splitting macro arguments there.
#define ORV_VIEWER_HANDLER(id, body)                                                               \
    {WORD(id), [](HWND window, WORD cmd, WORD code, LPARAM) -> LRESULT {                           \
         ViewerState* v = ViewerOf(window);                                                        \
         if (!v || (v->loading && cmd != IDV_STOP)) return 0;                                      \
         return ViewerCommand(body)(v, cmd, code);                                                 \
     }},
const CommandEntry kViewerCommands[] = {ORV_VIEWER_COMMANDS(ORV_VIEWER_HANDLER)};
#undef ORV_VIEWER_HANDLER
const CommandTable kViewerCommandTable = {ORV_TABLE_SIZE(kViewerCommands), kViewerCommands,
                                          kDefaultWindowProc};

// The toolbar: a separator before each of the six buttons, image n for
// command 100 + n.
HWND CreateViewerToolbar(HWND window, HBITMAP* art) {
    // Button i takes slot 2i + 1 and its separator slot 2i: for i = 2, slot 4 is the separator and
    // slot 5 shows image 2 and sends IDV_COPY + 2. The six command ids must therefore stay
    // consecutive and in the order of the pictures.
    TBBUTTON buttons[12] = {};
    for (int i = 0; i < 6; ++i) {
        buttons[2 * i].fsStyle = TBSTYLE_SEP;
        buttons[2 * i + 1].iBitmap = i;
        buttons[2 * i + 1].idCommand = IDV_COPY + i;
        buttons[2 * i + 1].fsState = TBSTATE_ENABLED;
        buttons[2 * i + 1].fsStyle = TBSTYLE_BUTTON;
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // 16 x 16 pictures at 96 dots per inch, enlarged above it.
    constexpr int kPictureSize = 16;
    *art = UiScaledToolbarArt(instance, IDB_VIEWER_TOOLBAR, 6, kPictureSize);
    // Without scaled art the buttons keep the plain picture size, to match the bitmap resource
    // that the toolbar then loads itself.
    const int size = *art ? UiScale(kPictureSize) : kPictureSize;
    // At 96 dots per inch the toolbar takes the height its buttons give it;
    // above, its padding does not grow with the pictures, so it is given the
    // strip's height outright and the meter and history list fit in it.
    const DWORD placed = *art ? CCS_NORESIZE | CCS_NOPARENTALIGN : 0;
    // The picture source is either a null module with a bitmap handle or a module with a resource
    // id, so these two arguments must change together. The count of 12 includes the separators.
    return CreateToolbarEx(window, WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | placed,
                           IDC_VIEWER_TOOLBAR, 6, *art ? nullptr : instance,
                           *art ? reinterpret_cast<UINT_PTR>(*art) : UINT_PTR(IDB_VIEWER_TOOLBAR),
                           buttons, 12, size, size, size, size, sizeof(TBBUTTON));
}

HWND CreateChild(DWORD exStyle, const char* cls, DWORD style, const scan::Box& b, HWND parent,
                 int id) {
    return CreateWindowExA(exStyle, cls, "", WS_CHILD | WS_VISIBLE | style, b.x, b.y, b.width,
                           b.height, parent, reinterpret_cast<HMENU>(INT_PTR(id)),
                           GetModuleHandleA(nullptr), nullptr);
}

// Takes the split between tree and list from the tree's present width, so dragging the tree's
// border is what moves the split.
void LayOut(ViewerState* v) {
    RECT client, tree;
    GetClientRect(v->window, &client);
    GetWindowRect(v->tree, &tree);
    const scan::ViewerLayout l =
        scan::LayOutViewer(client.right, client.bottom, int(tree.right - tree.left),
                           UiScale(scan::kViewerToolbarHeight));
    MoveWindow(v->toolbar, l.toolbar.x, l.toolbar.y, l.toolbar.width, l.toolbar.height, TRUE);
    MoveWindow(v->tree, l.tree.x, l.tree.y, l.tree.width, l.tree.height, TRUE);
    // Read back after the move, because OnNotify compares the tree with this rectangle; a stale
    // one would start another layout at each repaint of the tree.
    GetWindowRect(v->tree, &v->lastTreeRect);
    MoveWindow(v->list, l.list.x, l.list.y, l.list.width, l.list.height, TRUE);
}

// Creates the state and the child windows. The window owns the state through its user data.
// Returning -1 makes Windows destroy the window, and OnDestroy then frees whatever was made so
// far.
LRESULT OnCreate(HWND window, UINT, WPARAM, LPARAM) {
    auto* v = new ViewerState{};
    v->window = window;
    v->folderOnIcon = v->folderOffIcon = v->driveIcon = -1;
    // Must come before the children are created: they can notify this window during their own
    // creation, and ViewerOf finds the state here.
    SetWindowLongPtrA(window, GWLP_USERDATA, LONG_PTR(v));
    v->toolbar = CreateViewerToolbar(window, &v->toolbarArt);
    const scan::ToolbarChildren tc = scan::LayOutToolbarChildren(gUi.screenWidth, UiDpi());
    // The meter and the history list are children of the toolbar, which passes their WM_COMMAND
    // messages on to this window.
    v->meter = CreateChild(WS_EX_CLIENTEDGE, "STATIC", SS_BLACKRECT, tc.meter, v->toolbar,
                           IDC_VIEWER_METER);
    v->history = CreateChild(0, "COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, tc.history, v->toolbar,
                             IDC_VIEWER_HISTORY);
    if (gUi.smallFont) SendMessageA(v->history, WM_SETFONT, WPARAM(gUi.smallFont), FALSE);
    FillHistoryList(v, 0);
    RECT client;
    GetClientRect(window, &client);
    // The tree does not exist yet, so its width comes from the constant instead of from its window
    // as in LayOut.
    const scan::ViewerLayout l = scan::LayOutViewer(
        client.right, client.bottom, UiScale(kTreeStartWidth), UiScale(scan::kViewerToolbarHeight));
    v->list = CreateChild(WS_EX_CLIENTEDGE, WC_LISTVIEWA,
                          LVS_ICON | LVS_SINGLESEL | LVS_SORTASCENDING | WS_HSCROLL | WS_VSCROLL |
                              WS_BORDER,
                          l.list, window, IDC_VIEWER_LIST);
    SendMessageA(v->list, LVM_SETBKCOLOR, 0, LPARAM(gUi.systemColours[1]));
    v->tree = CreateChild(WS_EX_CLIENTEDGE, WC_TREEVIEWA,
                          TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS |
                              WS_BORDER | WS_THICKFRAME,
                          l.tree, window, IDC_VIEWER_TREE);
    if (!v->toolbar || !v->meter || !v->history || !v->list || !v->tree) return -1;
    GetWindowRect(v->tree, &v->lastTreeRect);
    gViewerWindow = window;
    FillDriveTree(v);
    return 0;
}

LRESULT OnSize(HWND window, UINT, WPARAM wParam, LPARAM) {
    ViewerState* v = ViewerOf(window);
    // A minimized window has no client area to lay out. Skipping it leaves the tree the width that
    // the next layout reads.
    if (v && v->tree && wParam != SIZE_MINIMIZED) LayOut(v);
    return 0;
}

LRESULT OnCommand(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    return DispatchCommandTable(&kViewerCommandTable, window, wParam, lParam);
}

// The tooltip of a button: its string up to a ';'; what follows goes to
// the editor's status bar.
LRESULT OnToolTip(const NMHDR* hdr) {
    char text[256];
    // The command id doubles as the id of the button's help string. Without such a string the
    // request is left unanswered.
    if (LoadStringA(GetModuleHandleA(nullptr), UINT(hdr->idFrom), text, sizeof text) <= 0) return 0;
    char tip[scan::kTooltipChars + 1];
    const char* status = nullptr;
    scan::SplitHelpString(text, tip, sizeof tip, &status);
    // A string with no second part leaves the status bar as it was.
    if (status && *status) SetStatusText(status, 0, 0);
    // The request comes in an ANSI or a wide form and the reply must match it. Both replies copy
    // the text into the structure's own buffer, because tip is gone once this function returns.
    if (hdr->code == TTN_NEEDTEXTA) {
        auto* d = reinterpret_cast<NMTTDISPINFOA*>(const_cast<NMHDR*>(hdr));
        lstrcpynA(d->szText, tip, sizeof d->szText);
        d->lpszText = d->szText;
    } else {
        auto* d = reinterpret_cast<NMTTDISPINFOW*>(const_cast<NMHDR*>(hdr));
        MultiByteToWideChar(CP_ACP, 0, tip, -1, d->szText, ARRAYSIZE(d->szText));
        d->lpszText = d->szText;
    }
    return 0;
}

// The file name of the selected thumbnail; empty without a selection.
void TakeSelectedName(ViewerState* v) {
    v->selectedName.clear();
    const LRESULT item = SendMessageA(v->list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED);
    if (item < 0) return;
    LVITEMA it{};
    it.mask = LVIF_PARAM;
    it.iItem = int(item);
    if (!SendMessageA(v->list, LVM_GETITEMA, 0, LPARAM(&it))) return;
    // The list sorts its items, so a row number says nothing about the place in shown; the item's
    // lParam carries that index and is checked against the present size.
    if (it.lParam >= 0 && size_t(it.lParam) < v->shown.size())
        v->selectedName = v->shown[it.lParam];
}

// Tooltip requests are answered first, even while the tree expands or thumbnails load. All other
// notifications are ignored while expanding is set, and those of the list also during loading.
LRESULT OnNotify(HWND window, UINT, WPARAM, LPARAM lParam) {
    ViewerState* v = ViewerOf(window);
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (!v || !hdr) return 0;
    if (hdr->code == TTN_NEEDTEXTA || hdr->code == TTN_NEEDTEXTW) return OnToolTip(hdr);
    if (v->expanding) return 0;
    if (hdr->hwndFrom == v->tree) {
        switch (hdr->code) {
        case TVN_ITEMEXPANDEDA:
            return OnTreeItemExpanded(v, reinterpret_cast<const NMTREEVIEWA*>(hdr));
        case TVN_SELCHANGEDA:
            return OnTreeSelChanged(v, reinterpret_cast<const NMTREEVIEWA*>(hdr));
        // The tree has a sizing border of its own, and its repaint is the sign that the user
        // dragged it. The rectangles are in screen coordinates, so moving the whole viewer also
        // counts as a change and costs one layout, after which they match again.
        case NM_CUSTOMDRAW: {
            RECT r;
            GetWindowRect(v->tree, &r);
            if (!EqualRect(&r, &v->lastTreeRect)) LayOut(v);
            return CDRF_DODEFAULT;
        }
        }
        return 0;
    }
    if (hdr->hwndFrom == v->list && !v->loading) {
        if (hdr->code == NM_CLICK) TakeSelectedName(v);
        if (hdr->code == NM_DBLCLK) {
            // The name is taken again here, so that a double-click opens the item selected now and
            // not one remembered from an earlier click.
            TakeSelectedName(v);
            if (!v->selectedName.empty()) OpenFromViewer(v);
        }
    }
    return 0;
}

LRESULT OnHistoryMessage(HWND window, UINT, WPARAM wParam, LPARAM) {
    ViewerState* v = ViewerOf(window);
    // This message was posted, so loading may have begun since OnHistoryCommand checked; the index
    // is also tested before it is used on the array.
    if (!v || v->loading || wParam >= WPARAM(scan::kFolderHistoryCount)) return 0;
    // A copy: selecting the folder rewrites the history.
    const std::string folder(gSettings.folderHistory[wParam],
                             strnlen(gSettings.folderHistory[wParam], scan::kFolderHistoryBytes));
    // The entry may have been rewritten between posting and arrival, so it is tested again.
    if (!scan::HistoryEntryCounts(folder.c_str())) return 0;
    SelectTreePath(v, folder.c_str(), true);
    InvalidateRect(v->tree, nullptr, TRUE);
    return 0;
}

LRESULT OnThumbnailsReadyMessage(HWND window, UINT, WPARAM, LPARAM) {
    ViewerState* v = ViewerOf(window);
    return v ? OnThumbnailsReady(v) : 0;
}

LRESULT OnClose(HWND window, UINT, WPARAM, LPARAM) {
    DestroyWindow(window);
    return 0;
}

// Also reached when the main window (the owner) goes first.
LRESULT OnDestroy(HWND window, UINT, WPARAM, LPARAM) {
    // Null when OnCreate never stored a state; there is then nothing to free.
    ViewerState* v = ViewerOf(window);
    if (!v) return 0;
    // Comes first, while the state and the child windows still exist: a parent gets WM_DESTROY
    // before its children are destroyed.
    CancelThumbnails(v);
    // From here on ViewerOf returns null, so notifications the children send while they are being
    // destroyed do not reach the deleted state.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    // A tree view does not free its image list and outlives this call, so the list is detached
    // before it is destroyed. The tree can be null when OnCreate failed part way.
    if (v->tree) SendMessageA(v->tree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    if (v->treeImages) ImageList_Destroy(v->treeImages);
    // The toolbar holds its own copy of the pictures.
    if (v->toolbarArt) DeleteObject(v->toolbarArt);
    delete v;
    // After a failed OnCreate this window was never recorded, hence the comparison.
    if (gViewerWindow == window) gViewerWindow = nullptr;
    return 0;
}

const MessageEntry kViewerMessages[] = {
    {WM_CREATE, OnCreate},
    {WM_SIZE, OnSize},
    {WM_COMMAND, OnCommand},
    {WM_NOTIFY, OnNotify},
    {WM_CLOSE, OnClose},
    {WM_DESTROY, OnDestroy},
    {kMsgViewerHistory, OnHistoryMessage},
    {kMsgThumbnailsReady, OnThumbnailsReadyMessage},
};
const MessageTable kViewerMessageTable = {ORV_TABLE_SIZE(kViewerMessages), kViewerMessages,
                                          kDefaultWindowProc};

LRESULT CALLBACK ViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kViewerMessageTable, window, message, wParam, lParam);
}

} // namespace

// Returns the state of a viewer window, and null for a null handle, a window of another class, or
// a viewer whose state is not yet stored or already freed. Callers must test the result.
ViewerState* ViewerOf(HWND window) {
    if (!window || window != gViewerWindow) {
        // During WM_CREATE the handle is not known yet.
        char cls[16];
        if (!window || !GetClassNameA(window, cls, sizeof cls) || lstrcmpA(cls, kViewerClass) != 0)
            return nullptr;
    }
    // The user data is zero until OnCreate fills it, so messages that come before WM_CREATE get
    // null.
    return reinterpret_cast<ViewerState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Rebuilds the list and selects the row of history entry select, or the first row if that entry
// was skipped. With entries 0, 2 and 3 in use and select = 2, entry 0 takes row 0 provisionally,
// then entry 2 replaces it with row 1, and entry 3 changes nothing.
void FillHistoryList(ViewerState* v, int select) {
    SendMessageA(v->history, CB_RESETCONTENT, 0, 0);
    int selectRow = -1;
    for (int i = 0; i < scan::kFolderHistoryCount; ++i) {
        // One byte longer than a stored entry, which may fill all its bytes without a terminator.
        char entry[scan::kFolderHistoryBytes + 1] = {};
        std::memcpy(entry, gSettings.folderHistory[i], scan::kFolderHistoryBytes);
        if (!scan::HistoryEntryCounts(entry)) continue;
        // The combo box is created without sorting, so rows are appended and a remembered
        // selectRow stays right while more are added.
        const LRESULT row = SendMessageA(v->history, CB_ADDSTRING, 0, LPARAM(entry));
        if (row < 0) continue;
        SendMessageA(v->history, CB_SETITEMDATA, WPARAM(row), LPARAM(i));
        if (i == select || selectRow < 0) selectRow = int(row);
        if (i == select) select = -2; // found: keep this row
    }
    // Setting the selection by message sends no notification, so filling the list does not trigger
    // OnHistoryCommand.
    if (selectRow >= 0) SendMessageA(v->history, CB_SETCURSEL, WPARAM(selectRow), 0);
}

// Returns nonzero when the class is ready for use. The 1 given for a class that is already
// registered is not its real atom, so the result serves only as a yes or no.
ATOM RegisterViewerClass(HINSTANCE instance) {
    WNDCLASSA existing;
    if (GetClassInfoA(instance, kViewerClass, &existing)) return ATOM(1);
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ViewerProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour used as a class brush is given as its index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_MENU + 1);
    wc.lpszClassName = kViewerClass;
    // Tried twice: a first failure can be a passing shortage.
    ATOM atom = RegisterClassA(&wc);
    if (!atom) atom = RegisterClassA(&wc);
    return atom;
}

LRESULT OnViewerCommand(HWND mainWindow, WORD, WORD, LPARAM) {
    // An open viewer is brought to the front, restored first if it is minimized.
    if (gViewerWindow) {
        ShowWindow(gViewerWindow, IsIconic(gViewerWindow) ? SW_RESTORE : SW_SHOW);
        SetForegroundWindow(gViewerWindow);
        return 0;
    }
    InitCommonControls();
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HWND w = nullptr;
    if (RegisterViewerClass(instance))
        w = CreateWindowExA(WS_EX_CLIENTEDGE, kViewerClass, kViewerTitle,
                            WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                                WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_MAXIMIZE,
                            0, 0, 600, 400, mainWindow, nullptr, instance, nullptr);
    // CreateWindowExA runs OnCreate before it returns, so a missing child window ends here too, as
    // does a failed class registration.
    if (!w) MessageBoxA(mainWindow, kNoViewerText, nullptr, MB_OK);
    return 0;
}

HWND ViewerWindow() {
    return gViewerWindow;
}

// Does nothing while no viewer is open, since ViewerOf returns null for a null handle.
void ViewerSysColorChange(COLORREF buttonFace) {
    ViewerState* v = ViewerOf(gViewerWindow);
    if (!v) return;
    SendMessageA(v->list, LVM_SETBKCOLOR, 0, LPARAM(buttonFace));
    // Windows sends this message to top-level windows only, so the tree has to be told by hand.
    SendMessageA(v->tree, WM_SYSCOLORCHANGE, 0, 0);
}
