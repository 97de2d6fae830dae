// Message boxes in Windows tests: a per-thread CBT hook closes every message
// box as soon as it activates and records its caption and text. A box that
// no test asked for fails the running test with its text, instead of leaving
// the program hanging in a modal loop.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace orvtest {

struct MessageBoxRecord {
    std::string caption;
    std::string text;
    int answer; // the button pressed: IDOK, IDYES, IDNO, IDCANCEL ...
};

// Hooks the calling thread (the test main thread is hooked already; call this
// first on any other thread that may show a box).
void HookMessageBoxes();

// The next box is expected and is answered with the given button id.
void ExpectMessageBox(int answer);

// Runs check once, when the next box shows (inside the modal loop of the
// code that shows it), to see the program's state at that moment.
void WhenMessageBoxShows(std::function<void()> check);

// Boxes recorded since the last call, oldest first.
std::vector<MessageBoxRecord> TakeMessageBoxes();

} // namespace orvtest
