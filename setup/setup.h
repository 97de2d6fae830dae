// The installer program: its one state record and the functions its
// windows and pages share.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "install_core.h"
#include "shell_folder.h"

// Lives for the whole run; written by the background window and the pages.
struct SetupState {
    HINSTANCE instance = nullptr;
    HWND background = nullptr;
    std::string startupFolder;
    std::vector<std::string> drives; // roots such as "C:\", at most 20
    int selectedDrive = -1;
    uint64_t freeKb = 0; // of the drive the program directory goes to
    std::string parentFolder;
    std::string folderName; // last component of the program directory
    std::string programDirectory;
    std::string startMenuFolder;
    std::string shortcutFolder;
    std::string folderToOpen; // the shortcut folder once shortcuts were made
    int installed = 0;
    int iconFolder = 0, iconUp = 0, iconNewFolder = 0; // in the browsers' image list
    HBITMAP pagePicture = nullptr;
    int pictureWidth = 0, pictureHeight = 0;
    volatile int cancelCopy = 0; // set by the copy page's Cancel
};

extern SetupState gSetup;

inline constexpr char kSetupCaption[] = "Orvane Scanner - Setup";
inline constexpr int kMaxDrives = 20;

// Window and page procedures.
LRESULT CALLBACK BackgroundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AgreementPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DirectoryPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK DirectoryBrowserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CopyPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ShortcutPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK StartMenuBrowserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs a page (or browser) modally on owner; its result.
INT_PTR RunPage(const char* templateName, DLGPROC procedure, HWND owner);

// Paints IDB_ORVANE at the page's top-left (WM_PAINT of every page).
LRESULT PaintPagePicture(HWND page);

// Message boxes of the installer: the answer.
int Ask(HWND owner, const std::string& text, const char* caption, UINT flags);

// Shows text in a control at once, without waiting for the next paint.
void ShowStatus(HWND page, int id, const std::string& text);

// Creates one folder. True when it was made or is a folder already
// (*existed tells which); false when it cannot be made, for example when a
// file of that name is in the way.
bool CreateFolder(const std::string& path, bool* existed);

// Free space, in units of 1000 bytes, of the drive the parent folder is on
// (the selected drive when the parent names none).
void UpdateFreeSpace();

// Fills a browser's list from the parent folder (directory mode) or the
// Start-menu folder; a double click moves through it.
void FillFolderList(HWND dialog, int listId, int pathId, install::BrowseMode mode);
void FolderListDoubleClick(HWND dialog, int listId, int pathId, install::BrowseMode mode);
// The browsers' image list with the three folder icons.
void AttachFolderIcons(HWND list);

// Decompresses the payload and writes its files into the program
// directory: 0 when all were written, 1 when anything failed or the user
// cancelled. Ends the copy page with that result.
int ExtractPayload(HWND page);

// The copy page's progress strip.
void ProgressBegin(HWND page, int id, int steps);
void ProgressStep();
void ProgressEnd();

// Registry and shell.
void RegisterProduct(const std::string& programDirectory, const std::string& shortcutFolder);

HRESULT CreateShortcut(const std::string& target, const std::string& link,
                       const std::string& description);
