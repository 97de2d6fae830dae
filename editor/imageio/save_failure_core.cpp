/*
 * Picks one cause from the evidence by a fixed order of tests, the first match winning, so moving
 * a test changes what the user is told.
 */
#include "imageio/save_failure_core.h"

namespace scan {

namespace {

bool InUse(unsigned long e) {
    return e == kErrorSharingViolation || e == kErrorLockViolation;
}

bool Denied(unsigned long e) {
    return e == kErrorAccessDenied || e == kErrorWriteProtect;
}

bool Full(unsigned long e) {
    return e == kErrorDiskFull || e == kErrorHandleDiskFull;
}

} // namespace

SaveFailure ClassifySaveFailure(const SaveEvidence& e) {
    if (!e.folderExists) return SaveFailure::kFolderGone;
    if (InUse(e.writerError) || (e.targetExists && InUse(e.targetOpenError)))
        return SaveFailure::kInUse;
    if (Full(e.writerError) || Full(e.folderCreateError)) return SaveFailure::kDiskFull;
    if ((e.targetExists && (e.targetReadOnly || Denied(e.targetOpenError))) ||
        Denied(e.folderCreateError))
        return SaveFailure::kAccessDenied;
    // Too little room outranks the writer's own denial, but not one seen on the target or folder:
    // with 100 bytes free, 5000 needed and only writerError 5 set, the answer is kDiskFull.
    if (e.freeKnown && e.freeBytes < e.neededBytes) return SaveFailure::kDiskFull;
    // The writer's own word, when nothing found afterwards contradicts it.
    if (Denied(e.writerError)) return SaveFailure::kAccessDenied;
    if (e.writerError == kErrorPathNotFound) return SaveFailure::kFolderGone;
    return SaveFailure::kUnknown;
}

} // namespace scan
