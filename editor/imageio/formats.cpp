#include "imageio/formats.h"

#include "imageio/codec_link.h"
#include "msgids.h"
#include "trifmt.h"

namespace {

// The read failure of a GIF has a message of its own.
constexpr UINT kGifReadFailed = MSG_READ_ERROR;

// Without the codec modules their three formats have no reader and are
// refused like unknown files.
#if ORV_HAVE_CODECS
constexpr ReadFn kCodecTopDownRead = ReadTopDownFormat, kCodecPngRead = ReadPngFormat;
constexpr TopDownLoadFn kJpegLoad = JPEGLoad, kTiffLoad = _TIFFLoad;
constexpr LoadIntoFn kJpegLoadInto = JPEGLoadInto, kPngLoadInto = PNGLoadInto;
#else
constexpr ReadFn kCodecTopDownRead = nullptr, kCodecPngRead = nullptr;
constexpr TopDownLoadFn kJpegLoad = nullptr, kTiffLoad = nullptr;
constexpr LoadIntoFn kJpegLoadInto = nullptr, kPngLoadInto = nullptr;
#endif

#define ORV_FILE_FORMAT(code, name, extension, depths, read, load, loadInto, write, failure)       \
    {code, name, depths, read, load, loadInto, write, failure},
const FileFormat kFormats[scan::kFormatCount] = {ORV_FILE_FORMATS(ORV_FILE_FORMAT)};
#undef ORV_FILE_FORMAT

} // namespace

const FileFormat* FindFormat(int code) {
    if (code < scan::kFormatBmp || code > scan::kFormatCount) return nullptr;
    const FileFormat& f = kFormats[code - 1];
    return f.read ? &f : nullptr;
}
