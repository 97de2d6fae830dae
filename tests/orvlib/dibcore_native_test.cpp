/*
 * Pins the palette size for three bit depths; 24 bits counts as 256 colours, 16 bits as none.
 */
#include <gtest/gtest.h>

#include "dibcore.h"

TEST(DibCore, ColoursForBits) {
    EXPECT_EQ(orvlib::ColorsForBits(1), 2u);
    EXPECT_EQ(orvlib::ColorsForBits(24), 256u);
    EXPECT_EQ(orvlib::ColorsForBits(16), 0u);
}
