// Saves that meet a fault, through the real main window's Save As: a file
// another program holds open, a read-only file, a folder that went away or
// a file that did, a read-only folder and a full disk. Each failure keeps
// the old file byte for byte, the image modified under its name and title,
// and tells the user the cause.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/document.h"
#include "document/settings.h"
#include "editor_test_util.h"
#include "fileio/fileio.h"
#include "image_util.h"
#include "imageio/write.h"
#include "msgbox_hook.h"
#include "oracle.h"
#include "resource.h"
#include "shell/command_list.h"

namespace {

constexpr char kDiskFull[] = "was not saved: the disk is full.";
constexpr char kDenied[] = "was not saved: access was denied";
constexpr char kInUse[] = "was not saved: the file is in use by another program.";
constexpr char kFolderGone[] = "was not saved: its folder no longer exists.";

std::string Backslashed(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// A fresh folder for one case.
std::string Folder(const std::string& name) {
    std::string dir = Backslashed(orvtest::TempPath(name));
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

std::string Q(const std::string& path) {
    return "'" + orvtest::HostPath(path) + "'";
}

// The Save As dialog as the case answers it; before returning it does what
// the case says happens between the dialog and the write.
struct DialogAnswer {
    std::string name;
    int filter = 1;
    std::function<void()> meanwhile;
};
DialogAnswer gAnswer;

BOOL AnswerDialog(OPENFILENAMEA* ofn, int) {
    lstrcpynA(ofn->lpstrFile, gAnswer.name.c_str(), int(ofn->nMaxFile));
    const char* slash = std::strrchr(gAnswer.name.c_str(), '\\');
    if (ofn->lpstrFileTitle)
        lstrcpynA(ofn->lpstrFileTitle, slash ? slash + 1 : gAnswer.name.c_str(),
                  int(ofn->nMaxFileTitle));
    ofn->nFilterIndex = DWORD(gAnswer.filter);
    if (gAnswer.meanwhile) gAnswer.meanwhile();
    return TRUE;
}

// A picture that no format compresses much: pseudo-random samples.
std::string NoisyPicture(const char* name, int w, int h) {
    orvtest::RgbImage img(w, h);
    uint32_t v = 12345;
    for (uint8_t& b : img.rgb) {
        v = v * 1103515245u + 12345u;
        b = uint8_t(v >> 16);
    }
    const std::string path = Backslashed(orvtest::TempPath(name));
    orvtest::WritePpm(path, img);
    return path;
}

const std::vector<uint8_t> kOldFile = {'t', 'h', 'e', ' ', 'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
const char* const kExtensions[] = {"", "bmp", "gif", "jpg", "ppm", "tif", "tga", "png", "pcx"};

// The real main window with a modified 24-bit picture open.
struct Editor {
    HWND main = nullptr;
    std::string title;
    std::string path;
    explicit Editor(const char* dirName) {
        main = edtest::MakeMainWindow(dirName, 620, 530, [] {
            gUi.commandPath[0] = 0;
            edtest::ResetEditorState();
        });
        gRunFileDialog = AnswerDialog;
        const std::string picture = NoisyPicture("faults-src.ppm", 200, 160);
        if (!main || !OpenImageFile(picture.c_str(), 4)) return;
        SetModified(true);
        path = gDocument.filePath;
        char text[700];
        GetWindowTextA(main, text, sizeof text);
        title = text;
    }
    ~Editor() {
        edtest::ResetEditorState();
        gRunFileDialog = nullptr;
        gAnswer = DialogAnswer{};
        if (main) DestroyWindow(main);
        edtest::DrainQuit();
    }
    bool ready() const { return main && HasImage(); }

    // Save As to target in the format of code; every box is answered Yes
    // (the question about replacing the file among them). The boxes shown.
    std::vector<orvtest::MessageBoxRecord> SaveAs(const std::string& target, int code) {
        gAnswer.name = target;
        gAnswer.filter = code;
        orvtest::TakeMessageBoxes();
        for (int i = 0; i < 4; ++i)
            orvtest::ExpectMessageBox(IDYES);
        DispatchMainCommand(main, IDM_SAVE_AS, 0);
        std::vector<orvtest::MessageBoxRecord> shown = orvtest::TakeMessageBoxes();
        for (size_t i = shown.size(); i < 4; ++i)
            MessageBoxA(nullptr, "spare", "spare", MB_OK);
        orvtest::TakeMessageBoxes();
        return shown;
    }

    // After a failed save: the image modified under its old name and title.
    void ExpectUnsaved(const std::string& where) const {
        EXPECT_EQ(gDocument.modified, 1) << where;
        EXPECT_EQ(std::string(gDocument.filePath), path) << where;
        char text[700];
        GetWindowTextA(main, text, sizeof text);
        EXPECT_EQ(std::string(text), title) << where;
    }
};

// A folder's files; a filesystem's own lost+found aside.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names = orvtest::FolderEntries(dir);
    for (size_t i = names.size(); i-- > 0;)
        if (names[i] == "lost+found") names.erase(names.begin() + long(i));
    return names;
}

bool Says(const std::vector<orvtest::MessageBoxRecord>& boxes, const char* text) {
    for (const auto& b : boxes)
        if (b.text.find(text) != std::string::npos) return true;
    return false;
}

std::string Texts(const std::vector<orvtest::MessageBoxRecord>& boxes) {
    std::string all;
    for (const auto& b : boxes)
        all += "[" + b.text + "] ";
    return all;
}

} // namespace

// Another program holds the file open, with or without letting others read
// it: the file cannot be replaced, and the user is told it is in use.
TEST(SaveFaults, AFileInUseByAnotherProgram) {
    Editor editor("faults-inuse");
    ASSERT_TRUE(editor.ready());
    for (DWORD share : {DWORD(0), DWORD(FILE_SHARE_READ)}) {
        const std::string dir = Folder("inuse");
        const std::string target = dir + "\\held.png";
        ASSERT_TRUE(orvtest::WriteFileBytes(target, kOldFile));
        HANDLE hold =
            CreateFileA(target.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(hold, INVALID_HANDLE_VALUE);
        auto boxes = editor.SaveAs(target, 7);
        CloseHandle(hold);
        EXPECT_TRUE(Says(boxes, kInUse)) << "share " << share << ": " << Texts(boxes);
        EXPECT_TRUE(orvtest::ReadFileBytes(target) == kOldFile) << "share " << share;
        EXPECT_EQ(Entries(dir), std::vector<std::string>{"held.png"});
        editor.ExpectUnsaved("share " + std::to_string(share));
    }
}

// A file marked read-only is not replaced.
TEST(SaveFaults, AReadOnlyFile) {
    Editor editor("faults-rofile");
    ASSERT_TRUE(editor.ready());
    const std::string dir = Folder("rofile");
    const std::string target = dir + "\\kept.bmp";
    ASSERT_TRUE(orvtest::WriteFileBytes(target, kOldFile));
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    auto boxes = editor.SaveAs(target, 1);
    EXPECT_TRUE(Says(boxes, kDenied)) << Texts(boxes);
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(orvtest::ReadFileBytes(target) == kOldFile);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"kept.bmp"});
    editor.ExpectUnsaved("read-only file");
}

// The folder is removed while the dialog is open: nothing can be written,
// and the user is told the folder is gone. The file alone removed is no
// fault: the save makes it again.
TEST(SaveFaults, WhatDisappearsBetweenTheDialogAndTheWrite) {
    Editor editor("faults-gone");
    ASSERT_TRUE(editor.ready());
    const std::string dir = Folder("gone");
    const std::string target = dir + "\\away.tga";
    ASSERT_TRUE(orvtest::WriteFileBytes(target, kOldFile));
    gAnswer.meanwhile = [&] {
        DeleteFileA(target.c_str());
        RemoveDirectoryA(dir.c_str());
    };
    auto boxes = editor.SaveAs(target, 6);
    EXPECT_TRUE(Says(boxes, kFolderGone)) << Texts(boxes);
    EXPECT_EQ(GetFileAttributesA(dir.c_str()), INVALID_FILE_ATTRIBUTES);
    editor.ExpectUnsaved("folder gone");

    const std::string dir2 = Folder("filegone");
    const std::string target2 = dir2 + "\\away.tga";
    ASSERT_TRUE(orvtest::WriteFileBytes(target2, kOldFile));
    gAnswer.meanwhile = [&] { DeleteFileA(target2.c_str()); };
    boxes = editor.SaveAs(target2, 6);
    EXPECT_FALSE(Says(boxes, "was not saved")) << Texts(boxes);
    EXPECT_EQ(gDocument.modified, 0);
    EXPECT_EQ(std::string(gDocument.filePath), target2);
    EXPECT_GT(orvtest::ReadFileBytes(target2).size(), size_t(200 * 160 * 3));
}

namespace {

// A folder that refuses new files even to the superuser: marked immutable,
// or else bound read-only onto itself. Empty reason when it worked.
struct ReadOnlyFolder {
    std::string dir, how, reason;
    explicit ReadOnlyFolder(const std::string& folder) : dir(folder) {
        if (orvtest::RunTool("chattr +i " + Q(dir) + " 2>/dev/null") == 0) {
            how = "immutable";
        } else if (orvtest::RunTool("mount --bind " + Q(dir) + " " + Q(dir) + " 2>/dev/null && " +
                                    "mount -o remount,ro,bind " + Q(dir) + " 2>/dev/null") == 0) {
            how = "read-only bind";
        } else {
            orvtest::RunTool("umount " + Q(dir) + " 2>/dev/null");
            reason = "this machine lets no folder be made read-only for root: chattr +i needs "
                     "CAP_LINUX_IMMUTABLE and a read-only bind mount CAP_SYS_ADMIN";
        }
    }
    ~ReadOnlyFolder() {
        if (how == "immutable") orvtest::RunTool("chattr -i " + Q(dir));
        if (how == "read-only bind") orvtest::RunTool("umount " + Q(dir));
    }
};

// A small filesystem of its own: a tmpfs, or else an ext2 image file on a
// loop device. Empty reason when one is mounted.
struct SmallDisk {
    std::string dir, image, reason;
    bool mounted = false;
    explicit SmallDisk(const std::string& folder) : dir(folder) {
        if (orvtest::RunTool("mount -t tmpfs -o size=128k orvfull " + Q(dir) + " 2>/dev/null") ==
            0) {
            mounted = true;
            return;
        }
        image = dir + ".img";
        if (orvtest::RunTool("truncate -s 256k " + Q(image) + " && mke2fs -q -F " + Q(image) +
                             " >/dev/null 2>&1 && mount -o loop " + Q(image) + " " + Q(dir) +
                             " 2>/dev/null") == 0) {
            mounted = true;
            return;
        }
        reason = "no small filesystem can be mounted here (a tmpfs or a loop device needs "
                 "CAP_SYS_ADMIN); a file size limit does not stand in for a full disk, since "
                 "Wine reports its EFBIG as a general failure";
    }
    ~SmallDisk() {
        if (mounted) orvtest::RunTool("umount " + Q(dir));
        if (!image.empty()) DeleteFileA(image.c_str());
    }
};

} // namespace

// A folder that takes no new file.
TEST(SaveFaults, AReadOnlyFolder) {
    Editor editor("faults-rofolder");
    ASSERT_TRUE(editor.ready());
    const std::string dir = Folder("rofolder");
    const std::string target = dir + "\\old.jpg";
    ASSERT_TRUE(orvtest::WriteFileBytes(target, kOldFile));
    ReadOnlyFolder folder(dir);
    if (!folder.reason.empty()) GTEST_SKIP() << folder.reason;
    auto boxes = editor.SaveAs(target, 3);
    EXPECT_TRUE(Says(boxes, kDenied)) << folder.how << ": " << Texts(boxes);
    EXPECT_TRUE(orvtest::ReadFileBytes(target) == kOldFile) << folder.how;
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"old.jpg"});
    editor.ExpectUnsaved(folder.how);
}

// A disk with less room than any format's file of the picture takes: every
// writer fails, and says so, rather than leaving a cut-off file.
TEST(SaveFaults, AFullDiskInEveryFormat) {
    Editor editor("faults-full");
    ASSERT_TRUE(editor.ready());
    const std::string dir = Folder("fulldisk");
    SmallDisk disk(dir);
    if (!disk.reason.empty()) GTEST_SKIP() << disk.reason;
    // The disk filled up, then some 24 kB given back: less than any file of
    // the picture takes.
    const std::string filler = Q(dir + "\\filler");
    ASSERT_EQ(orvtest::RunTool("head -c 10000000 /dev/zero > " + filler + " 2>/dev/null; " +
                               "truncate -s -24000 " + filler),
              0);
    for (int code = 1; code <= 8; ++code) {
        const std::string name = std::string("old.") + kExtensions[code];
        const std::string target = dir + "\\" + name;
        ASSERT_TRUE(orvtest::WriteFileBytes(target, kOldFile)) << name;
        auto boxes = editor.SaveAs(target, code);
        EXPECT_TRUE(Says(boxes, kDiskFull)) << name << ": " << Texts(boxes);
        EXPECT_TRUE(orvtest::ReadFileBytes(target) == kOldFile) << name;
        EXPECT_EQ(Entries(dir), (std::vector<std::string>{"filler", name})) << name;
        editor.ExpectUnsaved(name);
        DeleteFileA(target.c_str());
    }
}
