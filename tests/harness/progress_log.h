// Progress callbacks for tests, as plain functions so that they fit both the
// exports' function pointers and the cores' Progress record.
#pragma once
#include <string>

namespace orvtest {

// The calls recorded as text: "B<n> " for begin, "s" for a step, " E " for end.
extern std::string progressLog;
void LogBegin(int n);
void LogStep();
void LogEnd();

// The calls counted: begin adds one to begins and takes its promised step
// count off steps, so that steps is 0 when every promised step was made.
extern int begins, steps, ends;
void CountBegin(int n);
void CountStep();
void CountEnd();

} // namespace orvtest
