// The message-box hook itself: expected boxes are answered as asked, stray
// ones fail the test with their text instead of blocking the program.
#include <windows.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "msgbox_hook.h"

TEST(MessageBoxHook, AnswersExpectedBoxesAndRecordsThem) {
    // Answers are used in the order queued: No for the first box, OK for the second.
    orvtest::ExpectMessageBox(IDNO);
    orvtest::ExpectMessageBox(IDOK);
    EXPECT_EQ(MessageBoxA(nullptr, "first line\nsecond", "Caption", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "plain", "Other", MB_OK | MB_ICONERROR), IDOK);
    auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Caption");
    EXPECT_EQ(boxes[0].text, "first line\nsecond");
    EXPECT_EQ(boxes[1].answer, IDOK);
}

TEST(MessageBoxHook, StrayBoxFailsWithItsText) {
    int result = 0;
    // The macro catches the failure that the hook adds while the box is up, and requires the box's
    // text in it.
    EXPECT_NONFATAL_FAILURE(result = MessageBoxA(nullptr, "nobody asked", "Stray", MB_OKCANCEL),
                            "nobody asked");
    // With no answer queued, the default finds the Cancel button first.
    EXPECT_EQ(result, IDCANCEL);
}

static DWORD WINAPI ShowBoxOnThread(void*) {
    // Hooks are per thread, so this thread must install its own before showing a box.
    orvtest::HookMessageBoxes();
    return DWORD(MessageBoxA(nullptr, "from a thread", "Thread", MB_OK));
}

TEST(MessageBoxHook, BoxesOnOtherThreadsAreClosedToo) {
    // Queued here but used on the other thread, since the queue is shared.
    orvtest::ExpectMessageBox(IDOK);
    HANDLE thread = CreateThread(nullptr, 0, ShowBoxOnThread, nullptr, 0, nullptr);
    // The time limit turns a box that stays open into a failure.
    ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    CloseHandle(thread);
    EXPECT_EQ(code, DWORD(IDOK));
    auto boxes = orvtest::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "from a thread");
}
