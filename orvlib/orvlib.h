// orvlib: the image library of Orvane Scanner. Every export is a plain C
// function; images cross the boundary as an info block handle (1064-byte
// movable global block: BITMAPINFOHEADER + 256 RGBQUAD) plus a pixel buffer
// from VirtualAlloc (biSizeImage + 6 bytes, rows bottom-up, padded to 4).
#pragma once
#include <windows.h>

#ifdef ORVLIB_BUILD
#define ORVAPI __declspec(dllexport)
#else
#define ORVAPI __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Progress callbacks of long operations, always called begin(steps),
// step() per unit, end().
typedef void (*ProgressBeginProc)(int steps);
typedef void (*ProgressStepProc)(void);
typedef void (*ProgressEndProc)(void);

// DIB and palette helpers.
ORVAPI WORD DIBNumColors(const void* header);
ORVAPI WORD PaletteSize(const void* header);
ORVAPI HGLOBAL CopyHandle(HGLOBAL block);
ORVAPI HPALETTE CreateDIBPalette(HGLOBAL info);
ORVAPI HPALETTE CreateBIPalette(BITMAPINFOHEADER* header, BYTE* pixels, BYTE mode);
ORVAPI int FillColorTable(HGLOBAL info, HPALETTE palette);
ORVAPI HPALETTE CreateTriplePalette(HGLOBAL info, BYTE* pixels, ProgressBeginProc begin,
                                    ProgressStepProc step, ProgressEndProc end);
ORVAPI COLORREF CMUColor(HWND owner, COLORREF initial, COLORREF* customColors);
ORVAPI int SaveDIB(const char* fileName, HGLOBAL info, BYTE* pixels, ProgressBeginProc begin,
                   ProgressStepProc step, ProgressEndProc end);

// Colour depth conversion.
ORVAPI BYTE* changeBits(HGLOBAL info, BYTE* pixels, BYTE fromBits, BYTE toBits, int commit);
ORVAPI HPALETTE changeBPP81(HGLOBAL info, BYTE* pixels, int nearestRgbValue,
                            ProgressBeginProc begin, ProgressStepProc step, ProgressEndProc end);
ORVAPI HPALETTE changeBPP84(HGLOBAL info, BYTE* pixels, int lockHighestColours, int nearestRgbValue,
                            ProgressBeginProc begin, ProgressStepProc step, ProgressEndProc end);
ORVAPI BYTE* changeBPP824(HGLOBAL info, BYTE* pixels, ProgressBeginProc begin,
                          ProgressStepProc step, ProgressEndProc end);

#ifdef __cplusplus
}
#endif
