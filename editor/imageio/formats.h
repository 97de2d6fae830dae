// The eight file formats in one table, made from the one list of formats
// (imageio/formats_core.h): the code, the name, the bit counts its reader
// may hand back, the reader, the writer and the message of a failed read.
// Loading, the viewer's thumbnails, saving and the file dialogs all go
// through it.
#pragma once
#include <windows.h>

#include <cstdint>

#include "document/image.h"
#include "imageio/formats_core.h"

// What a reader hands back.
struct ReadResult {
    ImageRecord image{};          // 8- or 24-bit rows, bottom-up, logical depth set
    bool irregularMasks = false;  // BMP bit fields that are not one run of bits
    int gifTransparentIndex = -1; // the GIF's transparent colour; -1 when it has none
};

// Whom the picture is for: the document gets the progress meter; a
// thumbnail is read silently.
enum class ReadFor { kDocument, kThumbnail };

// The preferences a writer needs, each in its codec's range.
struct SavePrefs {
    int jpegQuality;
    int jpegSmoothing;
    int pngValue;
    int tiffValue;
    int gifOpaque; // gifout's flag: 0 keep the index transparent, 1 none, 2 a new one
    int gifIndex;  // the transparent index written
};

// What a save did. A 24-bit image saved as GIF keeps the reduced colours:
// replacement then holds its new pixels and header, which the caller takes
// over before it frees the old buffer (and only then tells the user).
struct SaveOutcome {
    bool saved = false;
    BYTE* replacement = nullptr;
    orv::InfoBlock header{};
};

struct FileFormat;
using ReadFn = bool (*)(const FileFormat& format, const char* path, ReadFor purpose,
                        ReadResult* out);
using WriteFn = bool (*)(const char* path, const ImageRecord& image, const SavePrefs& prefs,
                         SaveOutcome* out);
using TopDownLoadFn = BYTE* (*)(const char* path, HGLOBAL info, int progress);
// A library loader offered a spare buffer to decode into (PNGLoadInto...).
using LoadIntoFn = BYTE* (*)(const char* path, HGLOBAL info, int progress, BYTE* spare,
                             SIZE_T spareBytes);

struct FileFormat {
    int code;                  // scan::FormatCode: the dialogs' filter index
    const char* name;          // "BMP" ... "PCX"
    uint64_t loadDepths;       // bit counts the reader may hand back, as 1 << bits
    ReadFn read;               // null while the codec modules are not linked
    TopDownLoadFn topDownLoad; // the library loader of a top-row-first reader
    LoadIntoFn loadInto;       // its loader offered a spare buffer; null when it has none
    WriteFn write;
    UINT failureMessage; // numbered message of a failed read; 0 for the general text
};

// The format of a code; null for an unknown code or a format whose codec is
// not linked into this build.
const FileFormat* FindFormat(int code);

// Readers and writers of the table (read.cpp, write.cpp).
bool ReadBmpFormat(const FileFormat& format, const char* path, ReadFor purpose, ReadResult* out);
bool ReadGifFormat(const FileFormat& format, const char* path, ReadFor purpose, ReadResult* out);
bool ReadTopDownFormat(const FileFormat& format, const char* path, ReadFor purpose,
                       ReadResult* out);
bool ReadPngFormat(const FileFormat& format, const char* path, ReadFor purpose, ReadResult* out);

bool WriteBmp(const char* path, const ImageRecord& image, const SavePrefs& prefs, SaveOutcome* out);
bool WriteGif(const char* path, const ImageRecord& image, const SavePrefs& prefs, SaveOutcome* out);
bool WriteJpeg(const char* path, const ImageRecord& image, const SavePrefs& prefs,
               SaveOutcome* out);
bool WritePpm(const char* path, const ImageRecord& image, const SavePrefs& prefs, SaveOutcome* out);
bool WriteTiff(const char* path, const ImageRecord& image, const SavePrefs& prefs,
               SaveOutcome* out);
bool WriteTga(const char* path, const ImageRecord& image, const SavePrefs& prefs, SaveOutcome* out);
bool WritePng(const char* path, const ImageRecord& image, const SavePrefs& prefs, SaveOutcome* out);
bool WritePcx(const char* path, const ImageRecord& image, const SavePrefs& prefs, SaveOutcome* out);
