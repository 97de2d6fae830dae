// The files the installer carries, in archive order, which the uninstaller
// removes again. One list for both programs and for the build step that
// makes the payload, so that the three cannot disagree. Names are relative
// to the program directory, folders separated by "\".
#pragma once

// Hands each name as a string literal to the macro given as X, with nothing between the calls, so
// the user of the list chooses X to add whatever separator or code it needs. Every line but the
// last must end in a backslash, or the list stops there. The folder separator is doubled only in
// the source: "Filters\\Noise.flt" is 17 characters with one "\". Adding or removing a line also
// means changing kFileCount below, and the position of a line is its index in kFileNames.
#define ORV_PAYLOAD_FILES(X)                                                                       \
    X("blazer.kbm")                                                                                \
    X("firsth.kbm")                                                                                \
    X("tessiv.cfg")                                                                                \
    X("orvlib.dll")                                                                                \
    X("png.dll")                                                                                   \
    X("jpeg.dll")                                                                                  \
    X("tiffdll.dll")                                                                               \
    X("trifmt.dll")                                                                                \
    X("Orvscan.exe")                                                                               \
    X("tsvhelp.hlp")                                                                               \
    X("readme.wri")                                                                                \
    X("example.bmp")                                                                               \
    X("example.gif")                                                                               \
    X("uninstall.exe")                                                                             \
    X("stop.kbm")                                                                                  \
    X("Filters\\Noise.flt")                                                                        \
    X("Filters\\MozaikSoft.flt")                                                                   \
    X("Filters\\MozaikDark.flt")                                                                   \
    X("Filters\\MozaikBluer.flt")                                                                  \
    X("Filters\\Mars.flt")                                                                         \
    X("Filters\\MarableHigh.flt")                                                                  \
    X("Filters\\MarableHard.flt")                                                                  \
    X("Filters\\Marable.flt")                                                                      \
    X("Filters\\DoubleSharp.flt")                                                                  \
    X("Filters\\Double.flt")                                                                       \
    X("Filters\\DarkRain.flt")                                                                     \
    X("Filters\\DarkEmbose.flt")                                                                   \
    X("Filters\\SharpenStrong.flt")                                                                \
    X("Filters\\SharpenStrongHard.flt")                                                            \
    X("Filters\\SharpenNoiseSoft.flt")                                                             \
    X("Filters\\SharpenNoise.flt")                                                                 \
    X("Filters\\SharpenHighNoise.flt")                                                             \
    X("Filters\\SharpenHigh.flt")                                                                  \
    X("Filters\\SharpenHardNoise.flt")                                                             \
    X("Filters\\Sharpen.flt")                                                                      \
    X("Filters\\EdgeSoft.flt")                                                                     \
    X("Filters\\Edge.flt")                                                                         \
    X("Filters\\NegativeSoft.flt")                                                                 \
    X("Filters\\NegativeSharp.flt")                                                                \
    X("Filters\\NegativeEmbose.flt")                                                               \
    X("Filters\\Negative.flt")                                                                     \
    X("Filters\\BluerWhite.flt")                                                                   \
    X("Filters\\BluerSharpSoft.flt")                                                               \
    X("Filters\\BluerHighSoft.flt")                                                                \
    X("Filters\\BluerHighWhite.flt")                                                               \
    X("Filters\\BluerHigh.flt")                                                                    \
    X("Filters\\BluerDark.flt")                                                                    \
    X("Filters\\Bluer.flt")

namespace payload {

// The comma belongs to the macro because the list supplies none. The one left after the last name
// is allowed in a braced initialiser.
#define ORV_PAYLOAD_NAME(name) name,
// The array takes its size from the list, so it cannot drop a name, and the check below can
// compare that size with the written count.
inline constexpr const char* kFileNames[] = {ORV_PAYLOAD_FILES(ORV_PAYLOAD_NAME)};
#undef ORV_PAYLOAD_NAME

// The archive holds no count: the installer reads exactly this many records.
inline constexpr int kFileCount = 48;
// Both sizes are in bytes, so their quotient is the number of pointers: 15 names in the program
// directory and 33 under Filters give 48. A 49th name without a new kFileCount stops the build
// here. At run time it would surface much later, since ParseArchive wants exactly the count it is
// given and refuses anything after the last record.
static_assert(sizeof kFileNames / sizeof kFileNames[0] == kFileCount,
              "the archive, the installer and the uninstaller hold 48 files");

// The uninstaller keeps each name in a slot of 40 characters.
constexpr bool NamesFitSlots() {
    // This loop is run by the compiler for the static_assert below, so a name that breaks the rule
    // stops the build and not an uninstall.
    for (const char* name : kFileNames) {
        int n = 0;
        // Counts by hand up to the terminating zero, because std::strlen cannot be relied on in a
        // constant expression.
        while (name[n])
            ++n;
        // A slot must also hold the terminating zero, so 39 characters is the longest name that
        // fits and 40 is already refused. The longest at present, "Filters\SharpenStrongHard.flt",
        // has 29. An empty name is refused too, as AppendRecord takes no name shorter than 1 byte;
        // its upper limit of 255 is far looser than this one.
        if (n == 0 || n >= 40) return false;
    }
    return true;
}
static_assert(NamesFitSlots(), "every payload name fits its 40-character slot");

} // namespace payload
