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

// GIF codec.
// gifinfo: the first image of a GIF file as a new 8-bit pixel buffer (caller
// frees it as every pixel buffer); fills the 1064-byte info block. warn 1
// shows a message box when the pixel data is corrupt (the partial picture is
// still returned). Null for anything that is not a readable GIF.
ORVAPI BYTE* gifinfo(const char* fileName, HGLOBAL info, int warn, ProgressBeginProc begin,
                     ProgressStepProc step, ProgressEndProc end);
// gifout: writes an 8-bit buffer as a one-image GIF89a of depth biBitCount
// (1, 4 or 8); opaque 1 writes no transparency. The file is written beside
// the target and replaces it only when complete. Results:
//    1 written
//   -1 file not created, header or colour table not written, or not replaced
//   -2 image descriptor not written
//   -4 info block not lockable
//   -8 biBitCount not 1, 4 or 8, or no memory for the hash table
//   -9 first clear code not written
//  -10 a row not compressed or written (also a null pixel buffer)
//  -11 biWidth or biHeight outside 1-65535 (GIF sizes are 16 bits); nothing written
ORVAPI int gifout(const char* fileName, HGLOBAL info, BYTE* pixels, BYTE transparentIndex,
                  int opaque, ProgressBeginProc begin, ProgressStepProc step, ProgressEndProc end);

// Palette files (.kpb type 1, .kpa type 2, JASC .pal type 3; type 100 = grey
// ramp, no file). SavePalette: 1 when the file was written and replaced, 0
// for a bad count or type, a null info block, or a file not written (the old
// file then stays). LoadPalette: the image's new logical depth, the depth
// passed in when the file is unreadable or refused, 0 when the info block
// cannot be locked. KovLoadResourcePalette: a new HPALETTE the caller deletes.
ORVAPI int SavePalette(const char* fileName, HGLOBAL info, BYTE type, WORD count);
ORVAPI int LoadPalette(const char* fileName, HGLOBAL info, BYTE* pixels, BYTE type, WORD depth,
                       ProgressBeginProc begin, ProgressStepProc step, ProgressEndProc end);
ORVAPI HPALETTE KovLoadResourcePalette(const char* name);

// Resize and rotate (8- and 24-bit buffers). ResizeBM returns the new buffer
// and frees the old one, or null (sizes outside 1..32767, no memory) with
// nothing changed. obrniImage mode 0 mirrors top to bottom and 1 left to
// right in place, mode 2 turns a quarter turn anticlockwise into a new
// buffer (old freed, width and height exchanged).
ORVAPI BYTE* ResizeBM(int newWidth, int newHeight, HGLOBAL info, BYTE* pixels,
                      ProgressBeginProc begin, ProgressStepProc step, ProgressEndProc end);
ORVAPI BYTE* obrniImage(HGLOBAL info, BYTE* pixels, int mode, ProgressBeginProc begin,
                        ProgressStepProc step, ProgressEndProc end);

// Splash window, program path and messages. gtKeyPath's string stays valid
// until the calling thread calls it again.
ORVAPI int KovMessages(HWND owner, UINT id, const char* extra, UINT flags);
ORVAPI const char* gtKeyPath(void);
ORVAPI int CmdBlazer(int, int, int, int);
ORVAPI INT_PTR CALLBACK BlazerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
ORVAPI void KrajBlazer(void);

// Flood fill and airbrush (8- and 24-bit buffers; x and y from the
// top-left; index for 8-bit images, colour for 24-bit ones). FillCurImage
// style 0 4-connected, 1 8-connected, 2 diagonals only, 3 every pixel of the
// start colour: 1 filled; 0 when a fill is running, the point lies outside
// the picture or already has the colour; -1 when memory ran out, and then
// the pixels may be partly filled. SpricaImage: one dab of size / 2 random
// dots; 1 sprayed, 0 for a size below 2 or a point outside the picture.
// SeedSprayGenerator restarts the airbrush's random numbers.
ORVAPI int FillCurImage(HGLOBAL info, BYTE* pixels, int x, int y, BYTE index, COLORREF colour,
                        BYTE style);
ORVAPI int SpricaImage(HGLOBAL info, BYTE* pixels, int x, int y, BYTE index, COLORREF colour,
                       int size, int unused);
ORVAPI void SeedSprayGenerator(DWORD seed);
// A rectangle outline on a window: top and left edges in the first colour,
// bottom and right in the second. BrziKovLine: a white top edge (which 1 or
// other), a black left edge (which 0 or other).
ORVAPI void BrziKov(HWND window, int x, int y, int width, int height, COLORREF topLeft,
                    COLORREF bottomRight, int penWidth);
ORVAPI void BrziKovLine(HWND window, int x, int y, int width, int height, int penWidth, BYTE which);

// The animation engine, in place on an 8- or 24-bit image (depth 24 picks
// the 24-bit rules and colours, anything else the 8-bit indices). effects
// 0 draws the outline, 1 the colour sweep, anything else both, outline
// first. start 0 left, 1 right, 2 top (from buffer row 0), 3 bottom;
// pixelOption 0 repaints transparent pixels only, 1 the others, 2 all.
// Equal FROM and TO colours stop the sweep with a warning box. Returns the
// pixel buffer, unchanged when the info block does not describe it.
ORVAPI BYTE* KovAnimations(HGLOBAL info, BYTE depth, BYTE* pixels, BYTE start, BYTE pixelOption,
                           BYTE outlineIndex, BYTE transparentIndex, BYTE fromIndex, BYTE toIndex,
                           BYTE increaseRed, BYTE increaseGreen, BYTE increaseBlue,
                           COLORREF outline, COLORREF transparent, COLORREF from, COLORREF to,
                           BYTE effects, ProgressBeginProc begin, ProgressStepProc step,
                           ProgressEndProc end);

// A variable-pitch Swiss font of the given weight, width, height and
// character set; face may be null. The caller owns the font.
ORVAPI HFONT CreateKovFont(int weight, int width, int height, int charSet, const char* face);

#ifdef __cplusplus
}
#endif
