// The image document: the one image the editor works on, with the functions
// that create, adopt and free it. gDocument is written only by document.cpp;
// everything else changes it through the functions below.
#pragma once
#include <windows.h>

#include "document/document_core.h"
#include "document/image.h"
#include "orvlib.h"

constexpr size_t kDocumentPathBytes = 512;
constexpr size_t kPaletteFileBytes = 500;

// The values last accepted by dialog NEWBIT.
struct NewImageChoices {
    int width, height;
    int depthChoice; // 1, 4, 8, 9 (8 bits grey) or 24
    char paletteFile[kPaletteFileBytes];
    int paletteFileType; // 1 KovBin, 2 KovAscii, 3 Paint Shop Pro
};

struct ImageDocument {
    ImageRecord image; // empty when there is no image
    HPALETTE displayPalette;
    char filePath[kDocumentPathBytes];  // what Save writes and the loaders read
    char titleName[kDocumentPathBytes]; // shown in the title; the settings' last file
    BYTE fileType;                      // format code - 1 of the file it came from
    int gifTransparencyPresent;
    int gifTransparentIndex; // 0-255
    int modified;
    int untitledCounter; // number of the next "Untiled%d" name
    NewImageChoices newImage;
};

extern ImageDocument gDocument;

inline bool HasImage() {
    return ImageHolds(gDocument.image);
}

// Frees the pixel buffer (into the spare slot, in place of the one there)
// and info block, leaving no image, and with it nothing to save: the
// modified flag is cleared. full = 1 also deletes the display palette. A
// floating selection must have been dropped first.
void FreeImage(int full);

// The pixel buffer of the image freed last, kept for the next picture read
// to decode into: filling memory already touched saves the page faults of a
// new buffer, which cost more than decoding the picture. One slot, filled by
// FreeImage; given back at exit and when the system runs short of memory.
struct SparePixels {
    BYTE* pixels; // null: none
    SIZE_T bytes; // what a picture may use of it (the slack after it not counted)
};

// Takes the buffer out of the slot, which is empty after.
SparePixels TakeSparePixels();

// Frees a buffer taken out that a reader did not decode into.
void DropSparePixels(const SparePixels& spare);

// Frees the buffer in the slot.
void ReleaseSparePixels();

// The document takes the record (an image just read); the old one must have
// been freed. The transparency of a GIF is cleared.
void AdoptImage(const ImageRecord& image, int fileType);

// The document's pixels become the given buffer, described by block (copied
// into the document's own info block) at the logical depth. Returns the old
// buffer, which the caller frees or keeps; null with nothing changed when
// there is no image.
BYTE* ReplaceImagePixels(const orv::InfoBlock& block, BYTE* pixels, int logicalDepth);

// The image's logical depth after its pixels were changed in place (a
// palette loaded over it); nothing without an image.
void SetLogicalDepth(int logicalDepth);

// The display palette becomes the given one (taken over; the old one is
// deleted).
void ReplaceDisplayPalette(HPALETTE palette);

// The palette file type the palette dialogs start with (1-3; others are
// ignored).
void SetPaletteFileType(int type);

void SetModified(bool modified);
void SetFilePath(const char* path);
void SetTitleName(const char* name);
void SetGifTransparency(bool present, int index);
void SetGifTransparentIndex(int index);
// Counts the "Untiled%d" number on.
void TakeUntitledNumber();
void SetNewImageChoices(const NewImageChoices& choices);

// Back to the state at program start: no image, default choices (tests).
void ResetDocument();

// Replaces the display palette by CreateBIPalette(mode) of the image (mode 0
// from the image, 100 the fixed 3-3-2 palette) and, for mode 100 or images
// above 8 bits, writes it into the colour table.
void RebuildDisplayPalette(int mode);

// Builds a blank image from the new-image choices, its colour table filled
// (from the chosen palette file, the halftone palette for 4 bits), for the
// caller to make the document's image with the display palette of
// *paletteMode (RebuildDisplayPalette's mode; -1 none). False when the choices are unusable or
// memory is short.
bool MakeNewImage(ImageRecord* out, int* paletteMode);
