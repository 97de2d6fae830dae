/*
 * Reads and writes the file that remembers former extension owners, and decides what an
 * extension's registry default value becomes. The file is a row of fixed-size records, one per
 * extension and in the same order, so a record's index is also the extension's index.
 * PlanExtension touches no registry itself: it turns the state found there and the remembered
 * record into a plan for its caller to carry out.
 */
#include "fileio/associations_core.h"

#include <cstdio>
#include <cstring>

#include "imageio/formats_core.h"

namespace scan {

namespace {

// The boxes do not follow the numbering of the format codes: box 3 is PNG, whose code is 7, so box
// + 1 would be wrong.
const int kBoxFormats[kAssociationBoxes] = {kFormatBmp, kFormatGif, kFormatJpeg, kFormatPng,
                                            kFormatPpm, kFormatTga, kFormatPcx,  kFormatTiff};
// Extension k of orv::kAssociatedExtensions is governed by this box.
const int kExtensionBoxes[orv::kAssociatedExtensionCount] = {0, 1, 2, 2, 2, 3, 4, 5, 6, 7, 7};

bool SameIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? char(*a + 32) : *a;
        char y = *b >= 'A' && *b <= 'Z' ? char(*b + 32) : *b;
        if (x != y) return false;
    }
    // Equal only if both strings ended together; "ab" against "abc" stops at zero against 'c'.
    return *a == *b;
}

} // namespace

int AssociationBoxFormat(int box) {
    return box >= 0 && box < kAssociationBoxes ? kBoxFormats[box] : kFormatUnknown;
}

int AssociationBoxOf(int extension) {
    return extension >= 0 && extension < orv::kAssociatedExtensionCount ? kExtensionBoxes[extension]
                                                                        : -1;
}

void ParseAssociationFile(const uint8_t* data, size_t size, AssociationRecords* out) {
    std::memset(out, 0, sizeof *out);
    for (int k = 0; k < orv::kAssociatedExtensionCount; ++k) {
        const size_t at = size_t(k) * orv::kAssociationRecordBytes;
        if (at >= size) break;
        size_t n = size - at;
        // The last byte of a record is never copied, so the zero from the memset ends even a full
        // one.
        if (n > orv::kAssociationRecordBytes - 1) n = orv::kAssociationRecordBytes - 1;
        std::memcpy(out->text[k], data + at, n);
    }
}

void WriteAssociationRecords(const AssociationRecords& records,
                             uint8_t out[kAssociationFileBytes]) {
    std::memset(out, 0, kAssociationFileBytes);
    for (int k = 0; k < orv::kAssociatedExtensionCount; ++k) {
        const char* text = records.text[k];
        const size_t n = strnlen(text, orv::kAssociationRecordBytes - 1);
        std::memcpy(out + size_t(k) * orv::kAssociationRecordBytes, text, n);
    }
}

bool IsProductClass(const char* name) {
    return SameIgnoringCase(name, orv::kProductFileClass);
}

// The plan's pointers are those of the input or constants, so the strings behind f must outlive
// it.
ExtensionPlan PlanExtension(const ExtensionFound& f) {
    if (f.checked) {
        const char* owner = "";
        if (f.keyExisted && f.valueRead) owner = IsProductClass(f.value) ? f.saved : f.value;
        // A value that cannot be written leaves the extension as it was, so
        // what the file remembered still holds.
        return {true, orv::kProductFileClass, owner, f.saved};
    }
    if (!f.keyExisted) return {false, "", "", ""};
    // The record wins over whatever value the key holds now.
    if (f.saved[0]) return {true, f.saved, f.saved, f.saved};
    if (!f.valueRead) return {false, "", "", ""};
    if (IsProductClass(f.value)) return {true, "", "", ""};
    return {false, "", f.value, f.value};
}

bool FormatOpenCommand(const char* programPath, char* out, size_t size) {
    const int n = std::snprintf(out, size, "\"%s\" \"%%1\"", programPath);
    // snprintf returns the length it needed without the zero: C:\a.exe gives 15, so a size of 15
    // fails and 16 fits.
    return n > 0 && size_t(n) < size;
}

} // namespace scan
