/*
 * A switch maps bit depths to colour counts; depths it doesn't list yield 0.
 */
#include "dibcore.h"

namespace orvlib {

unsigned ColorsForBits(unsigned bits) {
    switch (bits) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
    case 24:
        return 256;
    default:
        return 0;
    }
}

} // namespace orvlib
