// gtest main for the Windows test programs: hooks message boxes on the main
// thread and keeps a box's expectation from leaking into the next test.
#include <windows.h>

#include <gtest/gtest.h>

#include "msgbox_hook.h"

namespace {

class BoxLeakCheck : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { orvtest::TakeMessageBoxes(); }
};

} // namespace

int main(int argc, char** argv) {
    // No "program has crashed" or missing-disk dialogs: a crash fails the run.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    orvtest::HookMessageBoxes();
    testing::UnitTest::GetInstance()->listeners().Append(new BoxLeakCheck);
    return RUN_ALL_TESTS();
}
