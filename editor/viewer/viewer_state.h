// The viewer's own record and the functions its files share. One viewer at
// a time; the record lives while its window does and is reached through
// the window.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "ui/statusbar_core.h"

struct ThumbnailRun; // a load in progress (viewer_thumbs.cpp)

constexpr int kMaxDrives = 26;
constexpr int kMaxThumbnails = 9999;

struct ViewerState {
    HWND window, toolbar, meter, history, list, tree;
    HIMAGELIST treeImages;
    int folderOnIcon, folderOffIcon, driveIcon; // positions in treeImages, -1 none
    int driveCount;
    char drives[kMaxDrives][30]; // "C:\" form, upper case
    UINT driveTypes[kMaxDrives];
    std::string currentFolder;      // ends in "\"
    std::string selectedName;       // the thumbnail clicked last
    std::vector<std::string> shown; // file name of each list item (its item data)
    int sortFolders;                // sort each tree level after filling it
    bool loading;                   // a thumbnail load runs
    bool expanding;                 // a tree node is being filled
    bool buildingPath;              // ItemFolderPath runs
    bool historyBusy;               // the history list is acting
    RECT lastTreeRect;
    ThumbnailRun* run; // the load in progress, null when none
    int loaders;       // loader threads; 0: one per core
    scan::ProgressMeter meterState;
    HDC meterDc;
    HBRUSH meterBrush, meterOldBrush;
    HBITMAP toolbarArt; // the buttons' pictures at the screen's resolution, or null
};

// The record of the viewer window, null for any other window.
ViewerState* ViewerOf(HWND window);

// Tree (viewer_tree.cpp).
void FillDriveTree(ViewerState* v);
std::string ItemFolderPath(ViewerState* v, HTREEITEM item);
void SelectTreePath(ViewerState* v, const char* path, bool select);
LRESULT OnTreeItemExpanded(ViewerState* v, const NMTREEVIEWA* nm);
LRESULT OnTreeSelChanged(ViewerState* v, const NMTREEVIEWA* nm);
// Rebuilds the tree (the sort option changed) and returns to the folder.
void RebuildTree(ViewerState* v);

// Thumbnails (viewer_thumbs.cpp). LoadThumbnails starts a load and returns
// at once (false when the folder has no image or nothing could be set up;
// the list keeps what it showed); the loaders hand their tiles to the
// window, which shows them when the last one is in or Stop was pressed.
bool LoadThumbnails(ViewerState* v, const std::string& folder);
void StopThumbnails(ViewerState* v);
// Waits for the loaders and drops what they made (the window closes).
void CancelThumbnails(ViewerState* v);
LRESULT OnThumbnailsReady(ViewerState* v);
// The thumbnails of the current folder again, after a file operation.
void ReloadThumbnails(ViewerState* v);

// File operations and opening (viewer_fileops.cpp).
LRESULT OnCopyOrMove(ViewerState* v, WORD id);
LRESULT OnRename(ViewerState* v);
LRESULT OnDelete(ViewerState* v);
void OpenFromViewer(ViewerState* v);
// The folder browser of Copy and Replace (the shell's; a test seam): true
// with the chosen folder in out.
extern bool (*gBrowseDestination)(HWND owner, std::string* out);

// Options (viewer_options.cpp).
LRESULT OnViewerOptions(ViewerState* v);

// The history list filled again from the settings, index selected.
void FillHistoryList(ViewerState* v, int select);
