// The editor's BMP reader on arbitrary bytes, in both forms.
#include "dib_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzcheck::CheckBothForms(scan::DecodeBmp, data, size);
    return 0;
}
