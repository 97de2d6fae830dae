// The cause a failed save is reported with, from what was found out.
#include <gtest/gtest.h>

#include "imageio/save_failure_core.h"

TEST(SaveFailure, TheMostSpecificCauseFound) {
    using scan::SaveFailure;
    struct Row {
        const char* name;
        scan::SaveEvidence e;
        SaveFailure cause;
    };
    // writer error, folder, target, read-only, open error, create error,
    // free known, free, needed
    const Row kRows[] = {
        {"folder gone", {3, false, false, false, 0, 0, false, 0, 100}, SaveFailure::kFolderGone},
        {"folder gone whatever else",
         {112, false, true, true, 32, 5, true, 0, 100},
         SaveFailure::kFolderGone},
        {"held open", {0, true, true, false, 32, 0, true, 1000, 100}, SaveFailure::kInUse},
        {"locked", {0, true, true, false, 33, 0, true, 1000, 100}, SaveFailure::kInUse},
        {"writer said in use", {32, true, true, false, 0, 0, true, 1000, 100}, SaveFailure::kInUse},
        {"writer said full",
         {112, true, false, false, 0, 0, true, 1000, 100},
         SaveFailure::kDiskFull},
        {"handle full", {39, true, false, false, 0, 0, false, 0, 100}, SaveFailure::kDiskFull},
        {"no room for a new file",
         {0, true, false, false, 0, 112, false, 0, 100},
         SaveFailure::kDiskFull},
        {"less room than the image",
         {0, true, true, false, 0, 0, true, 99, 100},
         SaveFailure::kDiskFull},
        {"room enough", {0, true, true, false, 0, 0, true, 100, 100}, SaveFailure::kUnknown},
        {"read-only file",
         {0, true, true, true, 0, 0, true, 1000, 100},
         SaveFailure::kAccessDenied},
        {"file refused", {0, true, true, false, 5, 0, true, 1000, 100}, SaveFailure::kAccessDenied},
        {"folder refuses",
         {0, true, false, false, 0, 5, true, 1000, 100},
         SaveFailure::kAccessDenied},
        {"write-protected",
         {0, true, false, false, 0, 19, true, 1000, 100},
         SaveFailure::kAccessDenied},
        {"writer said denied",
         {5, true, false, false, 0, 0, true, 1000, 100},
         SaveFailure::kAccessDenied},
        {"writer lost the path",
         {3, true, false, false, 0, 0, true, 1000, 100},
         SaveFailure::kFolderGone},
        {"read-only flag of a file not there",
         {0, true, false, true, 5, 0, true, 1000, 100},
         SaveFailure::kUnknown},
        {"nothing found", {0, true, true, false, 0, 0, false, 0, 100}, SaveFailure::kUnknown},
        {"an error of no known cause",
         {31, true, true, false, 0, 0, true, 1000, 100},
         SaveFailure::kUnknown},
    };
    for (const Row& r : kRows)
        EXPECT_EQ(scan::ClassifySaveFailure(r.e), r.cause) << r.name;
}
