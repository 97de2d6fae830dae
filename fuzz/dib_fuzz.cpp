// The packed-picture reader (clipboard blocks) on arbitrary bytes, in both
// forms.
#include "dib_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzcheck::CheckBothForms(scan::DecodePackedDib, data, size);
    return 0;
}
