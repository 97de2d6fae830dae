// The start-up splash: dialog BLAZER on a thread of its own, showing the
// picture blazer.kbm from the program folder, closing itself after 1.5 s.
#include "orvlib.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "libmodule.h"
#include "orv/fileio.h"
#include "splashpic.h"

namespace {

constexpr UINT_PTR kCloseTimer = 529;
constexpr UINT kCloseDelayMs = 1500;
constexpr int kPictureX = 20; // where the picture sits in the dialog, pixels
constexpr int kPictureY = 58;
constexpr int kDialogCommandClose = 9; // besides IDOK and IDCANCEL
// The program's own folder is used up to this length when the registry has
// no program folder.
constexpr DWORD kCurrentDirChars = 1500;
// The shipped picture is 128 KB; the reader's side limit bounds a sound
// file far below this.
constexpr uint64_t kMaxPictureFileBytes = uint64_t(64) << 20;

// What one splash dialog owns; it travels with the dialog (DWLP_USER) and
// only the splash thread touches it.
struct SplashState {
    orvlib::SplashPicture picture;
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
};

// The open splash window, for KrajBlazer.
std::atomic<HWND> splashWindow{nullptr};

bool PicturePath(char* path, size_t capacity) {
    char folder[kCurrentDirChars + 1];
    static_assert(kCurrentDirChars + 1 >= kFolderBufferBytes, "folder buffer holds either source");
    // Without the registry value, the folder of the running program: the
    // current directory is often a document's folder, which must not
    // supply the picture.
    if (!ReadProgramFolder(folder)) {
        DWORD n = GetModuleFileNameA(nullptr, folder, kCurrentDirChars);
        if (n == 0 || n >= kCurrentDirChars) return false;
        char* slash = strrchr(folder, '\\');
        if (!slash) return false;
        *slash = '\0';
    }
    int written = std::snprintf(path, capacity, "%s\\blazer.kbm", folder);
    return written > 0 && size_t(written) < capacity;
}

HPALETTE PictureColours(const orv::InfoBlock& info) {
    UINT count = orv::ClampedClrUsed(info.h);
    if (count == 0) {
        HDC screen = GetDC(nullptr);
        HPALETTE halftone = CreateHalftonePalette(screen);
        ReleaseDC(nullptr, screen);
        return halftone;
    }
    struct {
        WORD version;
        WORD count;
        PALETTEENTRY entries[256];
    } logical;
    logical.version = 0x300;
    logical.count = WORD(count);
    for (UINT i = 0; i < count; ++i)
        logical.entries[i] = {info.colors[i].rgbRed, info.colors[i].rgbGreen,
                              info.colors[i].rgbBlue, PC_NOCOLLAPSE};
    return CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
}

// Loads the picture; on any failure the splash simply has none.
void LoadPicture(HWND dialog, SplashState* state) {
    char path[kCurrentDirChars + 16];
    if (!PicturePath(path, sizeof path)) return;
    {
        orv::FileView file;
        if (!file.open(path, kMaxPictureFileBytes) ||
            !orvlib::ReadSplashPicture(file.data(), file.size(), &state->picture))
            return;
    }
    const BITMAPINFO* bmi = reinterpret_cast<const BITMAPINFO*>(&state->picture.info);
    HDC dc = GetDC(dialog);
    state->bitmap =
        CreateDIBitmap(dc, &bmi->bmiHeader, CBM_INIT, state->picture.pixels, bmi, DIB_RGB_COLORS);
    ReleaseDC(dialog, dc);
    if (!state->bitmap) {
        orvlib::FreeSplashPicture(&state->picture);
        return;
    }
    state->palette = PictureColours(state->picture.info);
}

void ReleaseSplash(HWND dialog) {
    SplashState* state = reinterpret_cast<SplashState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (!state) return;
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
    if (state->bitmap) DeleteObject(state->bitmap);
    if (state->palette) DeleteObject(state->palette);
    orvlib::FreeSplashPicture(&state->picture);
    delete state;
}

void PaintSplash(HWND dialog) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    SplashState* state = reinterpret_cast<SplashState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (state && state->bitmap) {
        const orv::InfoBlock& info = state->picture.info;
        const BITMAPINFO* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
        const int width = info.h.biWidth;
        const int height = info.h.biHeight < 0 ? -info.h.biHeight : info.h.biHeight;
        HPALETTE oldPalette = nullptr;
        if (state->palette) {
            oldPalette = SelectPalette(dc, state->palette, FALSE);
            RealizePalette(dc);
        }
        SetDIBits(dc, state->bitmap, 0, UINT(height), state->picture.pixels, bmi, DIB_RGB_COLORS);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ oldBitmap = SelectObject(memory, state->bitmap);
        BitBlt(dc, kPictureX, kPictureY, width, height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, oldBitmap);
        DeleteDC(memory);
        if (oldPalette) SelectPalette(dc, oldPalette, FALSE);
    }
    EndPaint(dialog, &ps);
}

DWORD WINAPI SplashThread(LPVOID) {
    DialogBoxParamA(OrvlibModule(), "BLAZER", nullptr, BlazerProc, 0);
    return 0;
}

} // namespace

int CmdBlazer(int, int, int, int) {
    HANDLE thread = CreateThread(nullptr, 0, SplashThread, nullptr, 0, nullptr);
    if (!thread) return 0;
    SetThreadPriority(thread, THREAD_PRIORITY_ABOVE_NORMAL);
    CloseHandle(thread);
    return 1;
}

INT_PTR CALLBACK BlazerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        splashWindow.store(dialog);
        SplashState* state = new SplashState;
        SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
        LoadPicture(dialog, state);
        SetFocus(dialog);
        SetTimer(dialog, kCloseTimer, kCloseDelayMs, nullptr);
        return FALSE; // the focus is set already
    }
    case WM_PAINT:
        PaintSplash(dialog);
        return TRUE;
    case WM_TIMER:
        if (wParam != kCloseTimer) return FALSE;
        KillTimer(dialog, kCloseTimer);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        return TRUE;
    case WM_COMMAND: {
        WORD id = LOWORD(wParam);
        if (id != IDOK && id != IDCANCEL && id != kDialogCommandClose) return FALSE;
        ReleaseSplash(dialog);
        EndDialog(dialog, 1);
        return TRUE;
    }
    case WM_DESTROY: {
        // Also reached through KrajBlazer, which destroys the window directly.
        ReleaseSplash(dialog);
        HWND expected = dialog;
        splashWindow.compare_exchange_strong(expected, nullptr);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void KrajBlazer(void) {
    HWND window = splashWindow.load();
    if (window) DestroyWindow(window);
}
