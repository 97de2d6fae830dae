// Cut, Copy, Paste and Paste Window on the real main window through the
// system clipboard: pictures copied out at each logical depth, pictures put
// there as other programs put them (every header size, top-down rows, bit
// fields, bitmap objects), malformed blocks refused with nothing changed,
// and the failure paths of Cut and Paste Window; the same pictures also
// cross to and from a second process, the clipboard peer program.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/clipboard.h"
#include "document/dibread_core.h"
#include "document/undo.h"
#include "image_util.h"
#include "imagewin_test_util.h"
#include "imageio/save_prompt.h"
#include "msgbox_hook.h"
#include "orv/pixbuf.h"
#include "packed_dib_util.h"
#include "view/selection.h"

namespace {

using iwtest::CloseMainWindow;
using iwtest::MakeMainWindow;
using iwtest::NewPatternImage;
using iwtest::Pixel;
using orvtest::MakePackedDib;
using orvtest::PackedDibLayout;

bool Lift(int left, int top, int right, int bottom) {
    return LiftSelection(gUi.imageWindow, gDocument.image.info, gDocument.image.pixels, left, top,
                         right, bottom, 0) == 1;
}

void PlaceOnClipboard(HWND owner, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    ASSERT_TRUE(block);
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    EXPECT_TRUE(SetClipboardData(CF_DIB, block));
    CloseClipboard();
}

std::vector<uint8_t> ClipboardDib(HWND owner) {
    std::vector<uint8_t> out;
    if (!OpenClipboard(owner)) return out;
    HGLOBAL block = GetClipboardData(CF_DIB);
    if (block) {
        const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
        out.assign(p, p + GlobalSize(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return out;
}

std::vector<uint8_t> ImageBytes() {
    const uint32_t n = ImagePixelBytes(gDocument.image);
    return std::vector<uint8_t>(gDocument.image.pixels, gDocument.image.pixels + n);
}

// The selection's picture, top row first.
orvtest::RgbImage SelectionPicture() {
    orv::InfoBlock block;
    EXPECT_TRUE(ImageReadHeader(gSelection.image, &block));
    return orvtest::FromDib(block, gSelection.image.pixels);
}

BOOL WINAPI RefuseToOpen(HWND) {
    return FALSE;
}

// The difference between a packed picture of the selection's size at depth
// and the picture expected, "" when there is none.
std::string PackedDifference(const std::vector<uint8_t>& dib, int depth, int width, int height,
                             const orvtest::RgbImage& expected) {
    if (dib.size() < 40) return "block of " + std::to_string(dib.size()) + " bytes";
    orv::InfoBlock info{};
    std::memcpy(&info.h, dib.data(), 40);
    const uint32_t entries = depth <= 8 ? 1u << depth : 0;
    const uint32_t stride = ((uint32_t(width) * uint32_t(depth) + 31) / 32) * 4;
    if (info.h.biSize != 40 || info.h.biBitCount != depth || info.h.biWidth != width ||
        info.h.biHeight != height || info.h.biClrUsed != entries ||
        info.h.biSizeImage != stride * uint32_t(height))
        return "header of " + std::to_string(info.h.biWidth) + " x " +
               std::to_string(info.h.biHeight) + " at " + std::to_string(info.h.biBitCount);
    if (dib.size() < 40 + 4 * entries + stride * uint32_t(height)) return "rows cut short";
    std::memcpy(info.colors, dib.data() + 40, 4 * entries);
    return orvtest::FirstDifference(
        orvtest::Picture(info, dib.data() + 40 + 4 * entries, depth, false), expected);
}

// The clipboard peer program, which the build puts beside this one.
std::string PeerCommand(const std::string& args) {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string program(path, n < sizeof path ? n : 0);
    program = program.substr(0, program.find_last_of('\\') + 1) + "clipboard_peer.exe";
    return "\"" + program + "\" " + args;
}

// Waits for one of the handles while this thread's windows go on getting
// their messages; the index of the one signalled, or -1 after timeoutMs.
int WaitPumping(const HANDLE* handles, DWORD count, DWORD timeoutMs) {
    const DWORD end = GetTickCount() + timeoutMs;
    for (;;) {
        const DWORD now = GetTickCount();
        if (int32_t(end - now) <= 0) return -1;
        const DWORD r = MsgWaitForMultipleObjects(count, handles, FALSE, end - now, QS_ALLINPUT);
        if (r < WAIT_OBJECT_0 + count) return int(r - WAIT_OBJECT_0);
        if (r != WAIT_OBJECT_0 + count) return -1;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

// The peer as a second process. run() waits for it to end; start() waits
// until it signals that the clipboard holds its picture, and finish() then
// lets it go, so that it stays the clipboard's owner meanwhile.
struct Peer {
    PROCESS_INFORMATION pi{};
    HANDLE ready = nullptr, quit = nullptr;

    bool launch(const std::string& args) {
        std::string command = PeerCommand(args);
        STARTUPINFOA si{};
        si.cb = sizeof si;
        return CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                              nullptr, nullptr, &si, &pi) != 0;
    }
    // The exit code, or -1 when the peer did not start or end in time.
    int waitForExit() {
        if (!pi.hProcess) return -1;
        DWORD code = DWORD(-1);
        if (WaitPumping(&pi.hProcess, 1, 30000) == 0)
            GetExitCodeProcess(pi.hProcess, &code);
        else
            TerminateProcess(pi.hProcess, 99);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        pi = PROCESS_INFORMATION{};
        return int(code);
    }
    int run(const std::string& args) { return launch(args) ? waitForExit() : -1; }
    bool start(const std::string& args) {
        static unsigned serial = 0;
        const std::string stem = "orv_clip_peer_" + std::to_string(GetCurrentProcessId()) + "_" +
                                 std::to_string(++serial);
        ready = CreateEventA(nullptr, TRUE, FALSE, (stem + "_ready").c_str());
        quit = CreateEventA(nullptr, TRUE, FALSE, (stem + "_quit").c_str());
        if (!ready || !quit || !launch(args + " " + stem + "_ready " + stem + "_quit"))
            return false;
        const HANDLE both[2] = {ready, pi.hProcess};
        return WaitPumping(both, 2, 30000) == 0;
    }
    int finish() {
        if (quit) SetEvent(quit);
        return waitForExit();
    }
    ~Peer() {
        if (pi.hProcess) finish();
        if (ready) CloseHandle(ready);
        if (quit) CloseHandle(quit);
    }
};

} // namespace

// Copy puts the selection at the image's logical depth: packed rows, a table
// of 2^depth entries (none at 24 bits); the selection is then part of the
// image and no longer floats.
TEST(Clipboard, CopyPutsThePictureAtTheLogicalDepth) {
    const int depths[] = {24, 8, 4, 1};
    for (int depth : depths) {
        HWND main = MakeMainWindow("clip_copy");
        ASSERT_TRUE(main);
        ASSERT_TRUE(NewPatternImage(9, 5, depth)) << depth;
        ASSERT_TRUE(Lift(1, 1, 8, 4)) << depth;
        const orvtest::RgbImage selected = SelectionPicture();
        const std::vector<uint8_t> before = ImageBytes();
        SendMessageA(main, WM_COMMAND, IDM_COPY, 0);
        EXPECT_FALSE(FloatingSelection()) << depth;
        EXPECT_TRUE(ImageBytes() == before) << depth;
        EXPECT_EQ(PackedDifference(ClipboardDib(main), depth, 7, 3, selected), "") << depth;
        CloseMainWindow(main);
    }
}

// When the clipboard cannot be opened, Cut tells so and leaves everything:
// the selection still floats and the image keeps its pixels.
TEST(Clipboard, CutWithoutTheClipboardLeavesThePixels) {
    HWND main = MakeMainWindow("clip_cut_fail");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(8, 6, 24));
    ASSERT_TRUE(Lift(2, 1, 6, 5));
    const std::vector<uint8_t> before = ImageBytes();
    const int pages = gUndo.newest;
    gOpenClipboardSeam = RefuseToOpen;
    orvtest::ExpectMessageBox(IDOK);
    SendMessageA(main, WM_COMMAND, IDM_CUT, 0);
    gOpenClipboardSeam = OpenClipboard;
    auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to opening the clipboard");
    EXPECT_TRUE(FloatingSelection());
    EXPECT_TRUE(ImageBytes() == before);
    EXPECT_EQ(gUndo.newest, pages);
    CloseMainWindow(main);
}

// Cut with the clipboard: the picture is there and the rectangle takes the
// background colour.
TEST(Clipboard, CutLeavesTheBackground) {
    HWND main = MakeMainWindow("clip_cut");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(8, 6, 8));
    ASSERT_TRUE(Lift(2, 1, 6, 5));
    const orvtest::RgbImage selected = SelectionPicture();
    SendMessageA(main, WM_COMMAND, IDM_CUT, 0);
    EXPECT_FALSE(FloatingSelection());
    const BYTE background = BYTE(gSettings.backgroundIndex & 0xFF);
    for (int y = 1; y < 5; ++y)
        for (int x = 2; x < 6; ++x)
            EXPECT_EQ(Pixel(x, y)[0], background) << x << "," << y;
    std::vector<uint8_t> dib = ClipboardDib(main);
    ASSERT_GE(dib.size(), 40u + 1024u + 16u);
    orv::InfoBlock info{};
    std::memcpy(&info.h, dib.data(), 40);
    std::memcpy(info.colors, dib.data() + 40, 1024);
    EXPECT_EQ(orvtest::FirstDifference(orvtest::Picture(info, dib.data() + 40 + 1024, 8, false),
                                       selected),
              "");
    CloseMainWindow(main);
}

// Pictures as other programs place them paste exactly into a 24-bit image.
TEST(Clipboard, PasteReadsEveryHeaderKind) {
    const std::vector<orvtest::NamedLayout> rows = orvtest::HeaderKindDibs();
    for (size_t i = 0; i < rows.size(); ++i) {
        HWND main = MakeMainWindow("clip_paste_kinds");
        ASSERT_TRUE(main);
        ASSERT_TRUE(NewPatternImage(12, 10, 24));
        std::vector<uint8_t> block = MakePackedDib(rows[i].layout);
        PlaceOnClipboard(main, block);
        // What the reader makes of the same bytes, as the expected picture.
        orv::InfoBlock want{};
        scan::BmpDecoded decoded;
        ASSERT_EQ(
            scan::DecodePackedDib(block.data(), block.size(), scan::kBmpWorking, &want, &decoded),
            scan::kBmpOk)
            << rows[i].name;
        const orvtest::RgbImage expected = orvtest::FromDib(want, decoded.pixels);
        orv::PixFree(decoded.pixels, want.h.biSizeImage);
        SendMessageA(main, WM_COMMAND, IDM_PASTE, 0);
        ASSERT_TRUE(FloatingSelection()) << rows[i].name;
        EXPECT_EQ(gSelection.image.width, 5) << rows[i].name;
        EXPECT_EQ(gSelection.image.height, 3) << rows[i].name;
        EXPECT_EQ(orvtest::FirstDifference(SelectionPicture(), expected), "") << rows[i].name;
        EXPECT_EQ(gView.tool, kToolSelect) << rows[i].name;
        CloseMainWindow(main);
    }
}

// A bitmap object on the clipboard is read with GetDIBits.
TEST(Clipboard, PasteReadsABitmapObject) {
    HWND main = MakeMainWindow("clip_paste_bitmap");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(12, 10, 24));
    HBITMAP bitmap = orvtest::MakeBitmapObject();
    ASSERT_TRUE(bitmap);
    const std::vector<uint8_t> rows = orvtest::BitmapObjectRows();
    ASSERT_TRUE(OpenClipboard(main));
    EmptyClipboard();
    ASSERT_TRUE(SetClipboardData(CF_BITMAP, bitmap));
    CloseClipboard();
    SendMessageA(main, WM_COMMAND, IDM_PASTE, 0);
    ASSERT_TRUE(FloatingSelection());
    orv::InfoBlock want{};
    orvtest::SetHeader(&want.h, 6, 4, 24, 0);
    EXPECT_EQ(orvtest::FirstDifference(SelectionPicture(), orvtest::FromDib(want, rows.data())),
              "");
    CloseMainWindow(main);
}

// A palette picture whose table equals the image's keeps its indices; one
// whose entry differs is remapped to the image's nearest entry.
TEST(Clipboard, PasteRemapsOnlyEntriesThatDiffer) {
    HWND main = MakeMainWindow("clip_paste_remap");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(12, 10, 8));
    orv::InfoBlock image;
    ASSERT_TRUE(ImageReadHeader(gDocument.image, &image));
    PackedDibLayout s = orvtest::Layout(4, 2, 8);
    for (int i = 0; i < 256; ++i) {
        const orv::RgbQuad& c = image.colors[i];
        s.table.insert(s.table.end(), {c.rgbBlue, c.rgbGreen, c.rgbRed, 0});
    }
    s.rows = {7, 7, 3, 200, 9, 7, 1, 0};
    PlaceOnClipboard(main, MakePackedDib(s));
    SendMessageA(main, WM_COMMAND, IDM_PASTE, 0);
    ASSERT_TRUE(FloatingSelection());
    EXPECT_EQ(0, std::memcmp(gSelection.image.pixels, s.rows.data(), 8));
    CloseMainWindow(main);
}

// A palette picture whose table differs from the image's in one entry:
// only the pixels of that entry move, to the image's entry of its colour;
// every other index stays.
TEST(Clipboard, PasteMovesOnlyTheEntryThatDiffers) {
    HWND main = MakeMainWindow("clip_paste_one_entry");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(12, 10, 8));
    orv::InfoBlock image;
    ASSERT_TRUE(ImageReadHeader(gDocument.image, &image));
    // Entry 7 of the picture takes the colour of the image's entry 200.
    const orv::RgbQuad moved = image.colors[200];
    int want = 0;
    while (image.colors[want].rgbRed != moved.rgbRed ||
           image.colors[want].rgbGreen != moved.rgbGreen ||
           image.colors[want].rgbBlue != moved.rgbBlue)
        ++want;
    ASSERT_NE(want, 7);
    PackedDibLayout s = orvtest::Layout(4, 2, 8);
    for (int i = 0; i < 256; ++i) {
        const orv::RgbQuad& c = i == 7 ? moved : image.colors[i];
        s.table.insert(s.table.end(), {c.rgbBlue, c.rgbGreen, c.rgbRed, 0});
    }
    s.rows = {7, 6, 8, 200, 7, 0, 255, 7};
    PlaceOnClipboard(main, MakePackedDib(s));
    SendMessageA(main, WM_COMMAND, IDM_PASTE, 0);
    ASSERT_TRUE(FloatingSelection());
    const BYTE expected[8] = {BYTE(want), 6, 8, 200, BYTE(want), 0, 255, BYTE(want)};
    EXPECT_EQ(0, std::memcmp(gSelection.image.pixels, expected, 8));
    CloseMainWindow(main);
}

// A paste that cannot get the buffers its selection floats with says so:
// nothing floats, the image and its pages are as they were.
TEST(Clipboard, PasteWithoutMemoryForTheSelectionSaysSo) {
    HWND main = MakeMainWindow("clip_paste_no_memory");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(12, 10, 24));
    const std::vector<uint8_t> before = ImageBytes();
    const int pages = gUndo.newest;
    PackedDibLayout s = orvtest::Layout(5, 3, 24);
    s.rows = orvtest::CountingRows(5, 3, 24, 1);
    PlaceOnClipboard(main, MakePackedDib(s));
    gTestSeamUnderAlloc = [](uint64_t) -> BYTE* { return nullptr; };
    orvtest::TakeMessageBoxes();
    orvtest::ExpectMessageBox(IDOK);
    SendMessageA(main, WM_COMMAND, IDM_PASTE, 0);
    gTestSeamUnderAlloc = orv::PixAlloc;
    const auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Not enough available memory !!!");
    EXPECT_FALSE(FloatingSelection());
    EXPECT_FALSE(gSelection.image.info || gSelection.image.pixels || gSelection.reserve);
    EXPECT_TRUE(ImageBytes() == before);
    EXPECT_EQ(gUndo.newest, pages);
    CloseMainWindow(main);
}

// Paste into a 1-bit image gives pixels of 0 and 1 only.
TEST(Clipboard, PasteIntoOneBitStaysInTheDepth) {
    HWND main = MakeMainWindow("clip_paste_1bit");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(12, 10, 1));
    PackedDibLayout s = orvtest::Layout(5, 3, 24);
    s.rows = orvtest::CountingRows(5, 3, 24, 100);
    PlaceOnClipboard(main, MakePackedDib(s));
    SendMessageA(main, WM_COMMAND, IDM_PASTE, 0);
    ASSERT_TRUE(FloatingSelection());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_LE(gSelection.image.pixels[y * 8 + x], 1) << x << "," << y;
    CloseMainWindow(main);
}

namespace {

// Paste of what the clipboard holds is refused with one message box:
// nothing floats, and the image and its pages are as they were.
void ExpectPasteRefused(HWND main, const std::vector<uint8_t>& before, int pages,
                        const char* name) {
    orvtest::ExpectMessageBox(IDOK);
    SendMessageA(main, WM_COMMAND, IDM_PASTE, 0);
    EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u) << name;
    EXPECT_FALSE(FloatingSelection()) << name;
    EXPECT_TRUE(ImageBytes() == before) << name;
    EXPECT_EQ(gUndo.newest, pages) << name;
}

} // namespace

// Malformed blocks are refused with a message; nothing floats and the
// image is as it was.
TEST(Clipboard, MalformedBlocksAreRefused) {
    HWND main = MakeMainWindow("clip_malformed");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(12, 10, 24));
    const std::vector<uint8_t> before = ImageBytes();
    const int pages = gUndo.newest;
    const std::vector<orvtest::MalformedDib> cases = orvtest::MalformedDibs();
    for (size_t i = 0; i < cases.size(); ++i) {
        PlaceOnClipboard(main, cases[i].bytes);
        ExpectPasteRefused(main, before, pages, cases[i].name);
    }
    CloseMainWindow(main);
}

// Paste Window asks before a modified image goes; Cancel keeps it.
TEST(Clipboard, PasteWindowKeepsAModifiedImageOnCancel) {
    HWND main = MakeMainWindow("clip_window_cancel");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(12, 10, 24));
    RecordPage();
    ASSERT_TRUE(gDocument.modified);
    const BYTE* pixels = gDocument.image.pixels;
    const std::vector<uint8_t> before = ImageBytes();
    PackedDibLayout s = orvtest::Layout(5, 3, 24);
    s.rows = orvtest::CountingRows(5, 3, 24, 1);
    PlaceOnClipboard(main, MakePackedDib(s));
    orvtest::ExpectMessageBox(IDCANCEL);
    SendMessageA(main, WM_COMMAND, IDM_PASTE_WINDOW, 0);
    EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u);
    EXPECT_EQ(gDocument.image.pixels, pixels);
    EXPECT_TRUE(ImageBytes() == before);
    EXPECT_TRUE(gDocument.modified);
    CloseMainWindow(main);
}

// An image whose only change is a selection moved by the mouse (which
// records no page until it goes down) is still asked about: Paste Window
// puts the selection down first, then asks; Cancel keeps the image, the
// moved selection in its page.
TEST(Clipboard, PasteWindowAsksAboutAMovedSelection) {
    HWND main = MakeMainWindow("clip_window_moved");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(40, 30, 24));
    ResetPages(); // the pattern is the page the image shows
    ASSERT_FALSE(gDocument.modified);
    gView.tool = kToolSelect;
    iwtest::DragOnPicture({2, 3}, {8, 7});
    iwtest::DragOnPicture({3, 4}, {20, 15});
    ASSERT_TRUE(FloatingSelection());
    const std::vector<uint8_t> moved = ImageBytes();
    PackedDibLayout s = orvtest::Layout(5, 3, 24);
    s.rows = orvtest::CountingRows(5, 3, 24, 1);
    PlaceOnClipboard(main, MakePackedDib(s));
    orvtest::TakeMessageBoxes();
    orvtest::ExpectMessageBox(IDCANCEL);
    SendMessageA(main, WM_COMMAND, IDM_PASTE_WINDOW, 0);
    EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u);
    EXPECT_EQ(gDocument.image.width, 40);
    EXPECT_FALSE(FloatingSelection());
    EXPECT_TRUE(gDocument.modified);
    // The page the drop recorded holds the moved selection.
    EXPECT_EQ(std::memcmp(gUndo.pages[gUndo.newest].pixels, moved.data(), moved.size()), 0);
    // The picture still shows it where it was moved to.
    EXPECT_TRUE(ImageBytes() == moved);
    CloseMainWindow(main);
}

// Every command that replaces the image asks about a moved selection as
// Paste Window does: Open and New put it down, ask, and Cancel keeps the
// image with the selection in its newest page.
TEST(Clipboard, ReplacingCommandsAskAboutAMovedSelection) {
    const WORD commands[] = {IDM_OPEN, IDM_NEW};
    for (WORD command : commands) {
        SCOPED_TRACE(command);
        HWND main = MakeMainWindow("replace_moved");
        ASSERT_TRUE(main);
        ASSERT_TRUE(NewPatternImage(40, 30, 24));
        ResetPages(); // the pattern is the page the image shows
        ASSERT_FALSE(gDocument.modified);
        gView.tool = kToolSelect;
        iwtest::DragOnPicture({2, 3}, {8, 7});
        iwtest::DragOnPicture({3, 4}, {20, 15});
        ASSERT_TRUE(FloatingSelection());
        const std::vector<uint8_t> moved = ImageBytes();
        orvtest::TakeMessageBoxes();
        orvtest::ExpectMessageBox(IDCANCEL);
        SendMessageA(main, WM_COMMAND, command, 0);
        EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u);
        EXPECT_EQ(gDocument.image.width, 40);
        EXPECT_FALSE(FloatingSelection());
        EXPECT_TRUE(gDocument.modified);
        EXPECT_EQ(std::memcmp(gUndo.pages[gUndo.newest].pixels, moved.data(), moved.size()), 0);
        // The picture still shows it where it was moved to.
        EXPECT_TRUE(ImageBytes() == moved);
        CloseMainWindow(main);
    }
}

// A selection lifted and left where it was changes nothing: the question
// before a replacement is not asked for it, and the image stays unmodified.
// Moved, it is put down and asked about.
TEST(Clipboard, ASelectionLeftWhereItWasIsNotAskedAbout) {
    HWND main = MakeMainWindow("clip_unmoved");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(40, 30, 24));
    ResetPages(); // the pattern is the page the image shows
    ASSERT_FALSE(gDocument.modified);
    gView.tool = kToolSelect;
    iwtest::DragOnPicture({2, 3}, {8, 7});
    ASSERT_TRUE(FloatingSelection());
    const std::vector<uint8_t> before = ImageBytes();
    orvtest::TakeMessageBoxes();
    EXPECT_EQ(SavePrompt(), PromptResult::kGoOn);
    EXPECT_TRUE(orvtest::TakeMessageBoxes().empty());
    EXPECT_FALSE(gDocument.modified);
    EXPECT_EQ(ImageBytes(), before);

    iwtest::DragOnPicture({3, 4}, {20, 15});
    ASSERT_TRUE(FloatingSelection());
    orvtest::ExpectMessageBox(IDCANCEL);
    EXPECT_EQ(SavePrompt(), PromptResult::kCancelled);
    EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u);
    EXPECT_FALSE(FloatingSelection());
    EXPECT_TRUE(gDocument.modified);
    CloseMainWindow(main);
}

// Paste Window makes the picture the image, named by the untitled counter.
TEST(Clipboard, PasteWindowMakesUntitledImages) {
    HWND main = MakeMainWindow("clip_window");
    ASSERT_TRUE(main);
    FreeImage(1);
    PackedDibLayout s = orvtest::Layout(5, 3, 4);
    s.table = orvtest::RampTable(16);
    s.rows = orvtest::CountingRows(5, 3, 4, 0x12);
    PlaceOnClipboard(main, MakePackedDib(s));
    const int counter = gDocument.untitledCounter;
    SendMessageA(main, WM_COMMAND, IDM_PASTE_WINDOW, 0);
    ASSERT_TRUE(HasImage());
    EXPECT_EQ(gDocument.image.logicalDepth, 4);
    EXPECT_EQ(gDocument.image.width, 5);
    EXPECT_FALSE(gDocument.modified);
    EXPECT_EQ(std::string(gDocument.filePath),
              std::string(gUi.programDirectory) + "\\Untiled" + std::to_string(counter) + ".bmp");
    SendMessageA(main, WM_COMMAND, IDM_PASTE_WINDOW, 0);
    EXPECT_EQ(std::string(gDocument.filePath), std::string(gUi.programDirectory) + "\\Untiled" +
                                                   std::to_string(counter + 1) + ".bmp");
    CloseMainWindow(main);
}

// Copy then Paste brings the same picture back.
TEST(Clipboard, CopyThenPasteRoundTrips) {
    const int depths[] = {24, 8, 4};
    for (int depth : depths) {
        HWND main = MakeMainWindow("clip_round");
        ASSERT_TRUE(main);
        ASSERT_TRUE(NewPatternImage(10, 7, depth));
        ASSERT_TRUE(Lift(1, 2, 9, 6));
        const orvtest::RgbImage selected = SelectionPicture();
        SendMessageA(main, WM_COMMAND, IDM_COPY, 0);
        SendMessageA(main, WM_COMMAND, IDM_PASTE, 0);
        ASSERT_TRUE(FloatingSelection()) << depth;
        EXPECT_EQ(orvtest::FirstDifference(SelectionPicture(), selected), "") << depth;
        CloseMainWindow(main);
    }
}

// A picture copied out is read back exactly by another process, at every
// logical depth.
TEST(Clipboard, AnotherProcessReadsTheCopiedPicture) {
    const int depths[] = {24, 8, 4, 1};
    for (int depth : depths) {
        HWND main = MakeMainWindow("clip_peer_read");
        ASSERT_TRUE(main);
        ASSERT_TRUE(NewPatternImage(9, 5, depth));
        ASSERT_TRUE(Lift(1, 1, 8, 4)) << depth;
        const orvtest::RgbImage selected = SelectionPicture();
        SendMessageA(main, WM_COMMAND, IDM_COPY, 0);
        const std::string file = orvtest::TempPath("clip_peer_read.dib");
        Peer peer;
        ASSERT_EQ(peer.run("read \"" + file + "\""), 0) << depth;
        EXPECT_EQ(PackedDifference(orvtest::ReadFileBytes(file), depth, 7, 3, selected), "")
            << depth;
        CloseMainWindow(main);
    }
}

namespace {

// What the reader makes of a block, as the picture a paste must float.
orvtest::RgbImage Decoded(const std::vector<uint8_t>& block) {
    orv::InfoBlock info{};
    scan::BmpDecoded decoded;
    if (scan::DecodePackedDib(block.data(), block.size(), scan::kBmpWorking, &info, &decoded) !=
        scan::kBmpOk)
        return orvtest::RgbImage{};
    const orvtest::RgbImage picture = orvtest::FromDib(info, decoded.pixels);
    orv::PixFree(decoded.pixels, info.h.biSizeImage);
    return picture;
}

bool UnderWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

} // namespace

// Every header kind and a bitmap object, placed by another process that has
// ended since (the data was rendered when it was placed, so it outlives its
// owner), paste exactly; the first kind and the bitmap also while that
// process still owns the clipboard. Wine 8 hands the other process the owner's bitmap handle, which
// is no GDI object there: under Wine that paste must be refused cleanly
// instead, with one message and nothing floating.
TEST(Clipboard, PicturesPlacedByAnotherProcessPaste) {
    const bool bitmapsCross = !UnderWine();
    const std::vector<orvtest::NamedLayout> kinds = orvtest::HeaderKindDibs();
    orv::InfoBlock bitmapInfo{};
    orvtest::SetHeader(&bitmapInfo.h, 6, 4, 24, 0);
    const std::vector<uint8_t> bitmapRows = orvtest::BitmapObjectRows();
    const orvtest::RgbImage bitmapPicture = orvtest::FromDib(bitmapInfo, bitmapRows.data());
    for (int staying = 0; staying < 2; ++staying) {
        for (size_t i = 0; i <= kinds.size(); ++i) {
            const bool bitmap = i == kinds.size();
            if (staying && i != 0 && !bitmap) continue;
            const std::string name = bitmap ? "bitmap object" : kinds[i].name;
            const std::string args = bitmap ? "put bitmap" : "put kind " + std::to_string(i);
            HWND main = MakeMainWindow("clip_peer_paste");
            ASSERT_TRUE(main);
            ASSERT_TRUE(NewPatternImage(12, 10, 24));
            const orvtest::RgbImage expected =
                bitmap ? bitmapPicture : Decoded(MakePackedDib(kinds[i].layout));
            ASSERT_GT(expected.width, 0) << name;
            Peer peer;
            if (staying) {
                ASSERT_TRUE(peer.start(args)) << name;
            } else {
                ASSERT_EQ(peer.run(args), 0) << name;
            }
            if (bitmap && !bitmapsCross) {
                orvtest::ExpectMessageBox(IDOK);
                SendMessageA(main, WM_COMMAND, IDM_PASTE, 0);
                EXPECT_EQ(orvtest::TakeMessageBoxes().size(), 1u);
                EXPECT_FALSE(FloatingSelection());
                if (staying) {
                    EXPECT_EQ(peer.finish(), 0) << name;
                }
                CloseMainWindow(main);
                continue;
            }
            SendMessageA(main, WM_COMMAND, IDM_PASTE, 0);
            EXPECT_TRUE(FloatingSelection()) << name << (staying ? ", peer staying" : "");
            if (FloatingSelection()) {
                EXPECT_EQ(orvtest::FirstDifference(SelectionPicture(), expected), "")
                    << name << (staying ? ", peer staying" : "");
            }
            if (staying) {
                EXPECT_EQ(peer.finish(), 0) << name;
            }
            CloseMainWindow(main);
        }
    }
}

// Each malformed block another process places is refused with one message;
// nothing floats and the image and its pages are as they were.
TEST(Clipboard, MalformedBlocksFromAnotherProcessAreRefused) {
    HWND main = MakeMainWindow("clip_peer_malformed");
    ASSERT_TRUE(main);
    ASSERT_TRUE(NewPatternImage(12, 10, 24));
    const std::vector<uint8_t> before = ImageBytes();
    const int pages = gUndo.newest;
    const std::vector<orvtest::MalformedDib> cases = orvtest::MalformedDibs();
    for (size_t i = 0; i < cases.size(); ++i) {
        Peer peer;
        ASSERT_EQ(peer.run("put malformed " + std::to_string(i)), 0) << cases[i].name;
        ExpectPasteRefused(main, before, pages, cases[i].name);
    }
    CloseMainWindow(main);
}
