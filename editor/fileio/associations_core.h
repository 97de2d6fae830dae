// The file-extension choices: which check box governs which extension, the
// association file's records, and what one extension's registry key gets.
// No window system here.
#pragma once
#include <cstddef>
#include <cstdint>

#include "orv/regkeys.h"

namespace scan {

// Check boxes 100-107 in order: BMP, GIF, JPEG, PNG, PPM, TGA, PCX, TIFF.
constexpr int kAssociationBoxes = 8;

// The format code (scan::FormatCode) a check box stands for.
int AssociationBoxFormat(int box);
// The check box (0-7) that governs extension k of orv::kAssociatedExtensions.
int AssociationBoxOf(int extension);

constexpr size_t kAssociationFileBytes =
    size_t(orv::kAssociatedExtensionCount) * orv::kAssociationRecordBytes;

struct AssociationRecords {
    char text[orv::kAssociatedExtensionCount][orv::kAssociationRecordBytes];
};

// The records of an association file's bytes: a short file leaves the
// missing records empty, and every record ends with a zero whatever the
// file holds.
void ParseAssociationFile(const uint8_t* data, size_t size, AssociationRecords* out);
// The file's bytes: each text, zero-terminated and zero-filled.
void WriteAssociationRecords(const AssociationRecords& records, uint8_t out[kAssociationFileBytes]);

// One extension's key as it is found.
struct ExtensionFound {
    bool checked;      // its check box is set
    bool keyExisted;   // the key was there before (checked: before it was created)
    bool valueRead;    // its default value could be read
    const char* value; // that value ("" when not read)
    const char* saved; // its record in the association file ("" when none)
};

// What to do with it: the default value to write, if any, and the record
// to keep when that write succeeded or when it failed (or when nothing is
// written).
struct ExtensionPlan {
    bool write;
    const char* value;
    const char* record;         // after a successful write, or with nothing to write
    const char* recordIfFailed; // after a failed write
};

// Checked: the extension points at the product's class; the class it had
// before is remembered (when it already pointed at the product, the owner
// remembered earlier is kept). Cleared: the remembered class is put back;
// without one, a value that is the product's is emptied and any other is
// left alone and remembered.
ExtensionPlan PlanExtension(const ExtensionFound& found);

// Whether a class name is the product's (letter case ignored).
bool IsProductClass(const char* name);

// The open command of the product's class: the program's path quoted and
// the document's path quoted, so that spaces in either survive. False when
// it does not fit.
bool FormatOpenCommand(const char* programPath, char* out, size_t size);

} // namespace scan
