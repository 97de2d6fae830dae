// gtest main for the Windows test programs: hooks message boxes on the main
// thread and keeps a box's expectation from leaking into the next test.
#include <windows.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "msgbox_hook.h"

namespace {

class BoxLeakCheck : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { orvtest::TakeMessageBoxes(); }
};

// Message boxes, dialogs and the program's windows need a display. Without
// one (DISPLAY unset, or naming the display of an earlier run, as when
// wine-env.sh was sourced before the wine_start fixture wrote this run's
// number) MessageBox fails at once without showing anything, and a test
// that expects a box sees only that none was recorded. The run stops with
// the reason instead.
bool CanMakeWindows() {
    HWND probe = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    if (!probe) return false;
    DestroyWindow(probe);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // No "program has crashed" or missing-disk dialogs: a crash fails the run.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    if (!CanMakeWindows()) {
        std::fprintf(stderr, "no display to make windows on: run the program through "
                             "tests/harness/wine-run.sh after the wine_start fixture\n");
        return 2;
    }
    orvtest::HookMessageBoxes();
    testing::UnitTest::GetInstance()->listeners().Append(new BoxLeakCheck);
    return RUN_ALL_TESTS();
}
