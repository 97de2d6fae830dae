// The File menu's recent-file commands and files dropped on the main or
// image window. Both open a file as File > Open does.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include "imageio/recent_list.h"

// Commands 50012-50015: the listed file, after the save prompt. A file that
// is gone is taken off the list with a message.
LRESULT OnRecentFileCommand(HWND window, WORD id, WORD code, LPARAM lParam);

// WM_DROPFILES: the first dropped file opens (after the save prompt) in the
// format its name ends with; the drop is finished here.
void OpenDroppedFile(HWND window, HDROP drop);
