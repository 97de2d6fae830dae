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

} // namespace orv
