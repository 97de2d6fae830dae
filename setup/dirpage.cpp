// The second page: the program directory, chosen through the directory
// browser; Next makes the folder.
#include <windows.h>

#include <cstring>

#include <cctype>

#include "dispatch.h"
#include "product.h"
#include "resource.h"
#include "setup.h"

namespace {

// Lets the user settle where the program goes and creates that folder. Opening the page reads the
// drives and proposes a parent folder and a name in gSetup; ShowProgramDirectory joins the two
// into the program directory and displays it. The browser changes the same fields, so the path is
// joined again after it closes. Next checks the name, the space and the path's length before it
// creates the folder, and the page's result tells RunWizard whether to go on.
constexpr char kNoSpace[] =
    "You do not have enough Free disk space on this drive for installation. Change the drive or "
    "remove some other program-s to free more disk space.";

void ReadDrives() {
    // Each of up to 26 drives takes 4 characters, such as "C:\" and its null, and one more null
    // ends the list.
    char buffer[26 * 4 + 2] = "";
    DWORD length = GetLogicalDriveStringsA(sizeof buffer, buffer);
    gSetup.drives.clear();
    // A result as large as the buffer or larger is a needed size, not a length. The drive list
    // then stays empty.
    if (length == 0 || length >= sizeof buffer) return;
    for (const char* p = buffer; *p && int(gSetup.drives.size()) < kMaxDrives;
         p += std::strlen(p) + 1) {
        std::string root = p;
        for (char& c : root)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        gSetup.drives.push_back(root);
    }
}

// Returns the index in gSetup.drives, or -1 if the letter isn't there. ReadDrives has stored the
// roots in capitals, so only the argument needs converting.
int FindDrive(char letter) {
    letter = char(std::toupper(static_cast<unsigned char>(letter)));
    for (size_t i = 0; i < gSetup.drives.size(); ++i)
        if (gSetup.drives[i][0] == letter) return int(i);
    return -1;
}

bool IsFolder(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so without the first test
    // a missing path would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void ShowProgramDirectory(HWND page) {
    gSetup.programDirectory = install::ProgramDirectory(gSetup.parentFolder, gSetup.folderName);
    SetDlgItemTextA(page, IDC_PROGRAM_DIR, gSetup.programDirectory.c_str());
}

LRESULT OnInitDialog(HWND page, WPARAM, LPARAM) {
    ReadDrives();
    // The drive setup was started from is the fallback, used when there is no drive C.
    gSetup.selectedDrive = gSetup.startupFolder.empty() ? -1 : FindDrive(gSetup.startupFolder[0]);
    int driveC = FindDrive('C');
    if (driveC >= 0) {
        gSetup.selectedDrive = driveC;
        // "C" remains as the letter if the call fails. A Windows folder of "C:\WINDOWS" gives
        // "C:\Program files", and if that isn't a folder, the drive's root is used.
        char windows[MAX_PATH] = "C";
        GetWindowsDirectoryA(windows, sizeof windows);
        gSetup.parentFolder = std::string(1, windows[0]) + ":\\Program files";
        if (!IsFolder(gSetup.parentFolder)) gSetup.parentFolder = gSetup.drives[size_t(driveC)];
    }
    UpdateFreeSpace();
    gSetup.folderName = product::kName;
    ShowProgramDirectory(page);
    return TRUE;
}

LRESULT OnPaint(HWND page, WPARAM, LPARAM) {
    return PaintPagePicture(page);
}

LRESULT OnNext(HWND page, WORD, LPARAM) {
    gSetup.installed = 1;
    if (gSetup.folderName.empty()) {
        Ask(page, "You were forgoten to select an directory", kSetupCaption,
            MB_OK | MB_ICONWARNING);
        SetFocus(GetDlgItem(page, IDC_PROGRAM_DIR));
        return TRUE;
    }
    // The user may have freed or used space since the page opened, so the value is refreshed
    // before it is compared.
    UpdateFreeSpace();
    if (gSetup.freeKb < install::kRequiredKb) {
        Ask(page, kNoSpace, kSetupCaption, MB_YESNO | MB_ICONERROR);
        return TRUE;
    }
    // Joins the path again, so the checks and the folder below use the current parent and name.
    ShowProgramDirectory(page);
    const std::string& directory = gSetup.programDirectory;
    if (!install::ProgramDirectoryFits(directory)) {
        Ask(page, "The directory name is too long:\n" + directory, kSetupCaption,
            MB_OK | MB_ICONERROR);
        return TRUE;
    }
    bool existed = false;
    if (!CreateFolder(directory, &existed)) {
        Ask(page, "Can't create the directory:\n" + directory, kSetupCaption, MB_OK | MB_ICONERROR);
        return TRUE;
    }
    // Asked only if the folder was already there. Any answer but Yes keeps the page open for
    // another choice.
    if (existed &&
        Ask(page,
            "Directory allready exsist. Continue with the instalation ?\n\nNOTES: Click on the "
            "YES button if this is previous installation of this software, otherwise click on "
            "the NO button and select another installation directory.",
            kSetupCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return TRUE;
    EndDialog(page, 0);
    return TRUE;
}

// Ends with 1 after a Yes, on which RunWizard skips the remaining pages.
LRESULT OnCancel(HWND page, WORD, LPARAM) {
    if (Ask(page, "Are you sure you want to cancel the setup?", kSetupCaption,
            MB_YESNO | MB_ICONQUESTION) == IDYES)
        EndDialog(page, 1);
    return TRUE;
}

// The browser hands its choice back through gSetup, so the path is rebuilt whichever way it was
// closed.
LRESULT OnBrowse(HWND page, WORD, LPARAM) {
    RunPage("IDD_BROWSE", DirectoryBrowserProc, page);
    ShowProgramDirectory(page);
    return TRUE;
}

const dispatch::MessageEntry kMessages[] = {
    {WM_INITDIALOG, OnInitDialog},
    {WM_PAINT, OnPaint},
};
const dispatch::CommandEntry kCommands[] = {
    {IDOK, OnNext},
    {IDCANCEL, OnCancel},
    {IDC_BROWSE, OnBrowse},
};
const dispatch::Tables kTables = ORV_TABLES(kMessages, kCommands);

} // namespace

INT_PTR CALLBACK DirectoryPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return dispatch::DialogDispatch(kTables, page, message, wParam, lParam);
}
