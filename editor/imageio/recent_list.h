// The files opened last: kept in recent.cfg beside the settings file and
// listed at the foot of the File menu above Exit ("&1 path" ... "&4 path").
// Every way a file is opened by name records it here.
#pragma once
#include <windows.h>

#include "imageio/recent_core.h"

// The list's file, beside the settings file.
constexpr char kRecentFilesName[] = "recent.cfg";

// Reads the list from the program folder and puts it into the main window's
// File menu (at start, before the first image).
void StartRecentFiles(HWND mainWindow);

// A file that was opened goes to the top of the list; the list's file is
// written again (replaced only when complete) and the menu follows.
void RecordRecentFile(const char* path, int code);

// Entry index as it stands (false when there is none), and taking one off
// the list, file and menu.
bool RecentFileAt(int index, scan::RecentFile* out);
void RemoveRecentFileAt(int index);

// Tests: the list as it stands, and back to empty (file and menu untouched).
int RecentFileCount();
const char* RecentFilePath(int index);
void ForgetRecentFiles();
