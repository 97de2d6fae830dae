// Image > Screen capture: dialog 2 chooses the whole screen or one window
// and a delay; the editor gets out of the way, waits, and the copy of the
// screen becomes the document's image.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "capture_print/capture_core.h"
#include "capture_print/capture_print.h"
#include "document/document.h"
#include "document/document_core.h"
#include "document/settings.h"
#include "imageio/formats_core.h"
#include "imageio/replace.h"
#include "imageio/save_prompt.h"
#include "orv/lockedblock.h"
#include "orv/pixbuf.h"
#include "resource.h"
#include "ui/dispatch.h"
#include "ui/help.h"
#include "ui/ui.h"

namespace {

constexpr DWORD kCaptureHelpContext = 354;
constexpr DWORD kRaiseWait = 50; // lets the chosen window come to the front

// Lives on OnCaptureCommand's stack while the modal dialog runs. OnInitDialog fills windows, and
// OnOk alone writes back a delay and a choice.
struct CaptureDialogState {
    uint32_t delay;
    HWND windows[scan::kCaptureMaxWindows + 1]; // [0] unused: the whole screen
    int chosen;                                 // 0 the whole screen
};

// number is at once the label the user sees, the combo box item's data and the index into windows.
// It moves on only once all three are stored, so a skipped window leaves no gap. The last number
// accepted is 98, which is also the last slot of windows.
void AddWindowEntry(HWND list, CaptureDialogState* s, HWND w, int* number) {
    if (*number > scan::kCaptureMaxWindows || !IsWindowVisible(w)) return;
    char title[256] = "";
    GetWindowTextA(w, title, sizeof title);
    char entry[300];
    // A title is cut to 255 characters by its buffer, so with a prefix as long as "98) " the entry
    // still fits in 300.
    std::snprintf(entry, sizeof entry, "%d) %s", *number, title[0] ? title : "Non-Title Window");
    // A negative answer is the combo box's error code. Returning here leaves number as it was, and
    // the next window takes it.
    const LRESULT at = SendMessageA(list, CB_ADDSTRING, 0, LPARAM(entry));
    if (at < 0) return;
    // The choice is read back from this data and not from the item's position, so it holds even if
    // the list orders its entries differently.
    SendMessageA(list, CB_SETITEMDATA, WPARAM(at), LPARAM(*number));
    s->windows[*number] = w;
    ++*number;
}

LRESULT OnInitDialog(HWND dialog, UINT, WPARAM, LPARAM lParam) {
    auto* s = KeepDialogState<CaptureDialogState>(dialog, lParam);
    SetDlgItemInt(dialog, IDC_CAPTURE_DELAY, s->delay, FALSE);
    HWND list = GetDlgItem(dialog, IDC_CAPTURE_WINDOWS);
    SendMessageA(list, CB_ADDSTRING, 0, LPARAM("<------> FULL SCREEN <------>"));
    SendMessageA(list, CB_SETITEMDATA, 0, 0);
    // The windows above and below the main window in the z-order.
    int number = 1;
    // The owner is the window the command was given. Both walks start from its neighbours, so it
    // is never listed itself.
    HWND main = GetWindow(dialog, GW_OWNER);
    if (!main) main = gUi.mainWindow;
    // The windows below are added first. When more than 98 are visible, those above are therefore
    // the first to be left out.
    for (HWND w = GetWindow(main, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
        if (w != dialog) AddWindowEntry(list, s, w, &number);
    for (HWND w = GetWindow(main, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
        if (w != dialog) AddWindowEntry(list, s, w, &number);
    s->chosen = 0;
    SendMessageA(list, CB_SETCURSEL, 0, 0);
    return TRUE;
}

// Writes the state only when the delay is valid. Otherwise the dialog stays open with the focus
// back on the delay field.
LRESULT OnOk(HWND dialog, WORD, WORD, LPARAM) {
    auto* s = DialogState<CaptureDialogState>(dialog);
    char text[32] = "";
    GetDlgItemTextA(dialog, IDC_CAPTURE_DELAY, text, sizeof text);
    uint32_t delay;
    if (!scan::ParseCaptureDelay(text, &delay)) {
        MessageBoxA(dialog, "You must type a value in range from 0 to 30000", "", MB_ICONERROR);
        SetFocus(GetDlgItem(dialog, IDC_CAPTURE_DELAY));
        return 0;
    }
    s->delay = delay;
    const LRESULT at = SendDlgItemMessageA(dialog, IDC_CAPTURE_WINDOWS, CB_GETCURSEL, 0, 0);
    // With nothing selected CB_GETCURSEL answers -1, which counts as the whole screen just as
    // position 0 does.
    const LRESULT number =
        at > 0 ? SendDlgItemMessageA(dialog, IDC_CAPTURE_WINDOWS, CB_GETITEMDATA, WPARAM(at), 0)
               : 0;
    // OnCaptureCommand uses chosen as an index into windows, so an error code of -1 or a number
    // past 98 must become 0 here.
    s->chosen = number > 0 && number <= scan::kCaptureMaxWindows ? int(number) : 0;
    CloseHelp();
    EndDialog(dialog, 1);
    return 0;
}

// Leaves the state alone. The result 0 makes OnCaptureCommand return before it keeps the delay or
// minimises the editor.
LRESULT OnCancel(HWND dialog, WORD, WORD, LPARAM) {
    CloseHelp();
    EndDialog(dialog, 0);
    return 0;
}

LRESULT OnHelp(HWND, WORD, WORD, LPARAM) {
    Help(kCaptureHelpContext);
    return 0;
}

const CommandEntry kCaptureCommands[] = {
    {IDOK, OnOk}, {IDCANCEL, OnCancel}, {IDC_HELP_BUTTON, OnHelp}};
const CommandTable kCaptureCommandTable = {ORV_TABLE_SIZE(kCaptureCommands), kCaptureCommands,
                                           kDefaultReturnZero};

LRESULT OnCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    return DispatchCommandTable(&kCaptureCommandTable, dialog, wParam, lParam);
}

// Goes through the Cancel command, so closing the dialog from its title bar also closes the help.
LRESULT OnClose(HWND dialog, UINT, WPARAM, LPARAM) {
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

const MessageEntry kCaptureMessages[] = {
    {WM_INITDIALOG, OnInitDialog}, {WM_COMMAND, OnCommand}, {WM_CLOSE, OnClose}};
const MessageTable kCaptureMessageTable = {ORV_TABLE_SIZE(kCaptureMessages), kCaptureMessages,
                                           kDefaultReturnZero};

INT_PTR CALLBACK CaptureDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kCaptureMessageTable, dialog, message, wParam, lParam);
}

// The device-independent copy of a screen bitmap: a new info block and
// pixel buffer, both null on failure.
bool BitmapToImage(HDC dc, HBITMAP bitmap, int width, int height, int bits, ImageRecord* out) {
    HGLOBAL info = NewInfoBlock();
    if (!info) return false;
    // Multiplied in 64 bits, since row bytes times height could pass the range of int.
    const uint64_t bytes = uint64_t(RowBytes(width, bits)) * uint64_t(height);
    BYTE* pixels = nullptr;
    bool ok = false;
    {
        // The inner braces end this object's life before the handle is freed or passed to
        // ImageFromParts below.
        orv::LockedInfo block(info);
        if (block.data) {
            orv::DibHeader& h = block.data->h;
            auto* bmi = reinterpret_cast<BITMAPINFO*>(block.data);
            h.biSize = sizeof(BITMAPINFOHEADER);
            h.biWidth = width;
            // A positive height asks GetDIBits for rows stored from the bottom up.
            h.biHeight = height;
            h.biPlanes = 1;
            h.biBitCount = WORD(bits);
            h.biCompression = BI_RGB;
            h.biClrUsed = 256;
            h.biSizeImage = uint32_t(bytes);
            // The first call fills an 8-bit image's table with the screen's
            // colours; it may rewrite the counts, which are put back.
            GetDIBits(dc, bitmap, 0, UINT(height), nullptr, bmi, DIB_RGB_COLORS);
            h.biClrUsed = 256;
            h.biClrImportant = 0;
            h.biSizeImage = uint32_t(bytes);
            h.biXPelsPerMeter = h.biYPelsPerMeter = 0;
            pixels = orv::PixAllocFilled(bytes);
            // GetDIBits returns the number of rows copied. Anything short of the full height
            // counts as a failure, so a partly filled image is never handed out.
            ok = pixels &&
                 GetDIBits(dc, bitmap, 0, UINT(height), pixels, bmi, DIB_RGB_COLORS) == height;
            h.biClrUsed = 256;
            h.biSizeImage = uint32_t(bytes);
        }
    }
    // Both blocks still belong to this function here. They are released and out is left unwritten.
    if (!ok) {
        orv::PixFree(pixels, bytes);
        GlobalFree(info);
        return false;
    }
    *out = ImageFromParts(info, pixels, bits);
    return true;
}

// Raises the chosen window and reads its rectangle; false when it is gone.
bool RaiseChosenWindow(HWND w, RECT* rect) {
    if (!IsWindow(w)) return false;
    // A minimised window reports a rectangle far off the screen, which WindowArea would reject as
    // empty. It has to be restored before GetWindowRect below.
    if (IsIconic(w)) ShowWindow(w, SW_RESTORE);
    SetForegroundWindow(w);
    BringWindowToTop(w);
    // The rectangle is read after this wait, so it is the one the window has once it was restored
    // and raised.
    SleepEx(kRaiseWait, FALSE);
    return GetWindowRect(w, rect) != 0;
}

} // namespace

// Copies the screen into a compatible bitmap first, then lets BitmapToImage convert that to 8 or
// 24 bits. Every handle made here is released on each path, and out is written only on success.
bool CaptureScreen(bool wholeScreen, const RECT& windowRect, ImageRecord* out) {
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (!screen) return false;
    const int screenWidth = GetDeviceCaps(screen, HORZRES);
    const int screenHeight = GetDeviceCaps(screen, VERTRES);
    scan::CaptureArea a;
    const bool onScreen = wholeScreen
                              ? scan::WholeScreenArea(screenWidth, screenHeight, &a)
                              : scan::WindowArea(windowRect.left, windowRect.top, windowRect.right,
                                                 windowRect.bottom, screenWidth, screenHeight, &a);
    bool ok = false;
    if (onScreen) {
        // A nonzero gUi.screenBits takes precedence over what the device reports.
        const int screenBits = gUi.screenBits ? gUi.screenBits : GetDeviceCaps(screen, BITSPIXEL);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, a.width, a.height);
        if (memory && bitmap) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            const bool copied =
                BitBlt(memory, 0, 0, a.width, a.height, screen, a.left, a.top, SRCCOPY) != 0;
            // GetDIBits requires a bitmap that is not selected into a device context, so the old
            // one goes back before BitmapToImage runs.
            SelectObject(memory, old);
            ok = copied && BitmapToImage(memory, bitmap, a.width, a.height,
                                         scan::CaptureBits(screenBits), out);
        }
        // Either creation can fail alone, so each handle is checked on its own.
        if (bitmap) DeleteObject(bitmap);
        if (memory) DeleteDC(memory);
    }
    DeleteDC(screen);
    return ok;
}

LRESULT OnCaptureCommand(HWND window, WORD, WORD, LPARAM) {
    // Asked first, because a successful capture replaces the document's image. Cancelling here
    // changes nothing.
    if (SavePrompt() == PromptResult::kCancelled) return 0;
    CaptureDialogState state{};
    state.delay = uint32_t(gSettings.captureDelay);
    const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_CAPTURE),
                                           window, CaptureDialogProc, LPARAM(&state));
    // Cancel gives 0 and a dialog that could not be made gives -1 or 0, so only OK goes on.
    if (result != 1) return 0;
    // Kept as soon as OK is pressed, even if the capture itself then fails.
    SetCaptureDelay(state.delay);
    // Must come before the chosen window is raised and the screen is read, or the editor would be
    // in the picture.
    ShowWindow(window, SW_MINIMIZE);
    // The chosen window's rectangle is taken before the delay, so moving it
    // meanwhile does not change what is copied. A window that is gone by
    // now, or goes during the delay, gives the whole screen: the user asked
    // for a picture, and the screen is what there is to see.
    RECT rect{};
    HWND chosen = state.chosen ? state.windows[state.chosen] : nullptr;
    bool wholeScreen = !chosen || !RaiseChosenWindow(chosen, &rect);
    SleepEx(state.delay, FALSE);
    if (chosen && !IsWindow(chosen)) wholeScreen = true;
    ImageRecord image{};
    const bool captured = CaptureScreen(wholeScreen, rect, &image);
    // Gives up the mouse capture, if this thread holds it. It does not concern the screen image.
    ReleaseCapture();
    // Comes before the result is looked at, so the editor returns after a failure too.
    ShowWindow(window, SW_RESTORE);
    if (!captured) {
        // The image open before stays.
        MessageBoxA(nullptr, "Error was ocured while capturing the screen", "", MB_ICONERROR);
        return 0;
    }
    ArrivalDetails details;
    details.paletteMode = 0;
    ReplaceDocumentImage(image, nullptr, scan::kFormatBmp, details);
    return 0;
}
