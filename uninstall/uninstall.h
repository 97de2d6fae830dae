// The uninstaller program: its state and the functions its windows share.
#pragma once
#include <windows.h>

#include <string>

struct UninstallState {
    HINSTANCE instance = nullptr;
    HWND mainWindow = nullptr;
    std::string shortcutFolder;   // "Scdir" of the uninstall record
    std::string programDirectory; // "Progdir" of the uninstall record
    volatile int cancel = 0;      // set by Escape in the progress dialog
};

extern UninstallState gUninstall;

inline constexpr char kUninstallCaption[] = "Orvane Scanner - UnInstall";

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK RemoveDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Reads "Scdir" and "Progdir" of the uninstall record (nothing is deleted
// here); false after telling the user what is missing.
bool ReadInstallRecord();

// The full, long form of a path, for comparing two spellings of it; empty
// when the system cannot form it.
std::string CanonicalPath(const std::string& path);

// True when the program directory of the record is the folder this
// uninstaller runs from.
bool IsOwnFolder(const std::string& programDirectory);

// Gives each extension back the class it had before the editor took it,
// where it still points at the product's class.
void RestoreAssociations();

// Deletes the uninstall record, the App Paths record and the file class,
// each with all its subkeys.
void DeleteProductRecords();

// The progress dialog's strip: it wraps to the left when full.
void StripBegin(HWND dialog, int id, int steps);
void StripStep();
void StripEnd();
