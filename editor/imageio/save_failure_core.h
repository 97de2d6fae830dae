// Why a save failed, from what the system said and what the target's
// folder looks like afterwards, so the user is told the cause rather than
// only that it failed. No window system here: the system's error codes are
// plain numbers.
#pragma once
#include <cstdint>

namespace scan {

// The system's error codes that name a cause.
constexpr unsigned long kErrorFileNotFound = 2;
constexpr unsigned long kErrorPathNotFound = 3;
constexpr unsigned long kErrorAccessDenied = 5;
constexpr unsigned long kErrorWriteProtect = 19;
constexpr unsigned long kErrorSharingViolation = 32;
constexpr unsigned long kErrorLockViolation = 33;
constexpr unsigned long kErrorHandleDiskFull = 39;
constexpr unsigned long kErrorDiskFull = 112;

enum class SaveFailure { kUnknown, kDiskFull, kAccessDenied, kInUse, kFolderGone };

// What was found out after the writer failed (0: no error).
struct SaveEvidence {
    unsigned long writerError;       // the last error as the writer left it
    bool folderExists;               // the target's folder is there, a folder
    bool targetExists;               // a file of the target's name is there
    bool targetReadOnly;             // ... marked read-only
    unsigned long targetOpenError;   // opening that file for writing
    unsigned long folderCreateError; // making a new file in the folder
    bool freeKnown;
    uint64_t freeBytes;   // room left on the folder's disk
    uint64_t neededBytes; // the image's size uncompressed, headers aside
};

// The cause, the most specific first: a folder that is gone, a file another
// program holds, a read-only file or folder, a full disk (said by the
// system, or less room left than the image's pixels take); otherwise
// unknown.
SaveFailure ClassifySaveFailure(const SaveEvidence& e);

} // namespace scan
