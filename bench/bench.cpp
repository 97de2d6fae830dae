// orvbench: times the library's operations in-process on reproducible
// pictures and checks every result against a golden checksum, so that a
// faster change which alters a result is caught.
//   orvbench <dir> --inputs          write the input pictures into <dir>
//   orvbench <dir> [--runs N] [--only NAME] [--golden FILE] [--record]
//            [--path plain|sse2|ssse3|avx2]
// --path caps the vector instructions the filter and colour passes may use,
// to time the paths older processors take on this one.
// Prints one line per operation: "row NAME MEDIAN_MS FIRST_MS CHECKSUM".
// It is a benchmark, not a test: nothing about time is asserted.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <commctrl.h>

#include "pickers/colours_core.h"
#include "commands/filter_core.h"
#include "commands/geometry_core.h"
#include "commands/image_info_core.h"
#include "pickers/pixel_paths_core.h"
#include "commands/shipped_filters.h"
#include "document/dibread_core.h"
#include "imageio/formats_core.h"
#include "images.h"
#include "orv/fileio.h"
#include "orv/imagesize.h"
#include "orv/pixbuf.h"
#include "nearest.h"
#include "orvcodecs.h"
#include "orvlib.h"
#include "trifmt.h"
#include "ui/ui.h"
#include "viewer/thumbnail_core.h"
#include "viewer/viewer.h"
#include "viewer/viewer_state.h"

namespace {

void NoBegin(int) {}
void NoStep() {}
void NoEnd() {}

std::string dir;

std::string InputPath(const char* name) {
    return dir + "/" + name;
}

double NowMs() {
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1000.0 / double(freq.QuadPart);
}

// An image as the editor holds it: an info block and a VirtualAlloc'ed buffer.
struct Image {
    HGLOBAL info = nullptr;
    BYTE* bits = nullptr;
};

Image Load(const bench::Picture& p) {
    Image im;
    im.info = GlobalAlloc(GHND, sizeof(orv::InfoBlock));
    void* block = GlobalLock(im.info);
    std::memcpy(block, &p.info, sizeof p.info);
    GlobalUnlock(im.info);
    im.bits = static_cast<BYTE*>(VirtualAlloc(nullptr, p.bits.size(), MEM_COMMIT, PAGE_READWRITE));
    std::memcpy(im.bits, p.bits.data(), p.bits.size());
    return im;
}

void Free(Image& im) {
    if (im.bits) VirtualFree(im.bits, 0, MEM_RELEASE);
    if (im.info) GlobalFree(im.info);
    im = Image{};
}

uint64_t Checksum(const Image& im) {
    if (!im.info || !im.bits) return 0;
    auto* info = static_cast<orv::InfoBlock*>(GlobalLock(im.info));
    uint64_t sum = bench::PixelChecksum(*info, im.bits);
    GlobalUnlock(im.info);
    return sum;
}

uint64_t FileChecksum(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    uint64_t h = 1469598103934665603ull;
    unsigned char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        for (size_t i = 0; i < n; ++i)
            h = (h ^ buf[i]) * 1099511628211ull;
    std::fclose(f);
    return h;
}

bool WritePpm(const std::string& path, const bench::Picture& p) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    int w = p.info.h.biWidth, h = p.info.h.biHeight, bits = p.info.h.biBitCount;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    size_t stride = size_t(orv::RowBytes64(w, bits));
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int y = h - 1; y >= 0; --y) {
        const uint8_t* in = p.bits.data() + stride * size_t(y);
        for (int x = 0; x < w; ++x) {
            if (bits == 24) {
                row[x * 3] = in[x * 3 + 2], row[x * 3 + 1] = in[x * 3 + 1],
                        row[x * 3 + 2] = in[x * 3];
            } else {
                const orv::RgbQuad& q = p.info.colors[in[x]];
                row[x * 3] = q.rgbRed, row[x * 3 + 1] = q.rgbGreen, row[x * 3 + 2] = q.rgbBlue;
            }
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    return std::fclose(f) == 0;
}

// One benchmarked operation: prepare() makes fresh inputs, run() is the
// timed part and says whether it succeeded, result() checksums what it made
// and done() frees. Only run() is timed.
struct Row {
    const char* name;
    std::function<void()> prepare;
    std::function<bool()> run;
    std::function<uint64_t()> result;
    std::function<void()> done;
};

bench::Picture photo24, photo8, floodFlat, maze;
Image work;
// The copy a filter or colour pass reads, kept between runs.
std::vector<uint8_t> source;

uint64_t WorkChecksum() {
    return Checksum(work);
}

// The canvas and paste rows: a destination kept between runs (touched once,
// outside the timing) or made fresh in the timed part as the editor makes
// it, and the picture they produce.
std::vector<uint8_t> kept;
uint8_t* fresh = nullptr;
uint64_t freshBytes = 0;
orv::InfoBlock made;
// The buffer the editor keeps of the image it freed last, offered to the
// readers of the recycled decode rows: allocated and touched once.
orv::PixReuse spare;
uint8_t* decoded = nullptr; // what a recycled decode row returned

void KeepSpare() {
    // Room for the largest picture of the rows and a byte per row more,
    // which the PNG reader inflates its filter bytes into.
    const uint64_t bytes = photo24.bits.size() + (uint64_t(1) << 20);
    if (spare.buffer) return;
    spare.buffer = orv::PixAllocFilled(bytes);
    spare.bytes = bytes;
    std::memset(spare.buffer, 0x5A, size_t(bytes));
}

// A load export offered the kept buffer as the editor offers it the buffer
// of the image it freed last; the header comes back through a global block.
BYTE* ThroughExport(BYTE* (*load)(const char*, HGLOBAL, int, BYTE*, SIZE_T), const char* file,
                    orv::InfoBlock* header, const orv::PixReuse* reuse) {
    HGLOBAL info = GlobalAlloc(GHND, sizeof(orv::InfoBlock));
    if (!info) return nullptr;
    BYTE* pixels = load(file, info, 0, reuse->buffer, SIZE_T(reuse->bytes));
    std::memcpy(header, GlobalLock(info), sizeof *header);
    GlobalUnlock(info);
    GlobalFree(info);
    return pixels;
}

void FreeDecoded() {
    if (decoded != spare.buffer) orv::PixFree(decoded, made.h.biSizeImage);
    decoded = nullptr;
}

// The packed picture of the whole 24-bit picture, as Copy hands it over.
std::vector<uint8_t> packed;

// Attach Size of the whole picture to a larger canvas, the picture at
// (48, 36) of 4096 x 3072.
constexpr int kAttachLeft = 48, kAttachTop = 36;
constexpr int kCanvasWidth = 4096, kCanvasHeight = 3072;

void Keep(uint64_t bytes) {
    if (kept.size() != bytes) kept.assign(size_t(bytes), 0);
}

void FreeFresh() {
    orv::PixFree(fresh, freshBytes);
    fresh = nullptr;
}

orv::InfoBlock CanvasInfo() {
    orv::InfoBlock info = photo24.info;
    info.h.biWidth = kCanvasWidth;
    info.h.biHeight = kCanvasHeight;
    info.h.biSizeImage = uint32_t(orv::RowBytes64(kCanvasWidth, 24) * kCanvasHeight);
    return info;
}

bool AttachInto(uint8_t* canvas) {
    const uint8_t fill[3] = {90, 30, 200};
    scan::BuildAttachCanvas(photo24.bits.data(), photo24.info.h.biWidth, photo24.info.h.biHeight,
                            24, kAttachLeft, kAttachTop, kCanvasWidth, kCanvasHeight, fill, canvas);
    made = CanvasInfo();
    return true;
}

void MakePacked() {
    if (!packed.empty()) return;
    orv::DibHeader h = photo24.info.h;
    h.biSize = 40;
    h.biClrUsed = 0;
    packed.resize(sizeof h + photo24.bits.size());
    std::memcpy(packed.data(), &h, sizeof h);
    std::memcpy(packed.data() + sizeof h, photo24.bits.data(), photo24.bits.size());
}

// The work picture (24 bits) mapped to the palette CreateBIPalette makes in
// the mode: every pixel to its nearest entry.
BYTE* MapWorkToPalette(BYTE mode) {
    auto* info = static_cast<BITMAPINFOHEADER*>(GlobalLock(work.info));
    HPALETTE pal = CreateBIPalette(info, work.bits, mode);
    orv::PalEntry entries[256];
    GetPaletteEntries(pal, 0, 256, reinterpret_cast<PALETTEENTRY*>(entries));
    DeleteObject(pal);
    uint64_t size = orv::RowBytes64(info->biWidth, 8) * uint64_t(info->biHeight);
    BYTE* eight = static_cast<BYTE*>(VirtualAlloc(nullptr, size + 6, MEM_COMMIT, PAGE_READWRITE));
    orvlib::MapToPalette(work.bits, eight, info->biWidth, info->biHeight, entries, 256,
                         orvlib::Progress{});
    info->biBitCount = 8;
    info->biSizeImage = DWORD(size);
    auto* table = reinterpret_cast<RGBQUAD*>(info + 1);
    for (int i = 0; i < 256; ++i)
        table[i] = {entries[i].blue, entries[i].green, entries[i].red, 0};
    GlobalUnlock(work.info);
    VirtualFree(work.bits, 0, MEM_RELEASE);
    return eight;
}

// A KovBin file of the 3-3-2 palette, written once per run.
void WriteFixedPaletteFile(const std::string& path) {
    std::vector<uint8_t> bytes = {0x00, 0x03, 0x00, 0x01};
    for (int i = 0; i < 256; ++i) {
        const uint8_t entry[4] = {uint8_t((i % 8) * 32), uint8_t(((i / 8) % 8) * 32),
                                  uint8_t((i / 64) * 64), 4};
        bytes.insert(bytes.end(), entry, entry + 4);
    }
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// The viewer window the thumbnail rows load folders into: made once, on
// the first row that needs it, as File > Image viewer makes it.
ViewerState* gViewer = nullptr;

void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void WaitForThumbnails() {
    while (gViewer && gViewer->loading) {
        PumpMessages();
        if (gViewer->loading) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    PumpMessages();
}

bool MakeViewer() {
    if (gViewer) return true;
    UiSetProgramDirectory(dir.c_str());
    UiReadScreen();
    OnViewerCommand(nullptr, 0, 0, 0);
    gViewer = ViewerOf(ViewerWindow());
    WaitForThumbnails();
    return gViewer != nullptr;
}

// Labels and tiles of the list shown, in list order.
uint64_t ThumbnailChecksum() {
    if (!gViewer) return 0;
    HIMAGELIST list = reinterpret_cast<HIMAGELIST>(
        SendMessageA(gViewer->list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
    int w = 0, h = 0;
    ImageList_GetIconSize(list, &w, &h);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP section = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section) {
        DeleteDC(dc);
        return 0;
    }
    HGDIOBJ old = SelectObject(dc, section);
    uint64_t sum = 1469598103934665603ull;
    auto mix = [&](const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            sum = (sum ^ p[i]) * 1099511628211ull;
    };
    const int n = int(SendMessageA(gViewer->list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[600] = {};
        LVITEMA it{};
        it.mask = LVIF_TEXT | LVIF_IMAGE;
        it.iItem = i;
        it.pszText = text;
        it.cchTextMax = sizeof text;
        SendMessageA(gViewer->list, LVM_GETITEMA, 0, LPARAM(&it));
        mix(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
        ImageList_Draw(list, it.iImage, dc, 0, 0, ILD_NORMAL);
        GdiFlush();
        mix(static_cast<const uint8_t*>(bits), scan::TileBytes(w, h));
    }
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
    return n ? sum : 0;
}

std::vector<Row> MakeRows() {
    auto with24 = [] { work = Load(photo24); };
    auto with8 = [] { work = Load(photo8); };
    auto release = [] { Free(work); };
    std::vector<Row> rows;
    auto geometry = [&](const char* name, bool eight, std::function<BYTE*()> op) {
        rows.push_back({name, eight ? std::function<void()>(with8) : std::function<void()>(with24),
                        [op] {
                            BYTE* out = op();
                            if (!out) return false;
                            work.bits = out;
                            return true;
                        },
                        WorkChecksum, release});
    };
    geometry("mirror-updown-24", false,
             [] { return obrniImage(work.info, work.bits, 0, NoBegin, NoStep, NoEnd); });
    geometry("mirror-leftright-24", false,
             [] { return obrniImage(work.info, work.bits, 1, NoBegin, NoStep, NoEnd); });
    geometry("quarter-turn-24", false,
             [] { return obrniImage(work.info, work.bits, 2, NoBegin, NoStep, NoEnd); });
    geometry("quarter-turn-8", true,
             [] { return obrniImage(work.info, work.bits, 2, NoBegin, NoStep, NoEnd); });
    geometry("resize-half-24", false,
             [] { return ResizeBM(2000, 1500, work.info, work.bits, NoBegin, NoStep, NoEnd); });
    geometry("resize-1.5x-24", false,
             [] { return ResizeBM(6000, 4500, work.info, work.bits, NoBegin, NoStep, NoEnd); });
    geometry("reduce-8-to-4", true, [] {
        DeleteObject(changeBPP84(work.info, work.bits, 5, 50, NoBegin, NoStep, NoEnd));
        return work.bits;
    });
    geometry("reduce-8-to-1", true, [] {
        DeleteObject(changeBPP81(work.info, work.bits, 50, NoBegin, NoStep, NoEnd));
        return work.bits;
    });
    geometry("expand-8-to-24", true, [] {
        BYTE* wide = changeBPP824(work.info, work.bits, NoBegin, NoStep, NoEnd);
        if (wide) VirtualFree(work.bits, 0, MEM_RELEASE);
        return wide;
    });
    // 24 to 8 bits with the most frequent colours: the palette from the
    // colour histogram, then every pixel mapped to its nearest entry.
    geometry("reduce-24-to-8", false, [] { return MapWorkToPalette(0); });
    // 24 to 8 bits with the fixed 3-3-2 palette (the colour map's Spectrum).
    geometry("remap-24-to-332", false, [] { return MapWorkToPalette(100); });
    // The same mapping into a kept 8-bit buffer: the row above without the
    // first writes to a new buffer and the freeing of the 24-bit one.
    rows.push_back(
        {"remap-24-to-332-kept",
         [] { Keep(orv::RowBytes64(photo24.info.h.biWidth, 8) * photo24.info.h.biHeight); },
         [] {
             orv::PalEntry pal[256];
             for (int i = 0; i < 256; ++i)
                 pal[i] = {uint8_t((i % 8) * 32), uint8_t(((i / 8) % 8) * 32),
                           uint8_t((i / 64) * 64), 0};
             made = photo24.info;
             made.h.biBitCount = 8;
             made.h.biSizeImage = uint32_t(kept.size());
             for (int i = 0; i < 256; ++i)
                 made.colors[i] = {pal[i].blue, pal[i].green, pal[i].red, 0};
             return orvlib::MapToPalette(photo24.bits.data(), kept.data(), made.h.biWidth,
                                         made.h.biHeight, pal, 256, orvlib::Progress{});
         },
         [] { return bench::PixelChecksum(made, kept.data()); }, [] {}});
    // Load Palette with a 256-colour file: an 8-bit image's indices go
    // through one table; a 24-bit image only takes the colours as its table.
    const std::string map332 = InputPath("map332.kpb");
    WriteFixedPaletteFile(map332);
    geometry("load-palette-8", true, [map332] {
        return LoadPalette(map332.c_str(), work.info, work.bits, 1, 8, NoBegin, NoStep, NoEnd) == 8
                   ? work.bits
                   : nullptr;
    });
    geometry("load-palette-24", false, [map332] {
        return LoadPalette(map332.c_str(), work.info, work.bits, 1, 24, NoBegin, NoStep, NoEnd) ==
                       24
                   ? work.bits
                   : nullptr;
    });

    // A plain copy of the 24-bit picture's 36 MB between kept buffers: the
    // floor that Attach Size and Paste are held against.
    rows.push_back({"copy-pixels-24", [] { Keep(photo24.bits.size()); },
                    [] {
                        std::memcpy(kept.data(), photo24.bits.data(), kept.size());
                        return true;
                    },
                    [] { return bench::PixelChecksum(photo24.info, kept.data()); }, [] {}});
    // Attach Size: into a kept canvas, and into a new one as the command
    // allocates it (the first writes to fresh memory dominate that one).
    rows.push_back({"attach-size-24", [] { Keep(CanvasInfo().h.biSizeImage); },
                    [] { return AttachInto(kept.data()); },
                    [] { return bench::PixelChecksum(made, kept.data()); }, [] {}});
    rows.push_back({"attach-size-24-fresh", [] {},
                    [] {
                        freshBytes = CanvasInfo().h.biSizeImage;
                        fresh = orv::PixAllocFilled(freshBytes);
                        return fresh && AttachInto(fresh);
                    },
                    [] { return bench::PixelChecksum(made, fresh); }, FreeFresh});
    // Paste of a full-size picture: the CF_DIB block decoded into a kept
    // buffer, and into a new one as Paste does.
    rows.push_back({"paste-dib-24",
                    [] {
                        MakePacked();
                        Keep(photo24.bits.size());
                    },
                    [] {
                        scan::BmpDecoded out;
                        return scan::DecodePackedDibInto(packed.data(), packed.size(),
                                                         scan::kBmpWorking, &made, kept.data(),
                                                         kept.size(), &out) == scan::kBmpOk;
                    },
                    [] { return bench::PixelChecksum(made, kept.data()); }, [] {}});
    rows.push_back({"paste-dib-24-fresh", MakePacked,
                    [] {
                        scan::BmpDecoded out;
                        if (scan::DecodePackedDib(packed.data(), packed.size(), scan::kBmpWorking,
                                                  &made, &out) != scan::kBmpOk)
                            return false;
                        fresh = out.pixels;
                        freshBytes = made.h.biSizeImage;
                        return true;
                    },
                    [] { return bench::PixelChecksum(made, fresh); }, FreeFresh});

    // Filters as the editor runs them: the pass reads a copy of the pixels
    // as they are now (a recycled buffer, as the editor keeps one) and
    // writes the image. Noise is the densest shipped kernel with a divisor
    // (45 taps), Bluer the 3x3 box (9 taps).
    auto filter = [&](const char* name, const char* kernel, int threads) {
        rows.push_back({name,
                        [with24] {
                            with24();
                            if (source.size() != photo24.bits.size())
                                source.assign(photo24.bits.size(), 0);
                        },
                        [kernel, threads] {
                            scan::FilterMatrix m{};
                            for (const ShippedFilter& f : kShippedFilters)
                                if (!std::strcmp(f.name, kernel))
                                    m = scan::MatrixFromParts(f.weights, f.divisor, f.bias);
                            const orv::DibHeader& h = photo24.info.h;
                            std::memcpy(source.data(), work.bits, source.size());
                            return scan::Convolve24(m, source.data(), work.bits, h.biWidth,
                                                    h.biHeight, h.biSizeImage / h.biHeight,
                                                    threads);
                        },
                        WorkChecksum, release});
    };
    filter("conv-dense-1t", "Noise", 1);
    filter("conv-dense-2t", "Noise", 2);
    filter("conv-sparse-1t", "Bluer", 1);
    // The colour commands' pixel passes over the 24-bit picture: Negative
    // in place, grey and colour adjustment from the dialog's opening copy.
    auto colours = [&](const char* name, std::function<void(const scan::Rows&)> op) {
        rows.push_back({name,
                        [with24] {
                            with24();
                            source = photo24.bits;
                        },
                        [op] {
                            const orv::DibHeader& h = photo24.info.h;
                            op(scan::Rows{work.bits, h.biWidth, h.biHeight,
                                          size_t(h.biSizeImage / h.biHeight)});
                            return true;
                        },
                        WorkChecksum, release});
    };
    colours("negative-24", [](const scan::Rows& r) { scan::NegatePixels(r); });
    colours("grey-24", [](const scan::Rows& r) { scan::GreyPixels(source.data(), r, 8); });
    colours("adjust-24", [](const scan::Rows& r) {
        scan::AdjustPixels(source.data(), r, scan::AdjustOffsets{{20, 50, -30, 10}});
    });
    // Image Information's count of the colours the picture uses, row by row
    // as the dialog counts (its table kept between runs, as the dialog keeps
    // none: the clearing is timed).
    static scan::TrueColourCounter counter;
    rows.push_back({"colour-count-24", [] {},
                    [] {
                        if (!scan::StartCounting(&counter)) return false;
                        const orv::DibHeader& h = photo24.info.h;
                        const size_t row = size_t(h.biSizeImage / h.biHeight);
                        for (int y = 0; y < h.biHeight; ++y)
                            scan::CountRow(&counter, photo24.bits.data() + y * row, h.biWidth);
                        return true;
                    },
                    [] { return uint64_t(counter.count) * 0x9E3779B97F4A7C15ull; }, [] {}});
    // Flood fill from (1, 1), 4-connected: the fill colour is found in
    // neither picture, so every run paints the whole region.
    auto flood = [&](const char* name, const bench::Picture* picture) {
        rows.push_back(
            {name, [picture] { work = Load(*picture); },
             [] { return FillCurImage(work.info, work.bits, 1, 1, 0, RGB(16, 32, 48), 0) == 1; },
             WorkChecksum, release});
    };
    flood("flood-fill-flat", &floodFlat);
    flood("flood-fill-maze", &maze);

    // Codecs: decoding reads a file made once from the picture; encoding
    // writes a file whose bytes are checked.
    auto decode = [&](const char* name, const char* file, BYTE* (*load)(const char*, HGLOBAL)) {
        std::string path = InputPath(file);
        rows.push_back({name, [] { work.info = GlobalAlloc(GHND, sizeof(orv::InfoBlock)); },
                        [path, load] {
                            work.bits = load(path.c_str(), work.info);
                            return work.bits != nullptr;
                        },
                        WorkChecksum, release});
    };
    // The same decodes into the spare buffer, as the editor reads photo
    // after photo of one camera: the first writes to fresh memory, which
    // cost about as much as the decoding, are gone.
    using IntoFn = uint8_t* (*)(const char*, orv::InfoBlock*, const orv::PixReuse*);
    auto recycled = [&](const char* name, const char* file, IntoFn load) {
        std::string path = InputPath(file);
        rows.push_back({name, KeepSpare,
                        [path, load] {
                            made = orv::InfoBlock{};
                            decoded = load(path.c_str(), &made, &spare);
                            return decoded != nullptr;
                        },
                        [] { return bench::PixelChecksum(made, decoded); }, FreeDecoded});
    };
    auto encode = [&](const char* name, const char* file, bool eight,
                      int (*save)(const char*, HGLOBAL, BYTE*)) {
        std::string path = InputPath(file);
        rows.push_back({name, eight ? std::function<void()>(with8) : std::function<void()>(with24),
                        [path, save] { return save(path.c_str(), work.info, work.bits) != 0; },
                        [path] { return FileChecksum(path); }, release});
    };
    encode("gif-encode", "ours8.gif", true, [](const char* f, HGLOBAL i, BYTE* b) {
        return gifout(f, i, b, 0, 1, NoBegin, NoStep, NoEnd) == 1 ? 1 : 0;
    });
    decode("gif-decode", "photo8.gif",
           [](const char* f, HGLOBAL i) { return gifinfo(f, i, 0, NoBegin, NoStep, NoEnd); });
    encode("tga-rle-encode", "ours24.tga", false, TGASave);
    decode("tga-rle-decode", "photo24.tga",
           [](const char* f, HGLOBAL i) { return TGALoad(f, i, 0); });
    encode("pcx-24-encode", "ours24.pcx", false, PCXSave);
    decode("pcx-24-decode", "photo24.pcx",
           [](const char* f, HGLOBAL i) { return PCXLoad(f, i, 0); });
    encode("ppm-p3-encode", "ours24.p3.ppm", false,
           [](const char* f, HGLOBAL i, BYTE* b) { return PPMSave(f, i, b, 0); });
    encode("ppm-p6-encode", "ours24.p6.ppm", false,
           [](const char* f, HGLOBAL i, BYTE* b) { return PPMSave(f, i, b, 1); });
    recycled("ppm-p6-decode", "photo24.ppm",
             [](const char* f, orv::InfoBlock* i, const orv::PixReuse* r) {
                 return ThroughExport(PPMLoadInto, f, i, r);
             });
    decode("ppm-p6-decode-fresh", "photo24.ppm",
           [](const char* f, HGLOBAL i) { return PPMLoad(f, i, 0); });
    decode("ppm-p3-decode", "photo24.p3.ppm",
           [](const char* f, HGLOBAL i) { return PPMLoad(f, i, 0); });
    // The editor's BMP reader as File > Open runs it: the whole file mapped,
    // then decoded into a new pixel buffer.
    decode("bmp-24-decode", "photo24.bmp", [](const char* f, HGLOBAL i) -> BYTE* {
        orv::FileView file;
        if (!file.open(f)) return nullptr;
        orv::InfoBlock block;
        scan::BmpDecoded out;
        if (scan::DecodeBmp(file.data(), file.size(), scan::kBmpWorking, &block, &out) !=
            scan::kBmpOk)
            return nullptr;
        std::memcpy(GlobalLock(i), &block, sizeof block);
        GlobalUnlock(i);
        return out.pixels;
    });
    encode("bmp-24-encode", "ours24.bmp", false, [](const char* f, HGLOBAL i, BYTE* b) {
        return SaveDIB(f, i, b, NoBegin, NoStep, NoEnd);
    });
    // PNG files are checked by the picture they hold (read back by the png
    // module), since any of many valid streams may hold it; their sizes are
    // compared with the peers' by peers.py.
    auto encodePng = [&](const char* name, const char* file, int level) {
        std::string path = InputPath(file);
        rows.push_back(
            {name, with24,
             [path, level] { return PNGSave(path.c_str(), work.info, work.bits, level, 0) != 0; },
             [path] {
                 Image back;
                 back.info = GlobalAlloc(GHND, sizeof(orv::InfoBlock));
                 back.bits = PNGLoad(path.c_str(), back.info, 0);
                 uint64_t sum = Checksum(back);
                 Free(back);
                 return sum;
             },
             release});
    };
    // The codec modules: the editor's default settings (PNG best compression,
    // JPEG quality 100 with smoothing 1, TIFF LZW) and the common ones.
    recycled("png-decode", "photo24.png",
             [](const char* f, orv::InfoBlock* i, const orv::PixReuse* r) {
                 return ThroughExport(PNGLoadInto, f, i, r);
             });
    decode("png-decode-fresh", "photo24.png",
           [](const char* f, HGLOBAL i) { return PNGLoad(f, i, 0); });
    encodePng("png-encode-best", "ours24.best.png", 9);
    encodePng("png-encode-default", "ours24.png", -1);
    encodePng("png-encode-fast", "ours24.fast.png", 1);
    recycled("jpeg-decode", "photo24.jpg",
             [](const char* f, orv::InfoBlock* i, const orv::PixReuse* r) {
                 return ThroughExport(JPEGLoadInto, f, i, r);
             });
    decode("jpeg-decode-fresh", "photo24.jpg",
           [](const char* f, HGLOBAL i) { return JPEGLoad(f, i, 0); });
    decode("jpeg-progressive-decode", "photo24.prog.jpg",
           [](const char* f, HGLOBAL i) { return JPEGLoad(f, i, 0); });
    encode("jpeg-encode-q100-smooth1", "ours24.q100.jpg", false,
           [](const char* f, HGLOBAL i, BYTE* b) { return JPEGSave(f, i, b, 100, 1); });
    encode("jpeg-encode-q85", "ours24.jpg", false,
           [](const char* f, HGLOBAL i, BYTE* b) { return JPEGSave(f, i, b, 85, 0); });
    decode("tiff-lzw-decode", "photo24.tif",
           [](const char* f, HGLOBAL i) { return _TIFFLoad(f, i, 0); });
    decode("tiff-none-decode", "photo24.none.tif",
           [](const char* f, HGLOBAL i) { return _TIFFLoad(f, i, 0); });
    encode("tiff-lzw-encode", "ours24.tif", false,
           [](const char* f, HGLOBAL i, BYTE* b) { return _TIFFSave(f, i, b, 5); });
    encode("tiff-none-encode", "ours24.none.tif", false,
           [](const char* f, HGLOBAL i, BYTE* b) { return _TIFFSave(f, i, b, 1); });
    // Thumbnails of a folder as the viewer makes them: the listing, every
    // file read and tiled, the image list and the list view filled; with
    // one loader and with one per core (two here).
    auto thumbnails = [&](const char* name, const char* folder, int loaders) {
        std::string path = InputPath(folder);
        for (char& c : path)
            if (c == '/') c = '\\';
        path += "\\";
        rows.push_back({name,
                        [loaders] {
                            if (MakeViewer()) gViewer->loaders = loaders;
                        },
                        [path] {
                            if (!gViewer || !LoadThumbnails(gViewer, path)) return false;
                            WaitForThumbnails();
                            return true;
                        },
                        ThumbnailChecksum, [] {}});
    };
    thumbnails("thumbs-200-1t", "thumbs200", 1);
    thumbnails("thumbs-200-2t", "thumbs200", 2);
    thumbnails("thumbs-2000-1t", "thumbs2000", 1);
    thumbnails("thumbs-2000-2t", "thumbs2000", 2);
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: orvbench <dir> [--inputs] [--runs N] [--only NAME] [--golden "
                             "FILE] [--record] [--path plain|sse2|ssse3|avx2]\n");
        return 2;
    }
    dir = argv[1];
    int runs = 5;
    bool inputs = false, record = false;
    std::string only, golden;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--inputs"))
            inputs = true;
        else if (!std::strcmp(argv[i], "--record"))
            record = true;
        else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
            only = argv[++i];
        else if (!std::strcmp(argv[i], "--golden") && i + 1 < argc)
            golden = argv[++i];
        else if (!std::strcmp(argv[i], "--path") && i + 1 < argc) {
            static const char* const kPaths[] = {"plain", "sse2", "ssse3", "avx2"};
            const char* path = argv[++i];
            for (int p = 0; p < 4; ++p)
                if (!std::strcmp(path, kPaths[p])) scan::CapPixelPath(scan::PixelPath(p));
        }
    }
    photo24 = bench::MakePhoto24(4000, 3000);
    photo8 = bench::MakePhoto8(photo24);
    floodFlat = bench::MakeFloodFlat(4000, 3000);
    maze = bench::MakeMaze(4000, 3000);
    if (inputs) {
        bool ok = WritePpm(InputPath("photo24.ppm"), photo24) &&
                  WritePpm(InputPath("photo8.ppm"), photo8) &&
                  WritePpm(InputPath("flat24.ppm"), floodFlat) &&
                  WritePpm(InputPath("maze24.ppm"), maze);
        std::printf("inputs %s\n", ok ? "written" : "FAILED");
        return ok ? 0 : 1;
    }

    std::map<std::string, std::string> expected;
    if (!golden.empty()) {
        if (FILE* f = std::fopen(golden.c_str(), "r")) {
            char name[128], sum[64];
            while (std::fscanf(f, "%127s %63s", name, sum) == 2)
                expected[name] = sum;
            std::fclose(f);
        }
    }
    int mismatches = 0;
    for (Row& row : MakeRows()) {
        if (!only.empty() && only != row.name) continue;
        std::vector<double> times;
        uint64_t sum = 0;
        for (int r = 0; r < runs; ++r) {
            row.prepare();
            double t0 = NowMs();
            bool ok = row.run();
            times.push_back(NowMs() - t0);
            uint64_t s = ok ? row.result() : 0;
            row.done();
            if (r == 0)
                sum = s;
            else if (s != sum)
                sum = 0; // not repeatable: reported as a mismatch
        }
        double first = times[0];
        std::sort(times.begin(), times.end());
        char hex[32];
        std::snprintf(hex, sizeof hex, "%016llx", (unsigned long long)sum);
        bool bad = sum == 0 || (!record && !expected.empty() && expected.count(row.name) &&
                                expected[row.name] != hex);
        if (bad) ++mismatches;
        std::printf("row %-24s %9.1f %9.1f %s%s\n", row.name, times[times.size() / 2], first, hex,
                    bad ? "  CHECKSUM MISMATCH" : "");
        std::fflush(stdout);
    }
    return mismatches ? 1 : 0;
}
