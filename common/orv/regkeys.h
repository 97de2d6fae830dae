// Registry names of the product, shared by the library, the editor, the
// installer, the uninstaller and the tests, so that they read and write the
// same keys.
#pragma once

namespace orv {

// Under HKEY_LOCAL_MACHINE: where the product is installed. The "Path"
// value holds the program folder.
constexpr char kAppPathsKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Orvane scanner";
constexpr char kAppPathsFolderValue[] = "Path";

// Under HKEY_LOCAL_MACHINE: the file classes and extensions ("%s" is the
// class name or the extension with its dot).
constexpr char kClassesKeyFormat[] = "SOFTWARE\\Classes\\%s";
// The product's file class, to which the editor points image extensions.
constexpr char kProductFileClass[] = "TSVIMG1.Image";
constexpr char kProductFileClassName[] = "Orvane Scanner";

// The association file in the program folder: one record per extension of
// kAssociatedExtensions, in that order, each holding the class name the
// extension had before the editor took it over (zero-terminated, the rest
// of the record zero), or nothing.
constexpr char kAssociationFileName[] = "regfile.cfg";
constexpr int kAssociationRecordBytes = 256;
constexpr int kAssociatedExtensionCount = 11;
constexpr const char* kAssociatedExtensions[kAssociatedExtensionCount] = {
    ".bmp", ".gif", ".jpg", ".jpeg", ".jif", ".png", ".ppm", ".tga", ".pcx", ".tif", ".tiff"};

} // namespace orv
