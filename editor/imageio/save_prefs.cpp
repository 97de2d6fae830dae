/*
 * Hands the writers their format preferences from two stores. Values from gSettings and the GIF
 * index are clamped at each read, while the PNG and TIFF values are returned as stored, so callers
 * of SetFormatPreferences must pass usable ones.
 */
#include "imageio/save_prefs.h"

#include "document/settings.h"

FormatPreferences gFormatPreferences = {scan::kPngCompressionAtStart, scan::kTiffCompressionAtStart,
                                        0};

int PrefJpegQuality() {
    return scan::ClampQuality(gSettings.jpegQuality);
}

int PrefJpegSmoothing() {
    return scan::ClampSmoothing(gSettings.jpegSmoothing);
}

int PrefPngCompression() {
    return gFormatPreferences.pngCompression;
}

int PrefTiffCompression() {
    return gFormatPreferences.tiffCompression;
}

int PrefGifTransparency() {
    return scan::ClampChoice(gSettings.gifTransparencyChoice, scan::kGifChoiceCount);
}

int PrefGifNewTransparentIndex() {
    return scan::ClampGifIndex(gFormatPreferences.gifNewTransparentIndex);
}

void SetFormatPreferences(const FormatPreferences& preferences) {
    gFormatPreferences = preferences;
}
