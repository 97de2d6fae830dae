// Internal helpers shared by the library's Win32 files.
#pragma once
#include <windows.h>

#include <cstddef>

#include "geometry.h"
#include "orvlib.h"

// The library's own module, where its string table, the splash dialog and
// its resources live (not the program's: LoadString and DialogBox need it).
HINSTANCE OrvlibModule();

// The program folder read from the registry holds at most this many
// characters, as the program's 1000-byte folder buffer (terminator
// included) always allowed.
constexpr DWORD kFolderMaxChars = 999;
// Bytes a buffer for ReadProgramFolder must hold: the longest folder, a
// terminator the value may carry, and one byte more to tell a value that is
// too long.
constexpr DWORD kFolderBufferBytes = kFolderMaxChars + 3;

// Reads the program folder from the product's App Paths record into out
// (kFolderBufferBytes bytes), always terminated. False when the key or value
// is missing, too long or not a string (REG_SZ or REG_EXPAND_SZ).
bool ReadProgramFolder(char* out);

// Locks a global block for one scope as a T; data is null when the handle is
// null, the lock fails or the block is smaller than a T.
template <typename T> struct LockedBlock {
    HGLOBAL handle;
    T* data = nullptr;
    explicit LockedBlock(HGLOBAL h) : handle(h) {
        if (!h) return;
        void* p = GlobalLock(h);
        if (p && GlobalSize(h) < sizeof(T)) {
            GlobalUnlock(h);
            p = nullptr;
        }
        data = static_cast<T*>(p);
    }
    ~LockedBlock() {
        if (data) GlobalUnlock(handle);
    }
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;
};

// The caller's progress callbacks as the cores take them.
inline orvlib::ProgressCalls ProgressOf(ProgressBeginProc begin, ProgressStepProc step,
                                        ProgressEndProc end) {
    orvlib::ProgressCalls p;
    p.begin = begin;
    p.step = step;
    p.end = end;
    return p;
}
