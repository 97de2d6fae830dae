// Dialog IDD_PREFERENCES and the preference values the writers read.
#include "prefs.h"

#include "shell/settings.h"

FormatPreferences gFormatPreferences = {orv::kPngCompressionAtStart, orv::kTiffCompressionAtStart,
                                        0};

int PrefJpegQuality() {
    return orv::ClampQuality(gSettings.jpegQuality);
}

int PrefJpegSmoothing() {
    return orv::ClampSmoothing(gSettings.jpegSmoothing);
}

int PrefPngCompression() {
    return gFormatPreferences.pngCompression;
}

int PrefTiffCompression() {
    return gFormatPreferences.tiffCompression;
}

int PrefGifTransparency() {
    return orv::ClampChoice(gSettings.gifTransparencyChoice, orv::kGifChoiceCount);
}

int PrefGifNewTransparentIndex() {
    return orv::ClampGifIndex(gFormatPreferences.gifNewTransparentIndex);
}

INT_PTR RunPreferencesDialog(HWND) {
    return IDCANCEL;
}
