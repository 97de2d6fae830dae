// trifmt: the TGA, PPM and PCX codec library of Orvane Scanner. Loaders fill
// the caller's zero-initialised info block (1064-byte movable global block)
// and return a new pixel buffer from VirtualAlloc (biSizeImage + 6 bytes,
// rows padded to 4 bytes) holding the picture's top row first; the caller
// frees it and turns it upright. Savers take the usual bottom-up buffer.
#pragma once
#include <windows.h>

#ifdef TRIFMT_BUILD
#define TRIFMTAPI __declspec(dllexport)
#else
#define TRIFMTAPI __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// messages: 1 shows the loader's diagnostics, any other value keeps it silent.
// Result: the 24-bit pixels, or null when the file cannot be opened or its
// header is refused.
TRIFMTAPI BYTE* TGALoad(const char* fileName, HGLOBAL info, int messages);
// Writes a 24-bit run-length-encoded file; 1 when it was written completely.
TRIFMTAPI int TGASave(const char* fileName, HGLOBAL info, BYTE* pixels);

// P2, P3, P5 and P6 files as 24-bit pixels, or null.
TRIFMTAPI BYTE* PPMLoad(const char* fileName, HGLOBAL info, int messages);
// As PPMLoad, offered the pixel buffer of a picture the caller no longer
// needs (spare: committed virtual memory as the loaders return, of at least
// spareBytes bytes plus the 6 spare ones): the picture is decoded into it
// when it fits, and the result is then spare itself, every byte of the
// picture's rows written. spare stays the caller's unless it is the result.
TRIFMTAPI BYTE* PPMLoadInto(const char* fileName, HGLOBAL info, int messages, BYTE* spare,
                            SIZE_T spareBytes);
// mode above 0: binary (2 gives P5, else P6); 0 or below: text (-1 gives P2,
// else P3). 1 when the file was written completely.
TRIFMTAPI int PPMSave(const char* fileName, HGLOBAL info, BYTE* pixels, int mode);

// Pixels at the depth put into biBitCount (1, 4, 8 or 24), or null.
TRIFMTAPI BYTE* PCXLoad(const char* fileName, HGLOBAL info, int messages);
// Writes a 1-, 4-, 8- or 24-bit picture; 1 when it was written completely.
TRIFMTAPI int PCXSave(const char* fileName, HGLOBAL info, BYTE* pixels);

#ifdef __cplusplus
}
#endif
