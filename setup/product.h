// What the installer writes and the uninstaller reads and removes: the
// product's names, its registry records and the editor's association file.
#pragma once

namespace product {

inline constexpr char kName[] = "Orvane Scanner";
inline constexpr char kFileClass[] = "TSVIMG1.Image";

inline constexpr char kAppPathsParent[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
inline constexpr char kUninstallParent[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr char kAppPathsKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Orvane Scanner";
inline constexpr char kUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvane Scanner";
inline constexpr char kClassesKey[] = "SOFTWARE\\Classes";
inline constexpr char kShellFoldersKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Values of the uninstall record.
inline constexpr char kShortcutFolderValue[] = "Scdir";
inline constexpr char kProgramDirectoryValue[] = "Progdir";

// The editor's association file: one 256-byte record per extension, in the
// order of this table, holding the class the extension pointed to before.
inline constexpr char kAssociationFile[] = "regfile.cfg";
inline constexpr int kAssociationRecordBytes = 256;
// The editor's list of the files opened last, which it makes itself.
inline constexpr char kRecentFilesFile[] = "recent.cfg";
inline constexpr const char* kExtensions[] = {".bmp", ".gif", ".jpg", ".jpeg", ".jif", ".png",
                                              ".ppm", ".tga", ".pcx", ".tif",  ".tiff"};
inline constexpr int kExtensionCount = 11;
static_assert(sizeof kExtensions / sizeof kExtensions[0] == kExtensionCount);

// Folder the installer makes for the user's pictures; no payload file goes
// into it.
inline constexpr char kPicturesFolder[] = "OrvImages";
inline constexpr char kFiltersFolder[] = "Filters";

// Shortcut file names.
inline constexpr char kEditorLink[] = "Orvscan.lnk";
inline constexpr char kUninstallLink[] = "Uninstall.lnk";
inline constexpr char kReadmeLink[] = "Readme.lnk";

} // namespace product
