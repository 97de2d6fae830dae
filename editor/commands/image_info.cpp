// Dialog IDD_IMGINFO: size, depth, file and memory figures of the image,
// and Calculate, which counts the colours really used.
#include "commands/image_info.h"

#include <cstdio>

#include "commands/image_info_core.h"
#include "document/document.h"
#include "document/document_core.h"
#include "resource.h"
#include "ui/busy.h"
#include "ui/dispatch.h"
#include "ui/statusbar.h"

namespace {

struct ImageInfoState {
    // Set while a count runs; a further Calculate command arriving meanwhile then returns at once.
    bool counting;
};

// The format must consume exactly one long long. Text beyond 31 characters is cut.
void SetNumber(HWND dialog, int id, long long value, const char* format = "%lld") {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    SetDlgItemTextA(dialog, id, text);
}

LRESULT OnInitDialog(HWND dialog, UINT, WPARAM, LPARAM lParam) {
    KeepDialogState<ImageInfoState>(dialog, lParam);
    orv::InfoBlock header;
    // Without a readable image there is nothing to show: ending the dialog during WM_INITDIALOG
    // closes it before it appears.
    if (!HasImage() || !ImageReadHeader(gDocument.image, &header)) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    SetNumber(dialog, IDC_INFO_WIDTH, header.h.biWidth);
    SetNumber(dialog, IDC_INFO_HEIGHT, header.h.biHeight);
    // The record's logical depth is shown rather than the header's bit count, because a 1- or
    // 4-bit image is held with 8 bits per pixel.
    SetNumber(dialog, IDC_INFO_BITS, gDocument.image.logicalDepth);
    SetNumber(dialog, IDC_INFO_COLOURS, header.h.biClrUsed);
    SetDlgItemTextA(dialog, IDC_INFO_FILE_NAME, gDocument.titleName);
    SetDlgItemTextA(dialog, IDC_INFO_FILE_TYPE, scan::FileTypeText(gDocument.fileType));
    char type[64];
    scan::ImageTypeText(gDocument.fileType, gDocument.gifTransparencyPresent != 0,
                        gDocument.gifTransparentIndex, type, sizeof type);
    SetDlgItemTextA(dialog, IDC_INFO_IMAGE_TYPE, type);
    // Thousands of bytes, as the figure has always been shown.
    SetNumber(dialog, IDC_INFO_MEMORY, header.h.biSizeImage / 1000, "%lldK");
    // Counting walks all the pixels, so it waits until the user asks for it.
    SetDlgItemTextA(dialog, IDC_INFO_USED_COLOURS, "UNKNOWN");
    return TRUE;
}

// A left click on the button (which reads "Cancel" meanwhile) asks to stop.
bool StopAsked(HWND button) {
    // With a null window PeekMessage would take mouse messages of every window of the thread, so
    // no button means no check.
    if (!button) return false;
    MSG msg;
    bool stop = false;
    // Only mouse messages for the button are taken, and the rest of the queue stays untouched.
    // Since they are removed, the button never sees these clicks and cannot turn them into another
    // Calculate command.
    while (PeekMessageA(&msg, button, WM_MOUSEFIRST, WM_MBUTTONDBLCLK, PM_REMOVE))
        if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONUP) stop = true;
    return stop;
}

// The count runs inside this handler, so the button's caption and the counting flag are set before
// it and put back after it. A result of 0 covers a stopped count as well as a failed one, and both
// show UNKNOWN.
LRESULT OnCalculate(HWND dialog, WORD, WORD, LPARAM) {
    auto* s = DialogState<ImageInfoState>(dialog);
    if (s->counting) return 0;
    s->counting = true;
    HWND button = GetDlgItem(dialog, IDC_INFO_CALCULATE);
    SetWindowTextA(button, "Cancel");
    const int used = CountDocumentColours(button);
    if (used > 0)
        SetNumber(dialog, IDC_INFO_USED_COLOURS, used);
    else
        SetDlgItemTextA(dialog, IDC_INFO_USED_COLOURS, "UNKNOWN");
    SetWindowTextA(button, "Calculate");
    s->counting = false;
    return 0;
}

// Serves both OK and Cancel: the dialog changes nothing, and its caller ignores the result.
LRESULT OnClose(HWND dialog, WORD, WORD, LPARAM) {
    EndDialog(dialog, 1);
    return 0;
}

const CommandEntry kInfoCommands[] = {
    {IDC_INFO_CALCULATE, OnCalculate}, {IDOK, OnClose}, {IDCANCEL, OnClose}};
const CommandTable kInfoCommandTable = {ORV_TABLE_SIZE(kInfoCommands), kInfoCommands,
                                        kDefaultReturnZero};

LRESULT OnCommand(HWND dialog, UINT, WPARAM wParam, LPARAM lParam) {
    return DispatchCommandTable(&kInfoCommandTable, dialog, wParam, lParam);
}

const MessageEntry kInfoMessages[] = {{WM_INITDIALOG, OnInitDialog}, {WM_COMMAND, OnCommand}};
const MessageTable kInfoMessageTable = {ORV_TABLE_SIZE(kInfoMessages), kInfoMessages,
                                        kDefaultReturnZero};

INT_PTR CALLBACK ImageInfoProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DispatchMessageTable(&kInfoMessageTable, dialog, message, wParam, lParam);
}

} // namespace

// Walks the stored rows in memory order, which is enough because the order of rows does not affect
// the count. Each return before ProgressBegin leaves the meter untouched; once it has begun, every
// path reaches ProgressEnd.
int CountDocumentColours(HWND stopButton) {
    orv::InfoBlock header;
    const ImageRecord& image = gDocument.image;
    if (!HasImage() || !ImageReadHeader(image, &header) || image.height <= 0) return 0;
    const int bits = header.h.biBitCount;
    if (bits != 8 && bits != 24) return 0;
    const uint32_t row = RowBytes(image.width, bits);
    // The rows about to be read must fit the recorded pixel size. The product is made in 64 bits
    // so that a large picture cannot wrap round and pass.
    if (uint64_t(row) * uint64_t(image.height) > ImagePixelBytes(image)) return 0;
    BusyCursor busy;
    scan::TrueColourCounter trueColour;
    scan::IndexedCounter indexed;
    // The 2 MiB table is needed for 24-bit rows only; indexed rows use the fixed array of their
    // counter.
    if (bits == 24 && !scan::StartCounting(&trueColour)) return 0;
    indexed.tableEntries = int(header.h.biClrUsed);
    bool stopped = false;
    ProgressBegin(image.height);
    for (int y = 0; y < image.height; ++y) {
        // Asked before each row, so a stop takes effect after one row at most. Leaving by break
        // rather than return lets the meter be closed below.
        if (StopAsked(stopButton)) {
            stopped = true;
            break;
        }
        const BYTE* pixels = image.pixels + size_t(y) * row;
        if (bits == 24)
            scan::CountRow(&trueColour, pixels, image.width);
        else
            scan::CountIndexedRow(&indexed, pixels, image.width);
        ProgressStep();
    }
    ProgressEnd();
    // A count cut short is not the number of colours the image uses.
    if (stopped) return 0;
    return bits == 24 ? int(trueColour.count) : scan::IndexedColours(indexed);
}

LRESULT OnImageInfoCommand(HWND window, WORD, WORD, LPARAM) {
    ImageInfoState state{};
    // The dialog is modal: the call returns only once it has ended, so the state on this stack
    // frame outlives every handler that uses it.
    DialogBoxParamA(GetModuleHandleA(nullptr), "IDD_IMGINFO", window, ImageInfoProc,
                    LPARAM(&state));
    return 0;
}
