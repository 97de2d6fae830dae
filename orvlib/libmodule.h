// Internal helpers shared by the library's Win32 files.
#pragma once
#include <windows.h>

#include <cstddef>

#include "globalblock.h"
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
