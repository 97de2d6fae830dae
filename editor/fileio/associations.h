// File > Preferences > File extension (dialog IDD_EXTENS): which image
// extensions open with the product, remembering what they opened with
// before so that clearing a box puts it back.
#pragma once
#include <windows.h>

#include <cstdint>

// Command 50006.
LRESULT OnFileExtensionCommand(HWND window, WORD id, WORD code, LPARAM lParam);

// Points the extensions of the checked boxes (8 values 0/1, box order) at
// the product's class and gives the others back, then writes the
// association file of the program folder. Registry keys that cannot be
// opened are skipped. False when the association file could not be written.
bool ApplyAssociations(const int32_t* boxes);
