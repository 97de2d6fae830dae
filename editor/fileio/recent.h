// Files opened last, listed at the foot of the File menu above Exit ("&1
// path" ... "&4 path"), and files dropped on the main or image window. Both
// open a file as File > Open does.
#pragma once
#include <windows.h>
#include <shellapi.h>

// The list's file, beside the settings file.
constexpr char kRecentFilesName[] = "recent.cfg";

// Reads the list from the program folder and puts it into the main window's
// File menu (at start, before the first image).
void StartRecentFiles(HWND mainWindow);

// A file that was opened goes to the top of the list; the list's file is
// written again (replaced only when complete) and the menu follows.
void RecordRecentFile(const char* path, int code);

// Commands 50012-50015: the listed file, after the save prompt. A file that
// is gone is taken off the list with a message.
LRESULT OnRecentFileCommand(HWND window, WORD id, WORD code, LPARAM lParam);

// WM_DROPFILES: the first dropped file opens (after the save prompt) in the
// format its name ends with; the drop is finished here.
void OpenDroppedFile(HWND window, HDROP drop);

// Tests: the list as it stands, and back to empty (file and menu untouched).
int RecentFileCount();
const char* RecentFilePath(int index);
void ForgetRecentFiles();
