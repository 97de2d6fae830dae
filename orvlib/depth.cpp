// Colour depth conversion exports: lock the info block, run the core.
#include "orvlib.h"

#include "depthcore.h"
#include "globalblock.h"

namespace {

// The locked info block, or null when the handle is not a whole info block.
orv::InfoBlock* InfoOf(const orvlib::GlobalLockGuard& lock) {
    // A larger block passes, but a smaller one is refused, since the cores are given a reference
    // to the whole struct.
    if (!lock.data || lock.size() < sizeof(orv::InfoBlock)) return nullptr;
    return static_cast<orv::InfoBlock*>(lock.data);
}

} // namespace

BYTE* changeBits(HGLOBAL info, BYTE* pixels, BYTE fromBits, BYTE toBits, int commit) {
    orvlib::GlobalLockGuard lock(info);
    orv::InfoBlock* block = InfoOf(lock);
    if (!block) return nullptr;
    // Exactly 1 reaches the core as true; 2 or -1 counts as false.
    return orvlib::ChangeBitsCore(*block, pixels, fromBits, toBits, commit == 1);
}

HPALETTE changeBPP81(HGLOBAL info, BYTE* pixels, int nearestRgbValue, ProgressBeginProc begin,
                     ProgressStepProc step, ProgressEndProc end) {
    {
        // The guard lives only inside these braces, so its lock has ended before CreateDIBPalette
        // is handed the same handle. Don't use block past them.
        orvlib::GlobalLockGuard lock(info);
        orv::InfoBlock* block = InfoOf(lock);
        if (!block || !orvlib::TwoColourCore(*block, pixels, nearestRgbValue,
                                             orvlib::ProgressOf(begin, step, end)))
            return nullptr;
    }
    return CreateDIBPalette(info);
}

HPALETTE changeBPP84(HGLOBAL info, BYTE* pixels, int lockHighestColours, int nearestRgbValue,
                     ProgressBeginProc begin, ProgressStepProc step, ProgressEndProc end) {
    orvlib::GlobalLockGuard lock(info);
    orv::InfoBlock* block = InfoOf(lock);
    if (!block) return nullptr;
    // Allocated first: once the pixels are converted there is no going back.
    LOGPALETTE* lp =
        static_cast<LOGPALETTE*>(GlobalAlloc(GPTR, sizeof(LOGPALETTE) + 15 * sizeof(PALETTEENTRY)));
    // LOGPALETTE already holds one entry, so the 15 added to its size make room for the 16 written
    // below.
    if (!lp) return nullptr;
    orv::PalEntry colours[16];
    // From here each way out has to free lp, because no guard owns it.
    if (!orvlib::SixteenColourCore(*block, pixels, lockHighestColours, nearestRgbValue,
                                   orvlib::ProgressOf(begin, step, end), colours)) {
        GlobalFree(lp);
        return nullptr;
    }
    lp->palVersion = 0x300;
    lp->palNumEntries = 16;
    for (int i = 0; i < 16; ++i)
        lp->palPalEntry[i] = {colours[i].red, colours[i].green, colours[i].blue, colours[i].flags};
    // CreatePalette copies the entries, so lp can go at once. A null result is passed on as it is,
    // and by then the pixels have been converted.
    HPALETTE palette = CreatePalette(lp);
    GlobalFree(lp);
    return palette;
}

BYTE* changeBPP824(HGLOBAL info, BYTE* pixels, ProgressBeginProc begin, ProgressStepProc step,
                   ProgressEndProc end) {
    orvlib::GlobalLockGuard lock(info);
    orv::InfoBlock* block = InfoOf(lock);
    if (!block) return nullptr;
    // The core's pointer goes straight back to the caller; the lock lasts until the core has
    // returned.
    return orvlib::To24Core(*block, pixels, orvlib::ProgressOf(begin, step, end));
}
