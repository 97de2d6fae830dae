// The three codec modules of Orvane Scanner: png (PNGLoad, PNGSave, and
// PNGLoadInto), jpeg (JPEGLoad, JPEGSave, and JPEGLoadInto) and tiffdll
// (_TIFFLoad, _TIFFSave).
//
// Loaders take a file path, the caller's zero-initialised info block (a
// movable global block of 1064 bytes) and a show-messages flag: 1 shows the
// reason of a failure in a message box, any other value keeps the loader
// silent. They return a new pixel buffer of committed virtual memory
// (biSizeImage + 6 bytes, rows padded to 4 bytes, the picture's top row
// first) that the caller frees, or null; on failure the info block is left
// as it was.
//
// Writers take the editor's bottom-up buffer, never change it or the info
// block, and build the new file beside the old one, replacing it only when
// it is complete. They show nothing and return 1 when the file was written,
// 0 when it was not (the old file is then intact), so the caller can tell
// the user.
#pragma once
#include <windows.h>

#ifdef ORV_PNG_BUILD
#define ORV_PNG_API __declspec(dllexport)
#else
#define ORV_PNG_API __declspec(dllimport)
#endif
#ifdef ORV_JPEG_BUILD
#define ORV_JPEG_API __declspec(dllexport)
#else
#define ORV_JPEG_API __declspec(dllimport)
#endif
#ifdef ORV_TIFF_BUILD
#define ORV_TIFF_API __declspec(dllexport)
#else
#define ORV_TIFF_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// biBitCount = the file's depth (1, 4 or 8 for palette and grey files, 2-bit
// files giving 4; 24 for colour ones), with the palette (or grey levels) in
// the colour table and biClrUsed; the pixels are 24-bit (blue, green, red)
// whatever biBitCount says, and biSizeImage is the size of those 24-bit rows.
// Alpha is dropped, 16-bit samples are rounded to 8 bits.
ORV_PNG_API BYTE* PNGLoad(const char* fileName, HGLOBAL info, int messages);
// An 8-bit image (palette, or grey with the identity grey table) or a 24-bit
// one. compression: zlib level 0-9, -1 for zlib's default (9 best
// compression, 1 best speed). reserved: 0.
ORV_PNG_API int PNGSave(const char* fileName, HGLOBAL info, BYTE* pixels, int compression,
                        int reserved);

// biBitCount 8 with a grey table for grey files, 24 for every other colour
// space (YCbCr, RGB, CMYK, YCCK); baseline and progressive.
ORV_JPEG_API BYTE* JPEGLoad(const char* fileName, HGLOBAL info, int messages);
// An 8-bit (grey table: a grey file) or 24-bit image. quality is used within
// 1-100, smoothing within 0-100, the library's own ranges.
ORV_JPEG_API int JPEGSave(const char* fileName, HGLOBAL info, BYTE* pixels, int quality,
                          int smoothing);

// The loaders offered the pixel buffer of a picture the caller no longer
// needs (spare: committed virtual memory as the loaders return, of at least
// spareBytes bytes plus the 6 spare ones): the picture is decoded into it
// when it fits, and the result is then spare itself, its old contents
// overwritten wherever the picture lies (row padding included). Otherwise,
// or with a null spare, they do what PNGLoad and JPEGLoad do. spare stays
// the caller's unless it is the result. (A PNG picture whose rows have no
// padding byte to spare needs a byte per row more than its biSizeImage while
// it is decoded in place.)
ORV_PNG_API BYTE* PNGLoadInto(const char* fileName, HGLOBAL info, int messages, BYTE* spare,
                              SIZE_T spareBytes);
ORV_JPEG_API BYTE* JPEGLoadInto(const char* fileName, HGLOBAL info, int messages, BYTE* spare,
                                SIZE_T spareBytes);

// The first page: biBitCount 1, 4 or 8 with the colour table (bilevel,
// palette and grey files), or 24.
ORV_TIFF_API BYTE* _TIFFLoad(const char* fileName, HGLOBAL info, int messages);
// A 1-, 4-, 8- or 24-bit image (the caller narrows to the logical depth).
// compression is the TIFF tag value: 1 none, 5 LZW, 32773 PackBits, and for
// 1-bit images only 2 CCITT RLE, 32771 CCITT RLE/W, 3 Group 3, 4 Group 4;
// a CCITT value with another depth writes nothing and returns 0.
ORV_TIFF_API int _TIFFSave(const char* fileName, HGLOBAL info, BYTE* pixels, int compression);

#ifdef __cplusplus
}
#endif
