/*
 * Checks two library functions: KovMessages, which shows a numbered text in a message box, and
 * gtKeyPath, which reads the Path value of a registry key. The message tests queue an answer
 * before the call and take the recorded boxes after it, comparing caption, text and result. The
 * registry tests write a raw value, read it through gtKeyPath and delete the key at the end. They
 * share one key under HKEY_LOCAL_MACHINE, so they need write access to it and must not run at the
 * same time as each other.
 */
#include <windows.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "orv/regkeys.h"

#include "msgbox_hook.h"
#include "orvlib.h"

namespace {

const char* const kKey = orv::kAppPathsKey;

// The extra text goes on a line of its own after the message. A null extra adds nothing, but an
// empty one still adds the line break, which is why 9006 ends in a newline here and not in
// EveryNumberedText.
TEST(KovMessages, ShowsTheNumberedTextWithTheExtraText) {
    struct Case {
        UINT id;
        const char* extra;
        UINT flags;
        int answer;
        std::string text;
    } cases[] = {
        {8000, "C:\\Orvane\\tessiv.cfg", MB_ICONERROR, IDOK,
         "Unable to open the file\nC:\\Orvane\\tessiv.cfg"},
        {9004, nullptr, MB_YESNOCANCEL | MB_ICONQUESTION, IDNO,
         "Do you want to save a current image?"},
        {9009, nullptr, MB_ICONERROR, IDOK, "Width must be between 1  - 32767"},
        {9006, "", MB_OK, IDOK,
         "The object window is not visible or it is minimized or maximized.\nIf object window is "
         "visible and it is not minimized or maximized\nthen click on object window with your "
         "mouse and then click on\n>>Size to BG window<< function again\n"},
        {8009, nullptr, MB_OK, IDOK,
         "Unable to create a bitmap.\nThis is ussualy becouse you don't have enough "
         "memory\nor Bitmap is too big"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // The answer has to be queued before the call; KovMessages must then return it unchanged,
        // as IDNO does for the question in row 1.
        orvtest::ExpectMessageBox(cases[i].answer);
        EXPECT_EQ(KovMessages(nullptr, cases[i].id, cases[i].extra, cases[i].flags),
                  cases[i].answer)
            << "row " << i;
        auto boxes = orvtest::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << "row " << i;
        EXPECT_EQ(boxes[0].caption, "Orvscan - message") << "row " << i;
        EXPECT_EQ(boxes[0].text, cases[i].text) << "row " << i;
    }
}

// Every numbered message, exactly as the program has always shown it.
TEST(KovMessages, EveryNumberedText) {
    // The odd spellings are part of what is compared, so a text corrected in the library has to be
    // changed here as well. The extra text is null below, so each message must appear bare.
    static const struct {
        UINT id;
        const char* text;
    } table[] = {
        {8000, "Unable to open the file"},
        {8001, "Error, while reading from file"},
        {8002, "Not enough available memory !!!"},
        {8003, "Unable to registering a window"},
        {8004, "Unable to create a Window. Program will exit"},
        {8005, "Failed to create a image.\nProbably, not enough memory"},
        {8006, "Unable to add a data to the clipboard"},
        {8007, "Unable to opening the clipboard"},
        {8008, "Error while opening Netscape.exe or Iexplore.exe"},
        {8009, "Unable to create a bitmap.\nThis is ussualy becouse you don't have enough "
               "memory\nor Bitmap is too big"},
        {8010, "An error was ocured while resizing a image.\nNot enough memory"},
        {8011, "Unable to start print job"},
        {8012, "Error, while saving a file"},
        {8013, "An error was ocured while pating from clipboard"},
        {8014, "NULL Abort window handle"},
        {9000, "Text added to clipboard"},
        {9001, "Cancel creating a image?"},
        {9002, "This program was not created to work with large bitmaps.\nScrolling and painting "
               "image will be very slow"},
        {9003, "This program can open only\n1, 4, 8 or 24 bit per pixel bitmaps"},
        {9004, "Do you want to save a current image?"},
        {9005, "When this function is called window must NOT be MAXIMIZED"},
        {9006, "The object window is not visible or it is minimized or maximized.\nIf object "
               "window is visible and it is not minimized or maximized\nthen click on object "
               "window with your mouse and then click on\n>>Size to BG window<< function again"},
        {9007, "GIF format supports only\n1 bit(2 colors) or 4 bit(16 color) or 8 bit(256 "
               "colors)\nbits per pixel image"},
        {9008, "Do you want to remove selected object"},
        {9009, "Width must be between 1  - 32767"},
        {9010, "Height must be between 1 - 32767"},
    };
    for (size_t i = 0; i < sizeof table / sizeof table[0]; ++i) {
        orvtest::ExpectMessageBox(IDOK);
        KovMessages(nullptr, table[i].id, nullptr, MB_OK);
        auto boxes = orvtest::TakeMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u) << "row " << i;
        EXPECT_EQ(boxes[0].text, table[i].text) << "id " << table[i].id;
    }
}

TEST(KovMessages, NeverCutsALongExtraText) {
    // With the END marker the extra text has 2503 characters, and the whole box 23 + 1 + 2503 =
    // 2527. The marker sits at the very end, so losing even the last character shows.
    std::string extra(2500, 'p');
    extra += "END";
    orvtest::ExpectMessageBox(IDOK);
    KovMessages(nullptr, 8000, extra.c_str(), MB_OK);
    auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to open the file\n" + extra);
}

struct RegistryValue {
    DWORD type;
    std::string bytes; // stored exactly, with or without a terminator
};

// Opens the key or creates it, and replaces type and data of an earlier value. The size passed is
// exactly that of bytes, so a missing terminator stays missing. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void SetPathValue(const RegistryValue& v) {
    HKEY key;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Path", 0, v.type, reinterpret_cast<const BYTE*>(v.bytes.data()),
                             DWORD(v.bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The result is ignored because the key may not exist yet, as on the first call in
// ReadsOnlyAStringValue.
void RemoveKey() {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
}

TEST(GtKeyPath, ReadsOnlyAStringValue) {
    RemoveKey();
    EXPECT_EQ(gtKeyPath(), nullptr);
    // The rows with 999 and 1000 characters fix the limit: 999 plus a terminator fit, while 1000
    // give null and not a shortened path, with or without a stored terminator. REG_EXPAND_SZ text
    // comes back unexpanded, and a string with an inner zero ends there.
    struct Case {
        RegistryValue value;
        const char* expect; // null: no folder
    } cases[] = {
        {{REG_SZ, std::string("C:\\Program Files\\Orvane\0", 24)}, "C:\\Program Files\\Orvane"},
        {{REG_EXPAND_SZ, std::string("%ProgramFiles%\\Orvane\0", 22)}, "%ProgramFiles%\\Orvane"},
        {{REG_SZ, "C:\\NoTerminator"}, "C:\\NoTerminator"},
        {{REG_DWORD, std::string("\x01\x02\x03\x04", 4)}, nullptr},
        {{REG_BINARY, "C:\\Binary"}, nullptr},
        {{REG_MULTI_SZ, std::string("C:\\A\0\0", 6)}, nullptr},
        {{REG_SZ, std::string(999, 'a')}, nullptr}, // checked below: 999 characters fit
        {{REG_SZ, std::string(1000, 'b')}, nullptr},
        {{REG_SZ, std::string(1000, 'c') + '\0'}, nullptr},
        {{REG_SZ, std::string(5000, 'd') + '\0'}, nullptr},
        {{REG_SZ, std::string("C:\\Two\0C:\\Strings\0", 19)}, "C:\\Two"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SetPathValue(cases[i].value);
        const char* got = gtKeyPath();
        // Row 6 is the 999-character value, whose null in the table does not mean a refusal. The
        // index is fixed, so a row added above it must change this number.
        if (i == 6) {
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(std::string(got), cases[i].value.bytes);
        } else if (cases[i].expect) {
            ASSERT_NE(got, nullptr) << "row " << i;
            EXPECT_STREQ(got, cases[i].expect) << "row " << i;
        } else {
            EXPECT_EQ(got, nullptr) << "row " << i;
        }
    }
    // Without the value, but with the key: null as well.
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, KEY_WRITE, &key), ERROR_SUCCESS);
    RegDeleteValueA(key, "Path");
    RegCloseKey(key);
    EXPECT_EQ(gtKeyPath(), nullptr);
    RemoveKey();
}

TEST(GtKeyPath, EachThreadHasItsOwnBuffer) {
    SetPathValue({REG_SZ, std::string("C:\\Shared\0", 10)});
    const char* mine = gtKeyPath();
    // Compared only as an address: the thread has ended by then, and its buffer may be gone with
    // it. The text behind mine is checked after the other call, to show that it was not disturbed.
    const char* theirs = nullptr;
    std::thread other([&] { theirs = gtKeyPath(); });
    other.join();
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine, theirs);
    EXPECT_STREQ(mine, "C:\\Shared");
    RemoveKey();
}

} // namespace
