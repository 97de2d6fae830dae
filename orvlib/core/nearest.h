// Nearest palette colour: the entry closest in RGB (squared distance, the
// lowest index on ties), with a cache that gives the same answers quickly
// for whole images.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "orv/dibtypes.h"
#include "progress.h"

namespace orvlib {

int NearestIndex(const orv::PalEntry* pal, int n, uint8_t r, uint8_t g, uint8_t b);

// Answers nearest-colour queries for one palette. Colours are grouped into
// cells; each cell, when first met, keeps only the entries that can be
// nearest for some colour inside it, so a query compares a handful of
// entries instead of all of them and still finds exactly NearestIndex.
struct NearestCache {
    NearestCache(const orv::PalEntry* pal, int n);
    bool ok() const { return cellStart_ != nullptr; }
    int find(uint8_t r, uint8_t g, uint8_t b);

  private:
    void buildCell(uint32_t cell);
    orv::PalEntry pal_[256];
    int n_;
    std::unique_ptr<uint32_t[]> cellStart_; // offset into cands_ + 1, 0 = not built
    std::unique_ptr<uint16_t[]> cellCount_;
    std::vector<uint8_t> cands_; // per cell: candidate entries, nearest to the cell first
    std::vector<int> candNear_;  // and their least squared distance to the cell
};

// Maps bottom-up 24-bit rows to 8-bit rows of palette indices (each row
// padded as the stride rule says). One progress step per row.
bool MapToPalette(const uint8_t* src24, uint8_t* dst8, int64_t width, int64_t height,
                  const orv::PalEntry* pal, int n, const Progress& progress);

} // namespace orvlib
