// The filter machinery: filter files in the program's Filters folder, the
// pass over the image or the floating selection, and the shipped filters'
// menu commands.
#include <windows.h>

#include <cstring>
#include <memory>
#include <thread>

#include "commands/filters.h"
#include "document/document.h"
#include "document/undo.h"
#include "orv/fileio.h"
#include "orv/lockedblock.h"
#include "orv/pixbuf.h"
#include "ui/busy.h"
#include "ui/ui.h"
#include "view/imagewin.h"
#include "view/selection.h"

// Static storage starts zeroed, so both names are empty and the matrix's divisor is 0: until a
// file is loaded or values are set, LoadFilterFile returns false silently and ApplyFilterMatrix
// refuses this matrix.
FilterState gFilters;

// Replace the two hooks as a pair: a buffer from the first is handed to the second with the same
// byte count.
BYTE* (*gTestSeamFilterCopyAlloc)(uint64_t bytes) = orv::PixAllocFilled;
void (*gTestSeamFilterCopyFree)(void* buffer, uint64_t bytes) = orv::PixFree;

namespace {

const char kFileErrorCaption[] = "File error";
const char kBadNameText[] = "A filter name cannot contain \\ / : * ? \" < > |, cannot end with a "
                            "dot or a space and cannot be a device name.";

void ShowFileError(const char* path) {
    MessageBoxA(gUi.mainWindow, path, kFileErrorCaption, MB_OK | MB_ICONERROR);
}

// Null text becomes an empty string and long text is cut: 300 characters into the 256-byte newName
// keep 255 plus the terminator. The size must be at least 1, or size - 1 wraps round.
void CopyText(char* out, size_t size, const char* text) {
    size_t n = text ? std::strlen(text) : 0;
    if (n >= size) n = size - 1;
    if (n) std::memcpy(out, text, n);
    out[n] = 0;
}

// The copy a pass over the image reads: made for the pass and given back
// after it, so that a large picture is not held twice between commands.
BYTE* CopyForPass(const BYTE* pixels, uint32_t bytes) {
    BYTE* copy = gTestSeamFilterCopyAlloc(bytes);
    if (copy) std::memcpy(copy, pixels, bytes);
    return copy;
}

// hardware_concurrency may return 0 when the count is unknown, which gives one thread here.
// Convolve24 splits the rows only from a height of 64 up.
int PassThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n >= 2 ? 2 : 1;
}

} // namespace

void SetCurrentFilterName(const char* name) {
    CopyText(gFilters.currentName, sizeof gFilters.currentName, name);
}

void SetNewFilterName(const char* name) {
    CopyText(gFilters.newName, sizeof gFilters.newName, name);
}

void SetFilterListPosition(int position) {
    gFilters.listPosition = position < 0 ? 0 : position;
}

// Indexes 0 to 48 are weights, 49 the divisor and 50 the bias; others are ignored. The value is
// not checked, so a divisor of 0 is stored here and refused later by ApplyFilterMatrix.
void SetFilterValue(int index, int32_t value) {
    if (index >= 0 && index < scan::kMatrixValues) gFilters.matrix.v[index] = value;
}

bool LoadFilterFile() {
    if (!gFilters.currentName[0]) return false;
    char path[MAX_PATH];
    // On failure path is left empty, so the box shows the filter name instead.
    if (!scan::FilterPath(gUi.programDirectory, gFilters.currentName, path, sizeof path)) {
        ShowFileError(gFilters.currentName);
        return false;
    }
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ShowFileError(path);
        return false;
    }
    uint8_t bytes[scan::kFilterFileBytes];
    DWORD got = 0;
    const BOOL read = ReadFile(file, bytes, sizeof bytes, &got, nullptr);
    // Closed before the result is tested, so both outcomes release the handle.
    CloseHandle(file);
    if (!read) {
        ShowFileError(path);
        return false;
    }
    // Decoding comes last, so a failed read leaves the matrix as it was. A 100-byte file sets 25
    // values and the other 26 stay from before; this still counts as loaded.
    scan::DecodeFilterFile(bytes, got, &gFilters.matrix);
    return true;
}

bool SaveFilterFile() {
    // If the name is still empty after the dialog, the copy below empties currentName too and the
    // save ends without a message.
    if (!gFilters.newName[0]) AskNewFilterName(gUi.mainWindow, "");
    SetCurrentFilterName(gFilters.newName);
    if (!gFilters.currentName[0]) return false;
    // The name is typed by the user: it may name a file in the Filters
    // folder and nothing else.
    if (!scan::IsSafeFilterName(gFilters.currentName)) {
        MessageBoxA(gUi.mainWindow, kBadNameText, kFileErrorCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    char path[MAX_PATH];
    if (!scan::FilterPath(gUi.programDirectory, gFilters.currentName, path, sizeof path)) {
        ShowFileError(gFilters.currentName);
        return false;
    }
    uint8_t bytes[scan::kFilterFileBytes];
    scan::EncodeFilterFile(gFilters.matrix, bytes);
    // With nothrow, a failed allocation gives null, which ends in the same file error box as a
    // failed open or commit.
    std::unique_ptr<orv::SafeWriter> writer(new (std::nothrow) orv::SafeWriter);
    bool saved = writer && writer->open(path);
    if (saved) {
        writer->write(bytes, sizeof bytes);
        saved = writer->commit();
    }
    if (!saved) ShowFileError(path);
    return saved;
}

int ApplyFilterMatrix(const scan::FilterMatrix& matrix, const BYTE* source) {
    if (!HasImage() || gDocument.image.logicalDepth <= 8) return 0;
    if (matrix.v[scan::kDivisorIndex] < 1) return 0;
    HGLOBAL info = gDocument.image.info;
    BYTE* pixels = gDocument.image.pixels;
    const bool floating = FloatingSelection();
    if (floating) {
        info = gSelection.image.info;
        pixels = gSelection.image.pixels;
        // A source passed by the caller wins over the reserve. If both are null, a copy of the
        // selection's pixels is made below.
        if (!source) source = gSelection.reserve;
    }
    orv::InfoBlock block;
    {
        // The header is copied out so that the lock is held only for this block, not during the
        // pass.
        orv::LockedInfo lock(info);
        if (!lock.data) return 0;
        block = *lock.data;
    }
    const int width = block.h.biWidth, height = block.h.biHeight;
    const uint32_t bytes = block.h.biSizeImage;
    if (!pixels || width <= 0 || height <= 0 || block.h.biBitCount != 24) return 0;
    BYTE* copy = source ? nullptr : CopyForPass(pixels, bytes);
    if (copy) source = copy;
    int result = 0;
    // Source and target must differ, since a pass in place would read neighbours it had already
    // overwritten. Source is null here when the copy could not be allocated.
    if (source && source != pixels) {
        // The stride includes row padding: 5 pixels by 10 rows with a biSizeImage of 160 gives 16
        // bytes for 15 of pixels. A biSizeImage of 0 gives stride 0, which Convolve24 rejects.
        const size_t stride = bytes / uint32_t(height);
        result =
            scan::Convolve24(matrix, source, pixels, width, height, stride, PassThreads()) ? 1 : 0;
    }
    if (copy) gTestSeamFilterCopyFree(copy, bytes);
    return result;
}

void FillFilterList(HWND list) {
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    char pattern[MAX_PATH];
    if (scan::FilterPattern(gUi.programDirectory, pattern, sizeof pattern)) {
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA(pattern, &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const size_t n = std::strlen(found.cFileName);
                // Names of four characters or fewer have nothing before the extension. In a
                // do-while, continue still runs the FindNextFileA test, so the search moves on.
                if (n <= 4 || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
                // Cuts the extension: "blur.flt" has 8 characters, so index 4 becomes the
                // terminator and "blur" is listed.
                found.cFileName[n - 4] = 0;
                SendMessageA(list, CB_ADDSTRING, 0, LPARAM(found.cFileName));
            } while (FindNextFileA(find, &found));
            FindClose(find);
        }
    }
    // Done after filling, because the reset clears the selection. A position past the end of the
    // list leaves nothing selected.
    SendMessageA(list, CB_SETCURSEL, WPARAM(gFilters.listPosition), 0);
}

LRESULT OnShippedFilterCommand(HWND, WORD id, WORD, LPARAM) {
    const char* name = scan::ShippedFilterName(id);
    if (!name) return 0;
    SetCurrentFilterName(name);
    if (!LoadFilterFile()) return 0;
    BusyCursor busy(gUi.mainWindow);
    const bool floating = FloatingSelection();
    // Successive filters on a selection build on each other: the pass reads
    // the reserve, so it first takes what the selection shows now.
    if (floating) {
        const uint32_t bytes = ImagePixelBytes(gSelection.image);
        if (gSelection.reserve && gSelection.image.pixels && bytes)
            std::memcpy(gSelection.reserve, gSelection.image.pixels, bytes);
    }
    // With no source given, a floating selection is read from the reserve refreshed above, and the
    // image from a temporary copy.
    ApplyFilterMatrix(gFilters.matrix);
    // A floating pass writes to the selection's own pixels, so a page is recorded only when the
    // image itself was the target.
    if (!floating) RecordPage();
    RepaintImage();
    return 0;
}
