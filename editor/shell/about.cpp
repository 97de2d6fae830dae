// The About box: what the product is, the maker's other programs, and two
// buttons that open the maker's web pages in the user's browser.
#include "shell/about.h"

#include <commctrl.h>
#include <shellapi.h>

#include "resource.h"
#include "ui/dispatch.h"
#include "ui/ui.h"

namespace {

// Runs a modal About box through two dispatch tables, one for messages and one for commands.
// OnAuthorCommand starts the dialog, AboutProc hands its messages to the message table, and
// WM_COMMAND goes on to the command table. The program list is filled once, while the dialog
// initialises. A site button opens its address through the replaceable pointer gOpenWebAddress,
// which starts out as this ShellExecuteA wrapper, and closes the dialog only if that succeeds.
HINSTANCE OpenWithShell(HWND owner, const char* address) {
    return ShellExecuteA(owner, "open", address, nullptr, nullptr, SW_SHOW);
}

constexpr int kListColumnWidth = 600;

const char* const kOtherPrograms[] = {
    "Orvane Palette Studio - palettes for 256-colour pictures",
    "Orvane Thumbnail Browser - folders of pictures at a glance",
    "Orvane Icon Maker - icons and cursors",
    "Orvane Screen Ruler - measures anything on the screen",
    "Orvane Batch Converter - many pictures to another format at once",
    "Orvane Colour Picker - the colour under the mouse",
    "Orvane Slide Show - pictures one after another, full screen",
    "Orvane Font Viewer - every installed font side by side",
    "Orvane Label Printer - labels and cards from pictures",
};

void FillProgramList(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_AUTHOR_PROGRAMS);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = kListColumnWidth;
    column.pszText = const_cast<char*>("Other Author softwares");
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, LPARAM(&column));
    // The list owns the image list (it is destroyed with the list).
    HIMAGELIST images = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR32, 1, 1);
    HICON icon =
        static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), "APPICON", IMAGE_ICON, 16, 16, 0));
    // ImageList_AddIcon returns the new image's index, or -1 on failure. On any failure the
    // half-made image list is destroyed here, because no list view has taken it over yet, and null
    // then marks the failure for the return below.
    if (!images || !icon || ImageList_AddIcon(images, icon) < 0) {
        if (images) ImageList_Destroy(images);
        images = nullptr;
        MessageBoxA(gUi.mainWindow, "Can't create image list", "", MB_ICONERROR);
    }
    // The image list keeps its own copy of the picture, so the loaded icon is released on success
    // and failure alike.
    if (icon) DestroyIcon(icon);
    // Without images the list keeps its column heading but gets no rows.
    if (!images) return;
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL, LPARAM(images));
    int row = 0;
    for (const char* name : kOtherPrograms) {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        // Rows are numbered 0 to 8 in array order, and each shows image 0, the only one added.
        item.iItem = row++;
        item.pszText = const_cast<char*>(name);
        item.iImage = 0;
        SendMessageA(list, LVM_INSERTITEMA, 0, LPARAM(&item));
    }
}

LRESULT OnInitDialog(HWND dialog, UINT, WPARAM, LPARAM) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    FillProgramList(dialog);
    return TRUE;
}

LRESULT OnSiteButton(HWND dialog, WORD id, WORD, LPARAM) {
    // Any id other than IDC_AUTHOR_SITE1 selects the second address, so a third button would need
    // its own case here.
    const char* address = kAuthorAddresses[id == IDC_AUTHOR_SITE1 ? 0 : 1];
    HWND main = gUi.mainWindow;
    // ShellExecuteA reports success as a value above 32. A result of 2 (file not found) therefore
    // shows the message and leaves the dialog open for another try.
    if (INT_PTR(gOpenWebAddress(main, address)) <= 32) {
        MessageBoxA(dialog, "Error while opening Netscape.exe or Iexplore.exe", "", MB_OK);
        return 0;
    }
    EndDialog(dialog, 1);
    if (main) ShowWindow(main, SW_MINIMIZE);
    return 0;
}

LRESULT OnClose(HWND dialog, WORD, WORD, LPARAM) {
    EndDialog(dialog, 1);
    return 0;
}

// IDCANCEL also arrives from the Esc key and the caption's close box, so it shares OnClose with
// OK.
const CommandEntry kAboutCommands[] = {{IDC_AUTHOR_SITE1, OnSiteButton},
                                       {IDC_AUTHOR_SITE2, OnSiteButton},
                                       {IDOK, OnClose},
                                       {IDCANCEL, OnClose}};
const CommandTable kAboutCommandTable = {ORV_TABLE_SIZE(kAboutCommands), kAboutCommands,
                                         kDefaultReturnZero};

LRESULT OnCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    return DispatchCommandTable(&kAboutCommandTable, dialog, wParam, lParam);
}

const MessageEntry kAboutMessages[] = {{WM_INITDIALOG, OnInitDialog}, {WM_COMMAND, OnCommand}};
const MessageTable kAboutMessageTable = {ORV_TABLE_SIZE(kAboutMessages), kAboutMessages,
                                         kDefaultReturnZero};

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kAboutMessageTable, dialog, message, wParam, lParam);
}

} // namespace

const char* const kAuthorAddresses[2] = {"http://www.orvane.example/",
                                         "http://www.orvane.example/downloads/"};

HINSTANCE (*gOpenWebAddress)(HWND owner, const char* address) = OpenWithShell;

LRESULT OnAuthorCommand(HWND window, WORD, WORD, LPARAM) {
    DialogBoxParamA(GetModuleHandleA(nullptr), "DIALOGAUTHOR", window, AboutProc, 0);
    return 0;
}
