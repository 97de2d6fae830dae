/*
 * Answers message boxes from inside a CBT hook on the thread that shows them. When a box
 * activates, CbtProc takes the next queued answer or picks a default, records the box, runs a
 * pending check and posts the button click. The answer queue and the records are shared by all
 * threads under one mutex, while the hook handle and the pending check belong to one thread.
 */
#include "msgbox_hook.h"

#include <windows.h>

#include <deque>
#include <mutex>

#include <gtest/gtest.h>

namespace orvtest {

namespace {

std::mutex lock;
std::deque<int> expected;
std::vector<MessageBoxRecord> recorded;
thread_local HHOOK hook;
thread_local std::function<void()> onShow;

// A message box is a dialog whose text is the static control 0xFFFF.
bool IsMessageBox(HWND wnd) {
    char cls[16] = {};
    GetClassNameA(wnd, cls, sizeof cls);
    return lstrcmpA(cls, "#32770") == 0 && GetDlgItem(wnd, 0xFFFF) != nullptr;
}

int DefaultAnswer(HWND wnd) {
    // Cancel and No are tried before OK, so an unexpected question gets the declining button where
    // it has one.
    for (int id : {IDCANCEL, IDNO, IDOK, IDABORT, IDIGNORE})
        if (GetDlgItem(wnd, id)) return id;
    return IDCANCEL;
}

LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND wnd = reinterpret_cast<HWND>(wParam);
        if (IsMessageBox(wnd)) {
            char caption[512] = {}, text[4096] = {};
            GetWindowTextA(wnd, caption, sizeof caption);
            GetDlgItemTextA(wnd, 0xFFFF, text, sizeof text);
            int answer;
            bool wasExpected;
            {
                // The lock ends before the check runs, so the check may itself call
                // TakeMessageBoxes or ExpectMessageBox without deadlock.
                std::lock_guard<std::mutex> g(lock);
                wasExpected = !expected.empty();
                answer = wasExpected ? expected.front() : DefaultAnswer(wnd);
                if (wasExpected) expected.pop_front();
                recorded.push_back({caption, text, answer});
            }
            if (onShow) {
                std::function<void()> check;
                // Emptied before the call, so the check runs once and may set another for a later
                // box.
                check.swap(onShow);
                check();
            }
            if (!wasExpected)
                ADD_FAILURE() << "unexpected message box \"" << caption << "\": " << text;
            // Posted, not sent, so the click is handled by the box's own message loop after
            // activation has finished.
            PostMessageA(wnd, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(wnd, answer)));
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

} // namespace

void HookMessageBoxes() {
    if (!hook) hook = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
}

void ExpectMessageBox(int answer) {
    std::lock_guard<std::mutex> g(lock);
    expected.push_back(answer);
}

void WhenMessageBoxShows(std::function<void()> check) {
    onShow = std::move(check);
}

std::vector<MessageBoxRecord> TakeMessageBoxes() {
    std::lock_guard<std::mutex> g(lock);
    std::vector<MessageBoxRecord> out;
    out.swap(recorded);
    return out;
}

} // namespace orvtest
