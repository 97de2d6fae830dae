// The installer and the uninstaller, run as a user runs them on a machine
// of their own (a fresh Wine prefix): their pages driven by messages, the
// files and the registry compared before and after.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "install_core.h"
#include "payload_core.h"
#include "payload_list.h"
#include "product.h"
#include "remote_ui.h"

namespace {

const char kProgramDir[] = "C:\\Program files\\Orvane Scanner";
const char kSetupCaption[] = "Orvane Scanner - Setup";
const char kCancelText[] =
    "Setup was canceled. Any notes or errors you can send on my email: support@orvane.example";

std::string ProgramFolder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder = path;
    return folder.substr(0, folder.rfind('\\'));
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    // A file that cannot be opened reads as empty, so two absent files would compare equal; B
    // checks for an empty result for that reason.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// ---- Processes -----------------------------------------------------------

struct Program {
    // Holds the process and thread handles, which Finish closes. A copy of the struct shares them,
    // so Finish belongs to one copy only. Null handles mean that the program did not start or is
    // already finished.
    PROCESS_INFORMATION info = {};
    DWORD id() const { return info.dwProcessId; }
};

Program Start(const std::string& exe, const std::string& folder) {
    Program p;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // Quoted because the path can contain blanks, and kept in a string of its own because
    // CreateProcess takes a pointer to non-const characters.
    std::string commandLine = "\"" + exe + "\"";
    EXPECT_TRUE(CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                               folder.c_str(), &startup, &p.info))
        << exe;
    return p;
}

// The exit code, or -1 after killing a program that did not end in time.
int Finish(Program* p, int seconds = 60) {
    if (!p->info.hProcess) return -1;
    int code = -1;
    if (WaitForSingleObject(p->info.hProcess, DWORD(seconds) * 1000) == WAIT_OBJECT_0) {
        DWORD exit = 0;
        GetExitCodeProcess(p->info.hProcess, &exit);
        code = int(exit);
    } else {
        // A program that hangs is killed so that its windows and open files do not disturb later
        // steps; termination is asynchronous, hence the second wait.
        TerminateProcess(p->info.hProcess, 99);
        WaitForSingleObject(p->info.hProcess, 10000);
    }
    CloseHandle(p->info.hProcess);
    CloseHandle(p->info.hThread);
    // Cleared so that a second call returns -1 and does not close the handles twice.
    p->info = {};
    return code;
}

// Pages are told apart by the ids of their controls. The directory page and the shortcut page both
// have a control 101, and the shortcut page also has 110, so the directory page is looked up as
// 101 without 110.
HWND WaitPage(const Program& p, int marker, int without = 0) {
    return remote::WaitFor([&] { return remote::FindPage(p.id(), marker, without); });
}

// Waits for the next message box, answers it and returns its caption and text.
std::string Answer(const Program& p, int button) {
    HWND box = remote::WaitFor([&] { return remote::FindMessageBox(p.id()); });
    if (!box) return "(no message box)";
    // Read before the button is pressed, because the box and its text are gone afterwards.
    std::string seen = remote::Text(box) + ": " + remote::MessageText(box);
    remote::Press(box, button);
    // Waits until this box is gone, so that the next search cannot return it again. HWND(1) is
    // just a non-null value that ends the wait.
    remote::WaitFor([&]() -> HWND { return IsWindow(box) ? nullptr : HWND(1); }, 10);
    return seen;
}

// Answers every message box with OK until the program ends.
std::vector<std::string> AnswerUntilExit(Program* p) {
    std::vector<std::string> seen;
    // At most ten boxes, so a program that keeps opening them cannot hold the test forever.
    for (int i = 0; i < 10; ++i) {
        HWND box = remote::WaitFor(
            [&]() -> HWND {
                // The end of the process is looked at first, with a timeout of 0 that only polls,
                // and is reported as HWND(1). The check after the wait treats that like a time-out
                // and leaves the loop with the boxes seen so far.
                if (WaitForSingleObject(p->info.hProcess, 0) == WAIT_OBJECT_0) return HWND(1);
                return remote::FindMessageBox(p->id());
            },
            60);
        if (!box || box == HWND(1)) break;
        seen.push_back(remote::Text(box) + ": " + remote::MessageText(box));
        remote::Press(box, IDOK);
        remote::WaitFor([&]() -> HWND { return IsWindow(box) ? nullptr : HWND(1); }, 10);
    }
    return seen;
}

// Agreement and directory pages; the directory browser renames the folder
// when a name is given. Returns the program directory the page showed.
std::string ThroughDirectoryPage(const Program& p, const std::string& folderName,
                                 bool exists = false) {
    HWND agreement = WaitPage(p, 151);
    if (!agreement) return "(no agreement page)";
    EXPECT_EQ(0u, remote::ControlText(agreement, 151).find("Orvane Scanner - licence agreement"));
    remote::Press(agreement, IDOK);
    HWND directory = WaitPage(p, 101, 110);
    if (!directory) return "(no directory page)";
    if (!folderName.empty()) {
        remote::Press(directory, 100);
        HWND browser = WaitPage(p, 107);
        if (!browser) return "(no directory browser)";
        remote::SetText(browser, 105, folderName);
        EXPECT_NE(std::string::npos, remote::ControlText(browser, 102).find(folderName));
        remote::Press(browser, IDOK);
        remote::WaitFor([&]() -> HWND { return IsWindow(browser) ? nullptr : HWND(1); }, 10);
    }
    std::string shown = remote::ControlText(directory, 101);
    remote::Press(directory, IDOK);
    // The question is expected only for a folder that is already there. With a wrong flag the test
    // would either wait for it in vain or meet it as the next box.
    if (exists) {
        EXPECT_EQ(std::string(kSetupCaption) +
                      ": Directory allready exsist. Continue with the instalation ?\n\nNOTES: "
                      "Click on the YES button if this is previous installation of this software, "
                      "otherwise click on the NO button and select another installation directory.",
                  Answer(p, IDYES));
    }
    return shown;
}

// ---- Snapshots of the machine --------------------------------------------

// Every file and folder below a folder, with the files' sizes.
void ListFiles(const std::string& folder, std::map<std::string, long long>* out) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = folder + "\\" + name;
        // A folder's key ends in a backslash and its size is -1, so a file and a folder of the
        // same name never look alike. Links to folders are listed but not entered, since they can
        // lead back up the tree and recurse without end.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            (*out)[Lower(path) + "\\"] = -1;
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) ListFiles(path, out);
        } else {
            (*out)[Lower(path)] = (long long)found.nFileSizeHigh << 32 | found.nFileSizeLow;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// Folders the system itself changes while programs run: temporary files,
// caches and logs of the prefix, none of which the product touches.
bool IsSystemChurn(const std::string& path) {
    static const char* const kVolatile[] = {
        "c:\\windows\\temp\\", "\\appdata\\local\\temp\\", "\\temp\\",
        "c:\\windows\\logs\\", "c:\\windows\\inf\\",       "\\wine_gecko",
        "\\wine-mono"};
    // The pieces are matched anywhere in the path, which must already be in lower case, as
    // ListFiles makes it.
    for (const char* v : kVolatile)
        if (path.find(v) != std::string::npos) return true;
    return false;
}

std::map<std::string, long long> FileSnapshot() {
    std::map<std::string, long long> files;
    ListFiles("C:", &files);
    for (auto i = files.begin(); i != files.end();)
        i = IsSystemChurn(i->first) ? files.erase(i) : std::next(i);
    return files;
}

// Differences as "+path", "-path" and "~path" lines.
std::vector<std::string> Diff(const std::map<std::string, long long>& before,
                              const std::map<std::string, long long>& after) {
    // Only sizes are compared, so a file rewritten at the same length gives no line. The order is
    // the map's, with additions and changes first and removals after them; expected lists are
    // written in that order.
    std::vector<std::string> changes;
    for (const auto& a : after) {
        auto b = before.find(a.first);
        if (b == before.end())
            changes.push_back("+" + a.first);
        else if (b->second != a.second)
            changes.push_back("~" + a.first);
    }
    for (const auto& b : before)
        if (!after.count(b.first)) changes.push_back("-" + b.first);
    return changes;
}

// The machine-wide registry as regedit exports it: key -> its value lines.
typedef std::map<std::string, std::set<std::string>> Registry;

// With no application name, CreateProcess takes the program from the start of the command line and
// searches the system's folders for it. -1 stands both for a program that did not start and for
// one killed after 120 s.
int RunCommand(std::string commandLine) {
    Program p;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &p.info))
        return -1;
    return Finish(&p, 120);
}

Registry RegistrySnapshot() {
    // Numbers the export files, so one snapshot never reads the file of another.
    static int count = 0;
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string file = std::string(temp) + "hklm" + std::to_string(++count) + ".reg";
    Program regedit;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string commandLine = "regedit.exe /E \"" + file + "\" HKEY_LOCAL_MACHINE";
    Registry registry;
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &regedit.info)) {
        ADD_FAILURE() << "regedit did not start";
        return registry;
    }
    EXPECT_EQ(0, Finish(&regedit));
    std::vector<uint8_t> bytes = ReadFileBytes(file);
    DeleteFileA(file.c_str());
    // UTF-16 with a byte-order mark; the text here is ASCII.
    std::string text;
    // Starts behind the two-byte mark and takes the low byte of each pair: 5B 00 becomes "[". A
    // pair with a high byte becomes "?", the same in each snapshot, so it causes no difference of
    // its own.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += bytes[i + 1] ? '?' : char(bytes[i]);
    std::istringstream lines(text);
    std::string line, key, pending;
    while (std::getline(lines, line)) {
        // Lines end in CR LF and getline removes only the LF; with the CR left on, neither the
        // backslash nor the closing bracket would be the last character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Long values continue on lines ending in "\".
        if (!line.empty() && line.back() == '\\') {
            pending += line.substr(0, line.size() - 1);
            continue;
        }
        line = pending + line;
        pending.clear();
        if (line.size() > 2 && line[0] == '[') {
            key = Lower(line.substr(1, line.size() - 2));
            // Creates the entry even when no value follows, so keys without values are compared
            // too.
            registry[key];
        } else if (!line.empty() && !key.empty() && line[0] != '#') {
            // The whole line, name and data, is one set member, so a changed value later shows as
            // one line removed and one added. Lines before the first key, such as the heading of
            // the export, are left out.
            registry[key].insert(line);
        }
    }
    return registry;
}

// Keys whose values the system rewrites on its own.
bool IsRegistryChurn(const std::string& key) {
    static const char* const kVolatile[] = {
        "hkey_local_machine\\system\\currentcontrolset\\control\\session manager\\environment",
        "hkey_local_machine\\software\\microsoft\\windows nt\\currentversion\\perflib",
        "hkey_local_machine\\hardware\\",
        "hkey_local_machine\\system\\currentcontrolset\\services",
        // Display driver dates, rewritten whenever a program starts the
        // graphics driver.
        "hkey_local_machine\\system\\currentcontrolset\\control\\class\\",
        "hkey_local_machine\\system\\currentcontrolset\\control\\video\\",
        // The system's font files for the code page of the program that
        // starts its fonts: the installer and uninstaller run with UTF-8,
        // the system's own tools with the machine's code page.
        "hkey_local_machine\\system\\currentcontrolset\\hardware "
        "profiles\\current\\software\\fonts",
    };
    // Compared as a prefix, so an entry also covers the keys below it. Keys arrive in lower case
    // from RegistrySnapshot.
    for (const char* v : kVolatile)
        if (key.compare(0, std::strlen(v), v) == 0) return true;
    return false;
}

std::vector<std::string> Diff(const Registry& before, const Registry& after) {
    std::vector<std::string> changes;
    for (const auto& a : after) {
        if (IsRegistryChurn(a.first)) continue;
        auto b = before.find(a.first);
        if (b == before.end()) {
            // A new key is listed by itself and then with each of its values, while a removed key
            // further down gives only its own line.
            changes.push_back("+[" + a.first + "]");
            for (const std::string& v : a.second)
                changes.push_back("+[" + a.first + "] " + v);
            continue;
        }
        for (const std::string& v : a.second)
            if (!b->second.count(v)) changes.push_back("+[" + a.first + "] " + v);
        for (const std::string& v : b->second)
            if (!a.second.count(v)) changes.push_back("-[" + a.first + "] " + v);
    }
    for (const auto& b : before)
        if (!IsRegistryChurn(b.first) && !after.count(b.first))
            changes.push_back("-[" + b.first + "]");
    // Keys the system shares between its 64-bit and 32-bit views show in
    // both; the 32-bit copy of a change already listed is the same change.
    const std::string view = "software\\wow6432node\\";
    // A line such as +[hkey_local_machine\software\wow6432node\abc] is dropped when
    // +[hkey_local_machine\software\abc] is listed as well; without that twin it stays, so a
    // change in the 32-bit view alone still shows.
    std::set<std::string> all(changes.begin(), changes.end());
    std::vector<std::string> unique;
    for (const std::string& line : changes) {
        size_t at = line.find(view);
        if (at != std::string::npos &&
            all.count(line.substr(0, at) + "software\\" + line.substr(at + view.size())))
            continue;
        unique.push_back(line);
    }
    std::sort(unique.begin(), unique.end());
    return unique;
}

std::string Join(const std::vector<std::string>& lines) {
    // Lists are compared as one text, so a failed check prints them whole; an empty list gives an
    // empty string.
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    return text;
}

// regedit's form of a string value.
std::string RegLine(const std::string& name, const std::string& data) {
    std::string escaped;
    // Backslashes and quotes each get a backslash in front: the name Path with the data C:\A
    // becomes "Path"="C:\\A", and an empty name becomes @, the key's default value.
    for (char c : data) {
        if (c == '\\' || c == '"') escaped += '\\';
        escaped += c;
    }
    return (name.empty() ? "@" : "\"" + name + "\"") + "=\"" + escaped + "\"";
}

std::string RegKey(const std::string& key) {
    return Lower("HKEY_LOCAL_MACHINE\\" + key);
}

void SetClass(const char* extension, const char* className) {
    HKEY key;
    std::string path = std::string("SOFTWARE\\Classes\\") + extension;
    // A fatal assertion leaves only this function, and gtest allows it only where nothing is
    // returned. The key is created when it is missing; the null name below sets its default value.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(className),
                   DWORD(std::strlen(className) + 1));
    RegCloseKey(key);
}

// ---- Shared state of the sequence ------------------------------------------

std::map<std::string, long long> gFilesBefore;
// This and gFilesBefore are taken in B, before the installation, and compared again in D after the
// removal. C needs B's installation and E the copy made in C, so the tests must run in the order
// written and in one process.
Registry gRegistryBefore;
std::string gStartMenu, gDesktop;

std::string Staged(const std::string& name) {
    std::string path = ORV_PAYLOAD_STAGING_DIR "\\" + name;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// A copy of the installer carrying other payload bytes.
std::string InstallerWithPayload(const std::string& name, const std::vector<uint8_t>& payload) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string copy = std::string(temp) + name + ".exe";
    EXPECT_TRUE(CopyFileA((ProgramFolder() + "\\orvsetup.exe").c_str(), copy.c_str(), FALSE));
    HANDLE update = BeginUpdateResourceA(copy.c_str(), FALSE);
    EXPECT_NE(nullptr, update);
    // Replaced in every language the resource has (the resource compiler's).
    for (WORD language : {WORD(0), WORD(0x409)})
        UpdateResourceA(update, MAKEINTRESOURCEA(10), MAKEINTRESOURCEA(15734), language, nullptr,
                        0);
    // Null data in the calls above deletes the resource, so no earlier payload in those languages
    // is left to be found in place of this one. FALSE in EndUpdateResource writes the changes;
    // TRUE would discard them.
    EXPECT_TRUE(UpdateResourceA(update, MAKEINTRESOURCEA(10), MAKEINTRESOURCEA(15734),
                                MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                const_cast<uint8_t*>(payload.data()), DWORD(payload.size())));
    EXPECT_TRUE(EndUpdateResourceA(update, FALSE));
    return copy;
}

std::vector<uint8_t> RealPayload() {
    // Mapped as data only, so none of the installer's code runs.
    HMODULE setup = LoadLibraryExA((ProgramFolder() + "\\orvsetup.exe").c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE);
    HRSRC resource = FindResourceA(setup, MAKEINTRESOURCEA(15734), MAKEINTRESOURCEA(10));
    std::vector<uint8_t> bytes;
    if (resource) {
        const uint8_t* data =
            static_cast<const uint8_t*>(LockResource(LoadResource(setup, resource)));
        // Copied out, because data points into the mapped module and is invalid after FreeLibrary.
        bytes.assign(data, data + SizeofResource(setup, resource));
    }
    FreeLibrary(setup);
    return bytes;
}

// ---- The sequence ----------------------------------------------------------

// A damaged payload installs nothing, says why, and ends as a cancelled setup.
TEST(Setup, A_DamagedPayloadsInstallNothing) {
    std::vector<uint8_t> real = RealPayload();
    ASSERT_GT(real.size(), 1000u);
    std::vector<uint8_t> truncated(real.begin(), real.begin() + real.size() / 2);
    std::vector<uint8_t> badCrc = real;
    // A gzip member ends in a 4-byte CRC and a 4-byte length, so size - 8 is the first CRC byte.
    // XOR with 0x55 changes it whatever its value, and the compressed data before it stays whole.
    badCrc[badCrc.size() - 8] ^= 0x55;
    // An archive whose first name climbs out of the program folder.
    std::vector<uint8_t> archive, escaping;
    const char evil[] = "evil";
    payload::AppendRecord(&archive, "..\\x", reinterpret_cast<const uint8_t*>(evil), 4);
    // The other records carry their right names, so the first name is the only one that can be
    // refused. The expected message counts records from 1.
    for (int i = 1; i < payload::kFileCount; ++i)
        payload::AppendRecord(&archive, payload::kFileNames[i],
                              reinterpret_cast<const uint8_t*>(evil), 4);
    ASSERT_TRUE(payload::GzipMember(archive.data(), archive.size(), &escaping));
    struct Case {
        const char* name;
        const std::vector<uint8_t>* payload;
        const char* folderName; // chosen in the browser, or the default
        bool exists;            // the folder is there from the case before
        const char* reason;     // the first box's text
    } cases[] = {
        {"truncated", &truncated, "Damaged payload", false, "Error: unexpected end of file"},
        {"badcrc", &badCrc, "", false, "Error: incorrect data check"},
        {"escaping", &escaping, "", true,
         "Error: record 1: a file name leads outside the program folder: ..\\x"},
    };
    std::map<std::string, long long> before = FileSnapshot();
    // The cases depend on their order: badcrc leaves the default folder behind, so escaping meets
    // the question about an existing folder.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::string exe = InstallerWithPayload(std::string("damaged-") + c.name, *c.payload);
        Program setup = Start(exe, "C:\\");
        std::string folderName = *c.folderName ? c.folderName : product::kName;
        std::string shown = ThroughDirectoryPage(setup, c.folderName, c.exists);
        EXPECT_EQ(Lower("C:\\Program files\\" + folderName), Lower(shown)) << c.name;
        std::vector<std::string> boxes = AnswerUntilExit(&setup);
        EXPECT_EQ(0, Finish(&setup)) << c.name;
        // The second box has an empty caption, so its line starts with the colon that joins
        // caption and text. The exit code is 0 although nothing was installed.
        std::vector<std::string> expected = {c.reason, ": Can't decompress setup files",
                                             std::string(kSetupCaption) + ": " + kCancelText};
        EXPECT_EQ(Join(expected), Join(boxes)) << "case " << i << " " << c.name;
        DeleteFileA(exe.c_str());
    }
    // Only the chosen program folders were made, and they are empty.
    std::vector<std::string> changes = Diff(before, FileSnapshot());
    EXPECT_EQ(Join({Lower("+C:\\Program files\\Damaged payload\\"),
                    Lower("+C:\\Program files\\Orvane Scanner\\")}),
              Join(changes));
    EXPECT_FALSE(Exists("C:\\Program files\\x"));
    EXPECT_FALSE(Exists("C:\\x"));
    // RemoveDirectory takes only empty folders. The default one must go, because B does not expect
    // the question about an existing folder.
    RemoveDirectoryA("C:\\Program files\\Damaged payload");
    RemoveDirectoryA(kProgramDir);
}

std::string ShellFolder(const char* name) {
    char buffer[MAX_PATH] = "";
    DWORD size = sizeof buffer;
    // If the value is missing the buffer keeps its empty string, which B's assertions catch.
    RegGetValueA(HKEY_LOCAL_MACHINE, product::kShellFoldersKey, name, RRF_RT_REG_SZ, nullptr,
                 buffer, &size);
    return buffer;
}

std::string LinkTarget(const std::string& link, std::string* description) {
    CoInitialize(nullptr);
    IShellLinkA* shellLink = nullptr;
    IPersistFile* file = nullptr;
    // Both stay empty when a step below fails, so the comparison of target and description fails
    // and names the link.
    char target[MAX_PATH] = "", text[MAX_PATH] = "";
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   reinterpret_cast<void**>(&shellLink))) &&
        SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
        if (SUCCEEDED(file->Load(wide, STGM_READ))) {
            shellLink->GetPath(target, sizeof target, nullptr, 0);
            shellLink->GetDescription(text, sizeof text);
        }
    }
    // Both interfaces are released before CoUninitialize, after which their code may be unloaded.
    if (file) file->Release();
    if (shellLink) shellLink->Release();
    CoUninitialize();
    *description = text;
    return target;
}

// The installer's pages, as a user goes through them.
TEST(Setup, B_InstallsThroughItsPages) {
    gStartMenu = ShellFolder("Common Programs");
    gDesktop = ShellFolder("Common Desktop");
    ASSERT_FALSE(gStartMenu.empty());
    ASSERT_FALSE(gDesktop.empty());
    // Extensions other programs own before the product comes.
    SetClass(".bmp", "Paint.Picture");
    SetClass(".gif", "giffile");
    // Taken after the two classes are set, so these belong to the starting state and not to the
    // differences.
    gFilesBefore = FileSnapshot();
    gRegistryBefore = RegistrySnapshot();

    Program setup = Start(ProgramFolder() + "\\orvsetup.exe", "C:\\");
    EXPECT_EQ(Lower(kProgramDir), Lower(ThroughDirectoryPage(setup, "")));
    HWND shortcuts = WaitPage(setup, 110);
    ASSERT_NE(nullptr, shortcuts) << "no shortcut page";
    EXPECT_EQ(gStartMenu, remote::ControlText(shortcuts, 101));
    // Ticks control 110, for which the desktop shortcut is expected among the links below.
    // BM_SETCHECK sets the state without a click.
    SendMessageA(GetDlgItem(shortcuts, 110), BM_SETCHECK, BST_CHECKED, 0);
    remote::Press(shortcuts, IDOK);
    EXPECT_EQ(std::string(kSetupCaption) + ": Orvane Scanner was successfully installed",
              Answer(setup, IDOK));
    EXPECT_EQ(0, Finish(&setup));

    // The 48 files, byte for byte the build's, and the pictures folder.
    std::map<std::string, long long> installed;
    ListFiles(kProgramDir, &installed);
    std::set<std::string> expected = {Lower(std::string(kProgramDir) + "\\OrvImages\\"),
                                      Lower(std::string(kProgramDir) + "\\Filters\\")};
    for (const char* name : payload::kFileNames) {
        std::string path = std::string(kProgramDir) + "\\" + name;
        expected.insert(Lower(path));
        std::vector<uint8_t> want = ReadFileBytes(Staged(name)), got = ReadFileBytes(path);
        EXPECT_FALSE(want.empty()) << name;
        EXPECT_TRUE(want == got) << name << ": " << got.size() << " bytes, not " << want.size();
    }
    std::set<std::string> found;
    for (const auto& f : installed)
        found.insert(f.first);
    EXPECT_EQ(Join(std::vector<std::string>(expected.begin(), expected.end())),
              Join(std::vector<std::string>(found.begin(), found.end())));

    // The registry: exactly the product's records were added.
    std::string shortcutFolder = gStartMenu + "\\Orvane Scanner";
    std::vector<std::string> want;
    std::set<std::string> keys;
    for (const install::RegistryValue& v : install::ProductRecords(kProgramDir, shortcutFolder)) {
        want.push_back("+[" + RegKey(v.key) + "] " + RegLine(v.name, v.data));
        // Walks up from the record's key and collects each parent until the path is no longer than
        // SOFTWARE\Classes, 16 characters. SOFTWARE\Classes\Abc\shell gives itself and
        // SOFTWARE\Classes\Abc.
        for (std::string key = v.key; key.size() > std::strlen("SOFTWARE\\Classes");
             key = key.substr(0, key.rfind('\\')))
            keys.insert(RegKey(key));
    }
    // SOFTWARE\Microsoft has 18 characters, so the walk collects it and the keys between it and a
    // record as well. The system had these before, and they are no additions.
    keys.erase(RegKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths"));
    keys.erase(RegKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
    keys.erase(RegKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion"));
    keys.erase(RegKey("SOFTWARE\\Microsoft\\Windows"));
    keys.erase(RegKey("SOFTWARE\\Microsoft"));
    for (const std::string& k : keys)
        want.push_back("+[" + k + "]");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Join(want), Join(Diff(gRegistryBefore, RegistrySnapshot())));

    // The shortcuts open the program, the uninstaller and the read-me.
    struct Link {
        std::string link, target, description;
    } links[] = {
        {shortcutFolder + "\\Orvscan.lnk", std::string(kProgramDir) + "\\Orvscan.exe",
         "Orvane Scanner"},
        {shortcutFolder + "\\Uninstall.lnk", std::string(kProgramDir) + "\\uninstall.exe",
         "Uninstall"},
        {shortcutFolder + "\\Readme.lnk", std::string(kProgramDir) + "\\Readme.wri", "Readme"},
        {gDesktop + "\\Orvscan.lnk", std::string(kProgramDir) + "\\Orvscan.exe", "Orvane Scanner"},
    };
    for (const Link& l : links) {
        std::string description;
        EXPECT_EQ(Lower(l.target), Lower(LinkTarget(l.link, &description))) << l.link;
        EXPECT_EQ(l.description, description) << l.link;
    }
}

// Lies outside the program folder. C makes the copy; E runs it again, since the installed
// uninstaller is gone by then, and deletes it.
std::string OutsideCopyOfUninstaller() {
    return std::string(ORV_TEST_TMP) + "\\uninstall-copy.exe";
}

// An uninstaller that is not in the recorded program directory removes
// nothing.
TEST(Setup, C_UninstallerRefusesAnotherFolder) {
    std::string copy = OutsideCopyOfUninstaller();
    ASSERT_TRUE(
        CopyFileA((std::string(kProgramDir) + "\\uninstall.exe").c_str(), copy.c_str(), FALSE));
    // Taken after the copy is made, so that the copy is not counted as a change.
    std::map<std::string, long long> before = FileSnapshot();
    Program uninstall = Start(copy, "C:\\");
    EXPECT_EQ(
        "Orvane Scanner - UnInstall: Are you sure you want to remove Orvane Scanner software?",
        Answer(uninstall, IDYES));
    std::vector<std::string> boxes = AnswerUntilExit(&uninstall);
    EXPECT_EQ(0, Finish(&uninstall));
    ASSERT_EQ(2u, boxes.size()) << Join(boxes);
    EXPECT_NE(std::string::npos, boxes[0].find("can only remove the installation it belongs to"));
    EXPECT_EQ("Orvane Scanner - UnInstall: An error was occured while uninstalling Orvane Scanner.",
              boxes[1]);
    EXPECT_EQ("", Join(Diff(before, FileSnapshot())));
    HKEY key;
    // The uninstall record must survive, or the real uninstaller in D would find nothing to go by.
    EXPECT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, product::kUninstallKey, 0, KEY_READ, &key));
    RegCloseKey(key);
}

// The uninstaller removes what the installer made and gives the
// extensions back, leaving only what it documents.
TEST(Setup, D_UninstallRemovesWhatWasInstalled) {
    // What the editor's association dialog does: .bmp and .gif taken over
    // with their earlier classes kept, .png made new; then another program
    // takes .gif.
    SetClass(".bmp", product::kFileClass);
    SetClass(".gif", product::kFileClass);
    SetClass(".png", product::kFileClass);
    // One record of fixed size for each extension, zero-filled. The first holds the class .bmp
    // had, the second that of .gif; the others stay empty, meaning no earlier class.
    std::vector<char> records(product::kExtensionCount * product::kAssociationRecordBytes, 0);
    std::strcpy(&records[0], "Paint.Picture");
    std::strcpy(&records[product::kAssociationRecordBytes], "giffile");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the uninstaller starts.
    std::ofstream(std::string(kProgramDir) + "\\regfile.cfg", std::ios::binary)
        .write(records.data(), std::streamsize(records.size()));
    // The uninstaller must leave a class that is no longer the product's, even though an earlier
    // one is recorded for it.
    SetClass(".gif", "OtherApp.Gif");

    Program uninstall = Start(std::string(kProgramDir) + "\\uninstall.exe", "C:\\");
    EXPECT_EQ(
        "Orvane Scanner - UnInstall: Are you sure you want to remove Orvane Scanner software?",
        Answer(uninstall, IDYES));
    EXPECT_EQ("Orvane Scanner - UnInstall: Orvane Scanner software was successfully removed from "
              "your computer",
              Answer(uninstall, IDOK));
    EXPECT_EQ(0, Finish(&uninstall));

    // Left until Windows starts again: the running uninstaller and its folder.
    std::string self = Lower(std::string(kProgramDir) + "\\uninstall.exe");
    // Compared with the state before the installation, so anything else the installer made and the
    // uninstaller left would show here.
    EXPECT_EQ(Join({"+" + Lower(kProgramDir) + "\\", "+" + self}),
              Join(Diff(gFilesBefore, FileSnapshot())));
    std::vector<std::string> registry = Diff(gRegistryBefore, RegistrySnapshot());
    // .bmp has its earlier class back and so gives no line; .gif gives two, the old value removed
    // and the new one added.
    std::vector<std::string> leftovers;
    const std::string sessionManager =
        "hkey_local_machine\\system\\currentcontrolset\\control\\session manager";
    for (const std::string& line : registry)
        if (Lower(line).find(sessionManager + "] \"pendingfilerenameoperations\"") ==
            std::string::npos)
            leftovers.push_back(line);
    // .gif belongs to the program that took it since; .png, which had no
    // class before, keeps an empty one, as the association dialog leaves it.
    EXPECT_EQ(Join({"+[hkey_local_machine\\software\\classes\\.gif] @=\"OtherApp.Gif\"",
                    "+[hkey_local_machine\\software\\classes\\.png]",
                    "+[hkey_local_machine\\software\\classes\\.png] @=\"\"",
                    "-[hkey_local_machine\\software\\classes\\.gif] @=\"giffile\""}),
              Join(leftovers));
    // Exactly one line was filtered out above, the added value that lists the delayed removals.
    // None would mean that nothing was scheduled.
    EXPECT_EQ(leftovers.size() + 1, registry.size()) << "the delayed removals were not recorded";

    // The next start of the system removes the uninstaller and its folder.
    EXPECT_EQ(0, RunCommand("wineboot.exe -r"));
    EXPECT_FALSE(Exists(std::string(kProgramDir) + "\\uninstall.exe"));
    EXPECT_FALSE(Exists(kProgramDir));
}

// Run again, the uninstaller finds no record and removes nothing.
TEST(Setup, E_SecondUninstallFindsNoRecord) {
    std::map<std::string, long long> before = FileSnapshot();
    Program uninstall = Start(OutsideCopyOfUninstaller(), "C:\\");
    EXPECT_EQ(
        "Orvane Scanner - UnInstall: Are you sure you want to remove Orvane Scanner software?",
        Answer(uninstall, IDYES));
    std::vector<std::string> boxes = AnswerUntilExit(&uninstall);
    EXPECT_EQ(0, Finish(&uninstall));
    // The failed lookup ends in the same closing box as the refusal in C, again with exit code 0.
    EXPECT_EQ(Join({std::string("Orvane Scanner - UnInstall: Can't read from registry:\n") +
                        product::kUninstallKey,
                    "Orvane Scanner - UnInstall: An error was occured while uninstalling "
                    "Orvane Scanner."}),
              Join(boxes));
    EXPECT_EQ("", Join(Diff(before, FileSnapshot())));
    DeleteFileA(OutsideCopyOfUninstaller().c_str());
}

} // namespace
