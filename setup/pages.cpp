// What the pages share: running one, painting the page picture, message
// boxes, status text, folders and free space.
#include <windows.h>

#include "resource.h"
#include "setup.h"

INT_PTR RunPage(const char* templateName, DLGPROC procedure, HWND owner) {
    return DialogBoxParamA(gSetup.instance, templateName, owner, procedure, 0);
}

LRESULT PaintPagePicture(HWND page) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(page, &paint);
    if (!gSetup.pagePicture) {
        gSetup.pagePicture = HBITMAP(
            LoadImageA(gSetup.instance, "IDB_ORVANE", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        BITMAP info;
        if (gSetup.pagePicture && GetObjectA(gSetup.pagePicture, sizeof info, &info)) {
            gSetup.pictureWidth = info.bmWidth;
            gSetup.pictureHeight = info.bmHeight;
        }
    }
    if (gSetup.pagePicture) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, gSetup.pagePicture);
        BitBlt(dc, 0, 0, gSetup.pictureWidth, gSetup.pictureHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    EndPaint(page, &paint);
    return TRUE;
}

int Ask(HWND owner, const std::string& text, const char* caption, UINT flags) {
    return MessageBoxA(owner, text.c_str(), caption, flags);
}

void ShowStatus(HWND page, int id, const std::string& text) {
    SetDlgItemTextA(page, id, text.c_str());
    UpdateWindow(GetDlgItem(page, id));
}

bool CreateFolder(const std::string& path, bool* existed) {
    // The handle-inheritance flag as the installer has always set it.
    SECURITY_ATTRIBUTES security = {sizeof security, nullptr, TRUE};
    *existed = false;
    if (path.size() >= install::kMaxPath) return false;
    if (CreateDirectoryA(path.c_str(), &security)) return true;
    // Only a folder that is really there counts: a file of that name, a
    // missing parent or a refused right is a failure.
    DWORD attributes = GetFileAttributesA(path.c_str());
    *existed = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    return *existed;
}

void UpdateFreeSpace() {
    std::string root = install::DriveRoot(gSetup.parentFolder);
    if (root.empty() && gSetup.selectedDrive >= 0 &&
        gSetup.selectedDrive < int(gSetup.drives.size()))
        root = gSetup.drives[size_t(gSetup.selectedDrive)];
    ULARGE_INTEGER available, total, totalFree;
    gSetup.freeKb = 0;
    if (!root.empty() && GetDiskFreeSpaceExA(root.c_str(), &available, &total, &totalFree))
        gSetup.freeKb = install::FreeKb(available.QuadPart);
}
