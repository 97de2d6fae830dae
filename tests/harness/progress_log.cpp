/*
 * Records progress calls in globals, as text and as counts, which carry over between runs until a
 * caller resets them.
 */
#include "progress_log.h"

namespace orvtest {

std::string progressLog;

void LogBegin(int n) {
    progressLog += "B" + std::to_string(n) + " ";
}
void LogStep() {
    progressLog += "s";
}
void LogEnd() {
    progressLog += " E ";
}

int begins = 0, steps = 0, ends = 0;

void CountBegin(int n) {
    ++begins, steps -= n;
}
void CountStep() {
    ++steps;
}
void CountEnd() {
    ++ends;
}

} // namespace orvtest
