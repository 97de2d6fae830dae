// The Open and Save As dialogs of images, and the set-up every file dialog
// of the editor shares (the palette dialogs use it too).
#pragma once
#include <windows.h>
#include <commdlg.h>

#include "document/document.h"

// A string-table filter ("name|pattern|...|", its last character the
// separator) with every separator made a NUL and two NULs at its end. False
// when the string is missing.
bool LoadDialogFilter(UINT id, char* out, size_t size);

// A file dialog structure of this program's size for owner: filter and its
// index, the name buffer (file, fileBytes), the folder it opens in and its
// caption. Callers add flags, the default extension and the title buffer.
OPENFILENAMEA PrepareFileDialog(HWND owner, const char* filter, int filterIndex, char* file,
                                DWORD fileBytes, const char* initialDir, const char* caption);

enum class FileDialogMode { kOpen = 0, kSaveAs = 1 };

// What the image dialogs hand back: the path and the format code of the
// filter chosen.
struct FileChoice {
    char path[kDocumentPathBytes];
    int code;
    bool untitledName; // Save As under a name beginning "Untiled"
};

// The Open or Save As dialog over owner, starting on the current format's
// filter in the last directory. True when a file was chosen. Save As forces
// the name's extension to the chosen format and asks before replacing the
// file that will really be written. Nothing of the program changes here:
// the caller adopts the choice once the file was read or written.
bool ChooseImageFile(HWND owner, FileDialogMode mode, FileChoice* choice);

// After the chosen file was read or written: the document's file path, the
// current format code and the last directory follow it, and an "Untiled"
// name moves the untitled counter on.
void AdoptFileChoice(const FileChoice& choice);

// The current format code of the settings, BMP when it is out of range.
int CurrentFormatCode();

// The format code (1 BMP ... 8 PCX) a name ends with, 0 when unknown.
// Lower-cases the name in place.
int FormatFromName(char* name);

bool FileExists(const char* path);

// Tests replace the system dialogs: called with the prepared structure and
// the mode (0 open, 1 save), returns what GetOpenFileName / GetSaveFileName
// would.
extern BOOL (*gRunFileDialog)(OPENFILENAMEA* ofn, int mode);
