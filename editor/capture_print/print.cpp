// File > Print, Page Setup and Printer Setup: the system's print dialogs,
// the editor's PageSetupBox, and the print job with its modeless cancel
// dialog. A page is painted by the view's paint function, as the image
// window paints the picture.
#include <windows.h>
#include <commdlg.h>

#include <climits>
#include <initializer_list>

#include "capture_print/capture_print.h"
#include "capture_print/print_core.h"
#include "document/document.h"
#include "msgids.h"
#include "orvlib.h"
#include "resource.h"
#include "ui/dispatch.h"
#include "ui/statusbar.h"
#include "ui/ui.h"
#include "view/imagewin_core.h"
#include "view/paint.h"

namespace {

// PrintDlgA has the system's calling convention, which on 32-bit Windows differs from that of
// gRunPrintDialog, so the pointer needs this function in between.
BOOL RunSystemPrintDialog(PRINTDLGA* dialog) {
    return PrintDlgA(dialog);
}

constexpr char kJobName[] = "TESSIV-PRINT";
constexpr int kCommandTextChars = 51; // a command's status text: at most 50 characters

// Shared by all the print commands and dialogs. The size choice, printer handles and flags last
// from one command to the next, while abortFlag and abortWindow serve the running job.
struct PrintState {
    int sizeMode = scan::kPrintComputeSize;
    int customX = 0, customY = 0;
    HGLOBAL devMode = nullptr, devNames = nullptr; // the printer last chosen
    DWORD flags = PD_RETURNDC | PD_SHOWHELP;
    // Raised by OnAbortCommand, or by AbortProc when the program quits. It stays raised after the
    // job, so PrintDocumentImage clears it before the next one.
    volatile bool abortFlag = false;
    // Null except while a job runs. AbortProc takes null to mean that there is nothing to cancel
    // with.
    HWND abortWindow = nullptr;
};
PrintState gPrint;

// Called only after the dialog returned true. From then on gPrint holds the handles, until a later
// dialog replaces them or ResetPrinting frees them.
void KeepPrinter(const PRINTDLGA& pd) {
    // The dialog frees or reuses the handles it was given and hands back
    // the ones to keep.
    gPrint.devMode = pd.hDevMode;
    gPrint.devNames = pd.hDevNames;
}

// The command's help string in the status bar while it runs.
void ShowCommandText(WORD id) {
    char text[kCommandTextChars];
    // The command's id is also its string's id: command 50008 loads string 50008. LoadStringA cuts
    // a longer text to the buffer and returns 0 when there is none.
    if (LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text) <= 0)
        lstrcpynA(text, "Unknown Command", sizeof text);
    SetStatusText(text, 0, 0);
}

void ShowNormalText() {
    SetStatusText(gUi.resourceName, 0, 0);
}

void CentreOverOwner(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (!owner) return;
    RECT o, d;
    GetWindowRect(owner, &o);
    GetWindowRect(dialog, &d);
    HDC dc = GetDC(dialog);
    // The size comes from the dialog's own device context, or from the system metrics if none
    // could be had.
    const int screenW = dc ? GetDeviceCaps(dc, HORZRES) : GetSystemMetrics(SM_CXSCREEN);
    const int screenH = dc ? GetDeviceCaps(dc, VERTRES) : GetSystemMetrics(SM_CYSCREEN);
    if (dc) ReleaseDC(dialog, dc);
    const scan::DialogPlace p =
        scan::CentreOver(o.left, o.top, o.right - o.left, o.bottom - o.top, d.right - d.left,
                         d.bottom - d.top, screenW, screenH);
    SetWindowPos(dialog, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// PageSetupBox.

void EnableCustomEdits(HWND dialog, bool on) {
    for (int id : {IDC_PAGE_X, IDC_PAGE_Y, IDC_PAGE_DOUBLE})
        EnableWindow(GetDlgItem(dialog, id), on);
}

LRESULT OnPageInit(HWND dialog, UINT, WPARAM, LPARAM) {
    // With no picture there is no size to show, so the controls keep what the dialog template
    // gives them.
    if (!HasImage()) return TRUE;
    CentreOverOwner(dialog);
    // sizeMode holds a radio button's id, 200 to 202, so it can be passed on directly.
    CheckRadioButton(dialog, IDC_PAGE_COMPUTE, IDC_PAGE_CUSTOM, gPrint.sizeMode);
    // The picture's own size, whatever custom size was kept before.
    SetDlgItemInt(dialog, IDC_PAGE_X, UINT(gDocument.image.width), TRUE);
    SetDlgItemInt(dialog, IDC_PAGE_Y, UINT(gDocument.image.height), TRUE);
    EnableCustomEdits(dialog, gPrint.sizeMode == scan::kPrintCustomSize);
    return TRUE;
}

// Changes the controls only. The choice reaches gPrint in OnPageOk, so Cancel drops it.
LRESULT OnPageRadio(HWND dialog, WORD id, WORD, LPARAM) {
    CheckRadioButton(dialog, IDC_PAGE_COMPUTE, IDC_PAGE_CUSTOM, id);
    EnableCustomEdits(dialog, id == IDC_PAGE_CUSTOM);
    return 0;
}

// An empty field leaves the kept value alone. Text that is not a number reads as 0, which
// ComputePageTarget later refuses in custom mode.
void ReadCustomEdit(HWND dialog, int id, int* value) {
    if (GetWindowTextLengthA(GetDlgItem(dialog, id)) > 0)
        *value = int(GetDlgItemInt(dialog, id, nullptr, TRUE));
}

LRESULT OnPageOk(HWND dialog, WORD, WORD, LPARAM) {
    // Relies on the three radio ids being consecutive. If none is checked, the earlier mode stays.
    for (int id = IDC_PAGE_COMPUTE; id <= IDC_PAGE_CUSTOM; ++id)
        if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) gPrint.sizeMode = id;
    // Read in every mode, even when the fields are disabled, so the custom size is replaced
    // whichever button is chosen.
    ReadCustomEdit(dialog, IDC_PAGE_X, &gPrint.customX);
    ReadCustomEdit(dialog, IDC_PAGE_Y, &gPrint.customY);
    EndDialog(dialog, 1);
    return 0;
}

LRESULT OnPageCancel(HWND dialog, WORD, WORD, LPARAM) {
    EndDialog(dialog, 0);
    return 0;
}

const CommandEntry kPageCommands[] = {
    {IDC_PAGE_COMPUTE, OnPageRadio}, {IDC_PAGE_FIT, OnPageRadio},
    {IDC_PAGE_CUSTOM, OnPageRadio},  {IDOK, OnPageOk},
    {IDCANCEL, OnPageCancel},
};
const CommandTable kPageCommandTable = {ORV_TABLE_SIZE(kPageCommands), kPageCommands,
                                        kDefaultReturnZero};

LRESULT OnPageCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    return DispatchCommandTable(&kPageCommandTable, dialog, wParam, lParam);
}

LRESULT OnPageClose(HWND dialog, UINT, WPARAM, LPARAM) {
    EndDialog(dialog, 0);
    return TRUE;
}

const MessageEntry kPageMessages[] = {
    {WM_INITDIALOG, OnPageInit}, {WM_COMMAND, OnPageCommand}, {WM_CLOSE, OnPageClose}};
const MessageTable kPageMessageTable = {ORV_TABLE_SIZE(kPageMessages), kPageMessages,
                                        kDefaultReturnZero};

INT_PTR CALLBACK PageSetupProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kPageMessageTable, dialog, message, wParam, lParam);
}

// AbortDlg: any command (its Cancel button) stops the job.

LRESULT OnAbortInit(HWND dialog, UINT, WPARAM, LPARAM) {
    CentreOverOwner(dialog);
    SetFocus(GetDlgItem(dialog, IDCANCEL));
    // FALSE tells the dialog manager to keep the focus just set. TRUE would let it move the focus
    // to its default control.
    return FALSE;
}

// Only raises the flag. AbortProc or PrintPages notices it, and PrintDocumentImage destroys the
// dialog once the job has been ended.
LRESULT OnAbortCommand(HWND, UINT, WPARAM, LPARAM) {
    gPrint.abortFlag = true;
    return TRUE;
}

const MessageEntry kAbortMessages[] = {{WM_INITDIALOG, OnAbortInit}, {WM_COMMAND, OnAbortCommand}};
const MessageTable kAbortMessageTable = {ORV_TABLE_SIZE(kAbortMessages), kAbortMessages,
                                         kDefaultReturnZero};

INT_PTR CALLBACK AbortDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kAbortMessageTable, dialog, message, wParam, lParam);
}

// Called by the printer driver while it spools, and by the job between
// pages: the cancel dialog gets its messages, and the answer is whether
// to go on.
BOOL CALLBACK AbortProc(HDC, int) {
    // StartDocA runs before the dialog exists, and a call from the driver at that point must not
    // stop the job.
    if (!gPrint.abortWindow) return TRUE;
    MSG msg;
    // The flag is tested before each message is taken, so after a Cancel the rest stay in the
    // queue for the main loop.
    while (!gPrint.abortFlag && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The program is ending: stop the job and leave the quit for
            // the main loop.
            PostQuitMessage(int(msg.wParam));
            gPrint.abortFlag = true;
            break;
        }
        // Gives the dialog its keyboard handling, such as Escape for Cancel. A message it has used
        // must not be dispatched a second time.
        if (!IsDialogMessageA(gPrint.abortWindow, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return !gPrint.abortFlag;
}

// One page: the picture at the size Page Setup chose, from the page's
// top-left corner.
bool PrintPage(HDC dc) {
    // PrintDocumentImage can be called without the check OnPrintCommand makes, so each page makes
    // its own.
    if (!HasImage()) return false;
    const ImageRecord& image = gDocument.image;
    const scan::PrinterPage page = {GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES),
                                    GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY)};
    scan::PageTarget target;
    // A custom size of 0 ends here, which fails the page and with it the whole job.
    if (!scan::ComputePageTarget(gPrint.sizeMode, gPrint.customX, gPrint.customY, image.width,
                                 image.height, page, &target))
        return false;
    PictureView view;
    view.level = scan::kZoomOneToOne;
    // First the rectangle on the page in printer dots, then the part of the picture that fills it,
    // here all of it.
    view.g = {0, 0, target.width, target.height, 0, 0, image.width, image.height};
    const RECT area = {0, 0, target.width, target.height};
    // The whole picture goes to the printer in one stretch: no screen to
    // keep the source within.
    return PaintPicture(dc, area, image, nullptr, view, Margins::kSkip, INT_MAX, INT_MAX, nullptr);
}

// Decides how PrintDocumentImage closes the job: only kDone keeps it, and only kFailed shows the
// general error message.
enum class JobEnd { kDone, kCancelled, kFailed };

// Prints the same page once per copy within one job, so 3 copies make 3 pages. The first page that
// does not succeed ends the loop.
JobEnd PrintPages(HDC printer, int copies) {
    ProgressBegin(copies);
    JobEnd end = JobEnd::kDone;
    for (int copy = 1; copy <= copies; ++copy) {
        // Handles waiting messages first, so a Cancel pressed between two pages takes effect
        // before the next one starts.
        if (!AbortProc(printer, 0)) {
            end = JobEnd::kCancelled;
            break;
        }
        if (StartPage(printer) <= 0) {
            MessageBoxA(gUi.imageWindow, "Start Page FAIL", "", MB_OK);
            end = JobEnd::kFailed;
            break;
        }
        const bool printed = PrintPage(printer);
        // EndPage fails as well when the abort procedure stopped the job.
        const bool ended = EndPage(printer) > 0;
        if (!printed || !ended) {
            // A cancelled page and a broken one both fail above. The flag tells them apart, so a
            // Cancel brings no error message.
            end = gPrint.abortFlag ? JobEnd::kCancelled : JobEnd::kFailed;
            break;
        }
        ProgressStep();
        if (gTestSeamAfterPage) gTestSeamAfterPage(copy);
    }
    ProgressEnd();
    // Catches a Cancel that arrived during or after the last page, while the job can still be
    // thrown away.
    if (end == JobEnd::kDone && !AbortProc(printer, 0)) end = JobEnd::kCancelled;
    return end;
}

} // namespace

BOOL (*gRunPrintDialog)(PRINTDLGA* dialog) = RunSystemPrintDialog;
void (*gTestSeamAfterPage)(int copy) = nullptr;

// Takes over the printer DC and deletes it on every path where it is not null. The image window is
// disabled while messages are still being handled, much as under a modal dialog.
bool PrintDocumentImage(HDC printer, int copies) {
    if (!printer) return false;
    if (copies < 1) copies = 1;
    HCURSOR oldCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Has to be set before StartDocA for the system to use it in this job.
    SetAbortProc(printer, AbortProc);
    DOCINFOA doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = kJobName;
    if (StartDocA(printer, &doc) <= 0) {
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        KovMessages(gUi.mainWindow, MSG_PRINT_START_FAILED, nullptr, MB_ICONERROR);
        DeleteDC(printer);
        return false;
    }
    // A flag left from an earlier cancelled job would otherwise stop this one before its first
    // page.
    gPrint.abortFlag = false;
    gPrint.abortWindow = CreateDialogParamA(GetModuleHandleA(nullptr), "AbortDlg", gUi.imageWindow,
                                            AbortDialogProc, 0);
    if (!gPrint.abortWindow) {
        // The document has already been started at this point, so it is aborted before the DC
        // goes.
        AbortDoc(printer);
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        KovMessages(gUi.mainWindow, MSG_NO_ABORT_WINDOW, nullptr, MB_ICONERROR);
        DeleteDC(printer);
        return false;
    }
    ShowWindow(gPrint.abortWindow, SW_SHOWNORMAL);
    EnableWindow(gUi.imageWindow, FALSE);
    SetCursor(oldCursor);
    const JobEnd end = PrintPages(printer, copies);
    // Only a complete job reaches the spooler; a cancelled or failed one is
    // thrown away whole, so no page follows a Cancel.
    if (end == JobEnd::kDone)
        EndDoc(printer);
    else
        AbortDoc(printer);
    // Enabled before the dialog is destroyed. With its owner still disabled, Windows would
    // activate some other window instead.
    EnableWindow(gUi.imageWindow, TRUE);
    DestroyWindow(gPrint.abortWindow);
    gPrint.abortWindow = nullptr;
    DeleteDC(printer);
    if (end == JobEnd::kFailed)
        MessageBoxA(gUi.mainWindow, "An error was ocured while printing", "", MB_ICONERROR);
    return end == JobEnd::kDone;
}

LRESULT OnPrinterSetupCommand(HWND window, WORD id, WORD, LPARAM) {
    ShowCommandText(id);
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = window;
    pd.hDevMode = gPrint.devMode;
    pd.hDevNames = gPrint.devNames;
    pd.Flags = PD_PRINTSETUP | PD_SHOWHELP;
    // When the dialog returns false, gPrint keeps the handles it had.
    if (gRunPrintDialog(&pd)) KeepPrinter(pd);
    ShowNormalText();
    return 0;
}

LRESULT OnPageSetupCommand(HWND window, WORD id, WORD, LPARAM) {
    ShowCommandText(id);
    DialogBoxParamA(GetModuleHandleA(nullptr), "PageSetupBox", window, PageSetupProc, 0);
    ShowNormalText();
    return 0;
}

LRESULT OnPrintCommand(HWND, WORD id, WORD, LPARAM) {
    // Tested before the status text changes, so without an image the command has no effect.
    if (!HasImage()) return 0;
    ShowCommandText(id);
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = gUi.imageWindow;
    pd.hDevMode = gPrint.devMode;
    pd.hDevNames = gPrint.devNames;
    // gPrint.flags is whatever the last dialog handed back, so the request for a DC is added again
    // each time.
    pd.Flags = gPrint.flags | PD_RETURNDC;
    pd.nFromPage = pd.nToPage = pd.nMinPage = pd.nMaxPage = 1;
    pd.nCopies = 1;
    if (gRunPrintDialog(&pd)) {
        KeepPrinter(pd);
        gPrint.flags = pd.Flags;
        // From here PrintDocumentImage owns the DC and reports its own failures. Only the case
        // without a DC is reported here.
        if (pd.hDC)
            PrintDocumentImage(pd.hDC, pd.nCopies);
        else
            KovMessages(gUi.mainWindow, MSG_PRINT_START_FAILED, nullptr, MB_ICONERROR);
    }
    ShowNormalText();
    return 0;
}

PrintChoices CurrentPrintChoices() {
    return {gPrint.sizeMode, gPrint.customX, gPrint.customY};
}

void ResetPrinting() {
    // Both handles are freed before the assignment below overwrites them with null.
    if (gPrint.devMode) GlobalFree(gPrint.devMode);
    if (gPrint.devNames) GlobalFree(gPrint.devNames);
    gPrint = PrintState{};
}
