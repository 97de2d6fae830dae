// Saving the whole image, and the question asked before the image is
// replaced or the program ends.
#pragma once
#include <windows.h>

#include "imageio/file_dialog.h"

// Saves the whole image (without a floating selection) to path in the
// format of code; the modified flag is cleared when the file was written.
// True when saved; a failure has been reported and leaves the old file.
bool SaveDocumentTo(const char* path, int code = CurrentFormatCode());

// Save As for the whole image: the dialog, then the save. Only a save that
// succeeded makes the chosen name and format the document's. 1 when saved,
// 0 when the dialog was cancelled or the save failed.
int SaveDocumentAs(HWND owner);

enum class PromptResult { kGoOn, kCancelled };

// Asked before the current image is replaced or the program ends: a
// floating selection that changes the picture (moved, made or pasted) is put
// down, then a modified image may be saved (through Save As in the chosen
// format), left, or kept by Cancel; a cancelled dialog or a failed save
// counts as Cancel.
PromptResult SavePrompt();
