// ExtractPayload: the payload resource is decompressed in memory (no
// temporary file another program could swap before it is read), the whole
// archive is checked before the first file is written, and each file is
// written under a temporary name that replaces the old file only once it is
// complete.
#include <windows.h>

#include <vector>

#include "payload_core.h"
#include "payload_list.h"
#include "product.h"
#include "resource.h"
#include "setup.h"

namespace {

constexpr char kCannotDecompress[] = "Can't decompress setup files";

// The resource's bytes, or false when it is missing or cannot be loaded.
bool PayloadBytes(const uint8_t** bytes, size_t* size) {
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(IDR_PAYLOAD), MAKEINTRESOURCEA(10));
    HGLOBAL loaded = resource ? LoadResource(nullptr, resource) : nullptr;
    const void* locked = loaded ? LockResource(loaded) : nullptr;
    if (!locked) return false;
    *bytes = static_cast<const uint8_t*>(locked);
    *size = SizeofResource(nullptr, resource);
    return true;
}

bool WriteAll(HANDLE file, const uint8_t* data, size_t size) {
    while (size > 0) {
        DWORD piece = size > (DWORD(1) << 30) ? DWORD(1) << 30 : DWORD(size), written = 0;
        if (!WriteFile(file, data, piece, &written, nullptr) || written != piece) return false;
        data += piece;
        size -= piece;
    }
    return true;
}

// Writes the file under its temporary name and moves it over the old one.
bool WritePayloadFile(const std::string& path, const payload::Entry& entry) {
    const std::string temporary = install::TemporaryName(path);
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = WriteAll(file, entry.data, entry.size);
    ok = CloseHandle(file) && ok;
    ok = ok && MoveFileExA(temporary.c_str(), path.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileA(temporary.c_str());
    return ok;
}

// Makes the folders of a name below the program directory, shortest first
// ("a\b\c.txt" makes "a", then "a\b").
bool MakeFolders(const std::string& directory, const std::string& name, std::string* failed) {
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] != '\\') continue;
        std::string folder;
        bool existed;
        if (!install::JoinPath(directory, name.substr(0, i), &folder) ||
            !CreateFolder(folder, &existed)) {
            *failed = directory + "\\" + name.substr(0, i);
            return false;
        }
    }
    return true;
}

// Lets the page's Cancel button through; stops as soon as it was pressed.
void DrainMessages(HWND page) {
    MSG message;
    while (!gSetup.cancelCopy && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(int(message.wParam));
            gSetup.cancelCopy = 1;
            break;
        }
        if (IsDialogMessageA(page, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Decompresses and checks the archive; false after telling the user why.
bool ReadArchive(HWND page, std::vector<uint8_t>* archive, std::vector<payload::Entry>* entries) {
    const uint8_t* member = nullptr;
    size_t size = 0;
    std::string error;
    if (!PayloadBytes(&member, &size)) return false;
    ShowStatus(page, IDC_STATUS, "Decompressing setup files");
    if (!payload::Gunzip(member, size, payload::kMaxArchiveBytes, archive, &error) ||
        !payload::ParseArchive(archive->data(), archive->size(), payload::kFileCount, entries,
                               &error)) {
        MessageBoxA(nullptr, error.c_str(), nullptr, MB_OK);
        return false;
    }
    return true;
}

} // namespace

int ExtractPayload(HWND page) {
    gSetup.cancelCopy = 0;
    ProgressBegin(page, IDC_PROGRESS, payload::kFileCount);
    ShowStatus(page, IDC_STATUS, "Preparing to decompress setup files");
    ProgressStep();

    const std::string& directory = gSetup.programDirectory;
    std::vector<uint8_t> archive;
    std::vector<payload::Entry> entries;
    std::string pictures, failed;
    bool existed;
    int flag = 0;
    if (!ReadArchive(page, &archive, &entries)) {
        flag = 1;
    } else if (!install::JoinPath(directory, product::kPicturesFolder, &pictures) ||
               !CreateFolder(pictures, &existed)) {
        flag = 1;
        failed = directory + "\\" + product::kPicturesFolder;
    }
    if (flag == 1) {
        std::string text = failed.empty() ? kCannotDecompress : "Can't create directory " + failed;
        MessageBoxA(page, text.c_str(), "", MB_OK | MB_ICONERROR);
    }
    for (size_t i = 0; flag == 0 && i < entries.size(); ++i) {
        const payload::Entry& entry = entries[i];
        std::string path;
        bool fits = install::JoinPath(directory, install::TemporaryName(entry.name), &path) &&
                    install::JoinPath(directory, entry.name, &path);
        if (!fits || !MakeFolders(directory, entry.name, &failed)) {
            std::string text = !fits ? "Can't create file " + directory + "\\" + entry.name
                                     : "Can't create directory " + failed;
            MessageBoxA(page, text.c_str(), "", MB_OK | MB_ICONERROR);
            flag = 1;
            break;
        }
        ShowStatus(page, IDC_STATUS, path);
        ProgressStep();
        if (!WritePayloadFile(path, entry)) {
            MessageBoxA(page, ("Can't create file " + path).c_str(), "", MB_OK | MB_ICONERROR);
            flag = 1;
            break;
        }
        DrainMessages(page);
        if (gSetup.cancelCopy) flag = 1;
    }
    ShowStatus(page, IDC_STATUS, "Deleting temproary files");
    ProgressEnd();
    EndDialog(page, flag);
    return flag;
}
