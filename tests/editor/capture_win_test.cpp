// Screen capture through the real main window and dialog 2: a window of
// another program painting a known picture is chosen and copied.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "capture_print/capture_print.h"
#include "capture_target.h"
#include "dialog_script.h"
#include "editor_test_util.h"
#include "msgbox_hook.h"

namespace {

// The started process and its window. StopTarget closes both handles; a null hProcess means there
// is nothing to stop.
struct Target {
    PROCESS_INFORMATION pi{};
    HWND window = nullptr;
};

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Starts the target program with its window at (x, y) and waits until the
// window is there and painted.
bool StartTarget(int x, int y, Target* t) {
    char path[MAX_PATH];
    // A path that fills the buffer was cut short and is dropped. The program name then stands
    // without a directory, and CreateProcessA looks for it on its search path.
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string program(path, n < sizeof path ? n : 0);
    program = program.substr(0, program.find_last_of('\\') + 1) + "capture_target.exe";
    std::string line = "\"" + program + "\" " + std::to_string(x) + " " + std::to_string(y);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &si, &t->pi))
        return false;
    // Polls every 20 ms, up to 500 times or about 10 seconds, pumping so that this thread's own
    // windows keep answering. On a timeout the process still runs, and its handles stay in t for
    // StopTarget to end it.
    for (int waited = 0; waited < 10000 && !t->window; waited += 20) {
        t->window = FindWindowA("OrvaneCaptureTarget", captest::kTargetTitle);
        Pump();
        Sleep(20);
    }
    if (!t->window) return false;
    // Let it paint.
    RedrawWindow(t->window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Sleep(200);
    return true;
}

// Clears the struct at the end, so a second call does nothing: a test may stop the target itself
// and TearDown calls this again.
void StopTarget(Target* t) {
    if (t->pi.hProcess) {
        TerminateProcess(t->pi.hProcess, 0);
        // TerminateProcess returns before the process is gone, so wait for its end, at most 5
        // seconds.
        WaitForSingleObject(t->pi.hProcess, 5000);
        CloseHandle(t->pi.hProcess);
        CloseHandle(t->pi.hThread);
    }
    *t = {};
}

// Chooses the list entry of the target's window (its text ends with the
// target's title).
bool ChooseTarget(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_CAPTURE_WINDOWS);
    const int count = int(SendMessageA(list, CB_GETCOUNT, 0, 0));
    // Entry 0 is passed over. If the count fails with CB_ERR, which is -1, the loop does not run
    // and the result is false.
    for (int i = 1; i < count; ++i) {
        char text[300] = "";
        SendMessageA(list, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        if (std::string(text).find(captest::kTargetTitle) != std::string::npos) {
            // CB_SETCURSEL sends the dialog no CBN_SELCHANGE, so the choice counts only if the
            // dialog reads the list itself.
            SendMessageA(list, CB_SETCURSEL, WPARAM(i), 0);
            return true;
        }
    }
    return false;
}

// Opens the dialog through the main window's menu command and hands it to script. The command is
// sent rather than posted, so its handler has finished when the send returns, and the tests look
// at the document after this call.
INT_PTR RunCapture(HWND main, std::function<void(HWND)> script) {
    return orvtest::RunDialogScript(
        "screen capture", IDC_CAPTURE_WINDOWS,
        [main] { return SendMessageA(main, WM_COMMAND, IDM_CAPTURE, 0); }, std::move(script));
}

class Capture : public ::testing::Test {
  protected:
    void SetUp() override {
        edtest::ResetEditorState();
        main_ = edtest::MakeMainWindow("capture", 420, 330);
        ASSERT_TRUE(main_);
    }
    // googletest runs this even when an ASSERT in SetUp or in the test failed, so the target is
    // ended on those paths too, and main_ may still be null.
    void TearDown() override {
        StopTarget(&target_);
        if (main_) DestroyWindow(main_);
        edtest::DrainQuit();
        edtest::ResetEditorState();
    }
    HWND main_ = nullptr;
    Target target_;
};

} // namespace

TEST_F(Capture, ChosenWindowEqualsItsPicture) {
    ASSERT_TRUE(StartTarget(300, 200, &target_));
    bool found = false;
    RunCapture(main_, [&](HWND d) {
        EXPECT_EQ(orvtest::DialogText(d, IDC_CAPTURE_DELAY), "100");
        // The result is kept and asserted after the dialog, since an ASSERT inside the lambda
        // would leave only the lambda.
        found = ChooseTarget(d);
        orvtest::TypeInto(d, IDC_CAPTURE_DELAY, "0");
        // Cancel closes the dialog when the target is not listed, so the test goes on to report
        // that.
        orvtest::PressButton(d, found ? IDOK : IDCANCEL);
    });
    ASSERT_TRUE(found) << "the target window is not offered";
    ASSERT_TRUE(HasImage());
    EXPECT_EQ(gSettings.captureDelay, 100); // 0 is kept as the shortest delay
    EXPECT_EQ(gDocument.image.width, captest::kTargetWidth);
    EXPECT_EQ(gDocument.image.height, captest::kTargetHeight);
    EXPECT_EQ(gDocument.image.logicalDepth, 24);
    EXPECT_FALSE(gDocument.modified);
    orv::InfoBlock info;
    ASSERT_TRUE(ImageReadHeader(gDocument.image, &info));
    const orvtest::RgbImage got = orvtest::FromDib(info, gDocument.image.pixels);
    orvtest::RgbImage want(captest::kTargetWidth, captest::kTargetHeight);
    // Builds the expected picture with the function the target paints from. Pixel (8, 0), for one,
    // is red 32, green 0, blue 200, because 8 / 8 + 0 / 8 is odd.
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            captest::TargetColour(x, y, want.at(x, y));
    EXPECT_EQ(orvtest::FirstDifference(got, want), "");
    // The main window is back.
    EXPECT_FALSE(IsIconic(main_));
}

// Tries a number just above the limit, a text that is no number and an empty field. Each must
// bring one message box and leave the dialog open, so the next text goes into the same dialog.
TEST_F(Capture, DelayOutsideTheRangeIsRefused) {
    RunCapture(main_, [&](HWND d) {
        for (const char* text : {"30001", "abc", ""}) {
            // The answer has to be set up before OK is pressed, as the box comes up during the
            // press.
            orvtest::ExpectMessageBox(IDOK);
            orvtest::TypeInto(d, IDC_CAPTURE_DELAY, text);
            orvtest::PressButton(d, IDOK);
            const auto boxes = orvtest::TakeMessageBoxes();
            ASSERT_EQ(boxes.size(), 1u) << text;
            EXPECT_EQ(boxes[0].text, "You must type a value in range from 0 to 30000") << text;
            EXPECT_TRUE(IsWindow(d)) << text;
        }
        // The largest value the message allows, typed and then cancelled, shows that Cancel drops
        // even a valid entry.
        orvtest::TypeInto(d, IDC_CAPTURE_DELAY, "30000");
        orvtest::PressButton(d, IDCANCEL);
    });
    EXPECT_EQ(gSettings.captureDelay, 100); // Cancel keeps the old delay
    EXPECT_FALSE(HasImage());
}

// Leaves the list as the dialog opened it. The delay of 50 is accepted but the setting reads 100,
// as it does for 0.
TEST_F(Capture, FullScreenHasTheScreensSize) {
    RunCapture(main_, [&](HWND d) {
        orvtest::TypeInto(d, IDC_CAPTURE_DELAY, "50");
        orvtest::PressButton(d, IDOK);
    });
    ASSERT_TRUE(HasImage());
    EXPECT_EQ(gSettings.captureDelay, 100);
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(gDocument.image.width, GetDeviceCaps(screen, HORZRES));
    EXPECT_EQ(gDocument.image.height, GetDeviceCaps(screen, VERTRES));
    DeleteDC(screen);
}

// The window is chosen while it exists and is gone before OK; the capture must then have the size
// of the screen, not 64 x 48.
TEST_F(Capture, WindowThatVanishedGivesTheScreen) {
    ASSERT_TRUE(StartTarget(300, 200, &target_));
    RunCapture(main_, [&](HWND d) {
        ASSERT_TRUE(ChooseTarget(d));
        // StopTarget clears target_, so the handle is copied first for the wait below.
        const HWND window = target_.window;
        StopTarget(&target_);
        for (int waited = 0; waited < 5000 && IsWindow(window); waited += 20)
            Sleep(20);
        orvtest::PressButton(d, IDOK);
    });
    ASSERT_TRUE(HasImage());
    EXPECT_EQ(gDocument.image.width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(gDocument.image.height, GetSystemMetrics(SM_CYSCREEN));
}

// Relies on a desktop that does not reach (5000, 5000). The window is still listed, but capturing
// it must fail with one message. The old image is 9 x 7, unlike the target's 64 x 48, so a
// replaced image would show in the size.
TEST_F(Capture, WindowOffTheScreenKeepsTheOldImage) {
    ASSERT_TRUE(edtest::NewImage(9, 7, 24));
    ASSERT_TRUE(StartTarget(5000, 5000, &target_));
    orvtest::ExpectMessageBox(IDOK);
    RunCapture(main_, [&](HWND d) {
        ASSERT_TRUE(ChooseTarget(d));
        orvtest::PressButton(d, IDOK);
    });
    const auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error was ocured while capturing the screen");
    ASSERT_TRUE(HasImage());
    EXPECT_EQ(gDocument.image.width, 9);
    EXPECT_EQ(gDocument.image.height, 7);
}
