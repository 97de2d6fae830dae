// The File menu's handlers: New (dialog NEWBIT), Open, Save, Save As, Save
// Selected, and the first image at start. What they share with other
// features (the format table, reading, writing, the file dialogs, the save
// prompt and the one image replacement) is the imageio floor below.
#pragma once
#include <windows.h>

#include "imageio/file_dialog.h"
#include "imageio/formats.h"
#include "imageio/read.h"
#include "imageio/replace.h"
#include "imageio/save_prompt.h"
#include "imageio/write.h"

// The first image at start: the file named on the command line, else the
// settings' last file, else the first-run picture of the program folder
// (silently none when that is missing). An unknown command-line name opens
// the Open dialog. Leaves the zoom at 1:1 and fits the window to a loaded
// image.
void LoadStartImage(HWND mainWindow);

// Dialog NEWBIT, modal to the owner. On OK it stores the choices in the
// document and makes the new image the document's: the result is
// CreateNewImage's, 0 on Cancel.
INT_PTR RunNewBitDialog(HWND owner);

// Command handlers of the File menu, for the main window's command list.
LRESULT OnNewCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnOpenCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnSaveCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnSaveAsCommand(HWND window, WORD id, WORD code, LPARAM lParam);
LRESULT OnSaveSelectedCommand(HWND window, WORD id, WORD code, LPARAM lParam);
