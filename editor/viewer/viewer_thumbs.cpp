// Loading a folder's thumbnails. Loader threads (one per core) take the
// files in turn, read each with the viewer's silent loader and draw its
// tile; the window takes the tiles in file order, so the image list comes
// out the same whatever the number of loaders, and stays free to answer
// the user meanwhile. Stop lets each loader finish the file it holds.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "document/settings.h"
#include "imageio/file_dialog.h"
#include "imageio/read.h"
#include "orv/dibtypes.h"
#include "orv/imagesize.h"
#include "orv/lockedblock.h"
#include "orv/pixbuf.h"
#include "ui/busy.h"
#include "ui/ids.h"
#include "ui/ui.h"
#include "viewer/thumbnail_core.h"
#include "viewer/viewer_core.h"
#include "viewer/viewer_state.h"

namespace {

constexpr char kNoImageListText[] = "Can't create image list";
constexpr char kNoMemoryText[] = "Not enough memory";
constexpr int kMaxLoaders = 16;

struct Tile {
    std::vector<uint8_t> pixels; // empty: the file could not be read
    int factor = 1;
    bool done = false;
};

struct MadeThumbnail {
    int file; // index into the run's names
    int imagePosition;
};

} // namespace

struct ThumbnailRun {
    HWND notify = nullptr;
    std::string folder;
    std::vector<std::string> names;
    std::vector<int> codes;
    int tileWidth = 100, tileHeight = 100;
    std::vector<Tile> tiles;
    std::mutex lock; // guards tiles[i] between its loader and the window
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> posted{false};
    std::atomic<int> running{0}; // loaders that have not ended yet
    std::vector<HANDLE> loaders;
    // The window's side.
    int taken = 0;
    HIMAGELIST images = nullptr;
    HDC listDc = nullptr;
    std::vector<uint8_t> stopTile;
    int stopFactor = 1;
    std::vector<MadeThumbnail> made;
    bool keepOrigin = false;
    POINT origin{};
    DWORD lastTake = 0; // tick count when tiles were last taken
};

namespace {

void Notify(ThumbnailRun* run) {
    if (!run->posted.exchange(true)) PostMessageA(run->notify, kMsgThumbnailsReady, 0, 0);
}

// The tile of one file: false when it cannot be read (or holds no usable
// 24-bit picture). info is the loader's own block, zeroed for every file.
bool MakeTile(const ThumbnailRun& run, const std::string& path, int code, HGLOBAL info, Tile* out) {
    {
        orv::LockedInfo lock(info);
        if (!lock.data) return false;
        std::memset(lock.data, 0, sizeof *lock.data);
    }
    BYTE* pixels = LoadThumbnailImage(path.c_str(), info, code);
    if (!pixels) return false;
    bool made = false;
    {
        orv::LockedInfo lock(info);
        const orv::DibHeader* h = lock.data ? &lock.data->h : nullptr;
        if (h && h->biBitCount == 24 && h->biWidth > 0 && h->biHeight > 0) {
            const uint64_t rowBytes = orv::RowBytes64(h->biWidth, 24);
            if (rowBytes * uint64_t(h->biHeight) <= h->biSizeImage) {
                const scan::ThumbnailFit fit =
                    scan::FitThumbnail(h->biWidth, h->biHeight, run.tileWidth, run.tileHeight);
                out->pixels.resize(scan::TileBytes(run.tileWidth, run.tileHeight));
                scan::DrawThumbnail(pixels, h->biWidth, h->biHeight, size_t(rowBytes), fit,
                                    run.tileWidth, run.tileHeight, out->pixels.data());
                out->factor = fit.factor;
                made = true;
            }
        }
    }
    orv::PixFree(pixels, 0);
    return made;
}

DWORD WINAPI LoaderMain(void* parameter) {
    auto* run = static_cast<ThumbnailRun*>(parameter);
    HGLOBAL info = GlobalAlloc(GHND, sizeof(orv::InfoBlock));
    const int count = int(run->names.size());
    while (info && !run->stop) {
        const int i = run->next.fetch_add(1);
        if (i >= count) break;
        Tile tile;
        if (!MakeTile(*run, run->folder + run->names[i], run->codes[i], info, &tile))
            tile.pixels.clear();
        {
            std::lock_guard<std::mutex> g(run->lock);
            run->tiles[i].pixels.swap(tile.pixels);
            run->tiles[i].factor = tile.factor;
            run->tiles[i].done = true;
        }
        Notify(run);
    }
    if (info) GlobalFree(info);
    // Told after the count drops, so the window sees the last one end.
    --run->running;
    run->posted = false;
    Notify(run);
    return 0;
}

// The picture shown for a file that cannot be read: stop.kbm of the program
// folder, or a drawn cross when even that is missing.
void PrepareStopTile(ThumbnailRun* run) {
    HGLOBAL info = GlobalAlloc(GHND, sizeof(orv::InfoBlock));
    Tile tile;
    const std::string path = std::string(gUi.programDirectory) + "\\stop.kbm";
    if (info && MakeTile(*run, path, 1, info, &tile)) {
        run->stopTile.swap(tile.pixels);
        run->stopFactor = tile.factor;
    } else {
        run->stopTile.resize(scan::TileBytes(run->tileWidth, run->tileHeight));
        scan::DrawPlaceholderTile(run->tileWidth, run->tileHeight, run->stopTile.data());
        run->stopFactor = 1;
    }
    if (info) GlobalFree(info);
}

// The image files of folder (ending in "\"): not folders, not names that
// begin with ".", and of a known format; at most kMaxThumbnails.
void ListImageFiles(const std::string& folder, std::vector<std::string>* names,
                    std::vector<int>* codes) {
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((folder + "*.*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || fd.cFileName[0] == '.') continue;
        char lower[MAX_PATH];
        lstrcpynA(lower, fd.cFileName, sizeof lower);
        const int code = FormatFromName(lower);
        if (!code) continue;
        names->push_back(fd.cFileName);
        codes->push_back(code);
    } while (names->size() < size_t(kMaxThumbnails) && FindNextFileA(find, &fd));
    FindClose(find);
}

void BeginMeter(ViewerState* v, int steps) {
    RECT r;
    GetClientRect(v->meter, &r);
    InvalidateRect(v->meter, nullptr, TRUE);
    UpdateWindow(v->meter);
    scan::BeginMeterOfWidth(&v->meterState, r.right, steps);
    if (!v->meterState.active) return;
    v->meterDc = GetDC(v->meter);
    v->meterBrush = CreateSolidBrush(RGB(0, 255, 128));
    v->meterOldBrush = static_cast<HBRUSH>(SelectObject(v->meterDc, v->meterBrush));
}

void StepMeter(ViewerState* v) {
    if (!v->meterState.active || !v->meterDc) return;
    RECT client;
    GetClientRect(v->meter, &client);
    for (int n = scan::StepMeterColumns(&v->meterState); n > 0; --n) {
        const RECT column = {v->meterState.left, 2, v->meterState.left + 1, client.bottom - 2};
        FillRect(v->meterDc, &column, v->meterBrush);
        if (scan::AdvanceMeterColumn(&v->meterState)) {
            InvalidateRect(v->meter, nullptr, TRUE);
            UpdateWindow(v->meter);
        }
    }
}

void EndMeter(ViewerState* v) {
    if (v->meterDc) {
        SelectObject(v->meterDc, v->meterOldBrush);
        ReleaseDC(v->meter, v->meterDc);
    }
    if (v->meterBrush) DeleteObject(v->meterBrush);
    v->meterDc = nullptr;
    v->meterBrush = v->meterOldBrush = nullptr;
    v->meterState = scan::ProgressMeter{};
    InvalidateRect(v->meter, nullptr, TRUE);
    UpdateWindow(v->meter);
}

// Tiles put into the image list in one call at most, and the longest wait
// for a strip to fill while loading.
constexpr size_t kTilesPerStrip = 64;
constexpr DWORD kStripWaitMs = 100;

// Puts the tiles of files from, from + 1, ... into the image list in one
// call: a strip of them side by side, which the list cuts into images. A
// bitmap and a list call per tile cost more than reading the file under
// Wine. A tile without pixels (the file could not be read) shows the stop
// picture. False when the list is full or refuses them, which ends the load.
bool AddTiles(ThumbnailRun* run, int from, const std::vector<Tile>& tiles) {
    const size_t n = tiles.size();
    if (n == 0) return true;
    if (run->made.size() + n > size_t(kMaxThumbnails)) return false;
    const int tileWidth = scan::ClampTileSide(run->tileWidth);
    const int tileHeight = scan::ClampTileSide(run->tileHeight);
    const size_t tileRow = size_t(orv::RowBytes64(tileWidth, 24));
    const size_t stripRow = size_t(orv::RowBytes64(int64_t(tileWidth) * int64_t(n), 24));
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = LONG(tileWidth * int(n));
    bi.bmiHeader.biHeight = tileHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    // A section, not a device bitmap: the list's own images are 24-bit
    // sections, so the copy into them is a plain one, where a device bitmap
    // costs a conversion in and another out.
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(run->listDc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
        return false;
    }
    uint8_t* strip = static_cast<uint8_t*>(bits);
    for (size_t k = 0; k < n; ++k) {
        const uint8_t* pixels =
            tiles[k].pixels.empty() ? run->stopTile.data() : tiles[k].pixels.data();
        for (int y = 0; y < tileHeight; ++y)
            std::memcpy(strip + stripRow * size_t(y) + k * size_t(tileWidth) * 3,
                        pixels + tileRow * size_t(y), size_t(tileWidth) * 3);
    }
    GdiFlush();
    const int first = bitmap ? ImageList_Add(run->images, bitmap, nullptr) : -1;
    if (bitmap) DeleteObject(bitmap);
    if (first < 0) return false;
    for (size_t k = 0; k < n; ++k)
        run->made.push_back({from + int(k), first + int(k)});
    return true;
}

// While loading, tiles are taken a strip at a time, or at least every tenth
// of a second so the meter keeps moving: each strip is a bitmap and a list
// call, which cost more than the tile when taken one by one.
bool StripReady(ThumbnailRun* run) {
    if (GetTickCount() - run->lastTake >= kStripWaitMs) return true;
    std::lock_guard<std::mutex> g(run->lock);
    size_t ready = 0;
    for (size_t i = size_t(run->taken); i < run->tiles.size() && run->tiles[i].done; ++i)
        if (++ready >= kTilesPerStrip) return true;
    return false;
}

// Takes the tiles that are in, in file order; with finished set, every tile
// that was made (a stopped load leaves gaps).
void TakeTiles(ViewerState* v, ThumbnailRun* run, bool finished) {
    const int count = int(run->names.size());
    if (!finished && !StripReady(run)) return;
    run->lastTake = GetTickCount();
    std::vector<Tile> strip;
    while (run->taken < count) {
        // The run of tiles that are done, in order, up to a strip's worth.
        strip.clear();
        const int from = run->taken;
        {
            std::lock_guard<std::mutex> g(run->lock);
            while (run->taken < count && strip.size() < kTilesPerStrip) {
                Tile& t = run->tiles[run->taken];
                if (!t.done) break;
                strip.emplace_back();
                strip.back().pixels.swap(t.pixels);
                strip.back().factor = t.factor;
                strip.back().done = true;
                ++run->taken;
            }
        }
        if (!strip.empty()) {
            if (!AddTiles(run, from, strip)) {
                run->stop = true;
                break;
            }
            for (size_t k = 0; k < strip.size(); ++k) {
                run->tiles[size_t(from) + k].factor =
                    strip[k].pixels.empty() ? run->stopFactor : strip[k].factor;
                StepMeter(v);
            }
            continue;
        }
        // The next tile is not done: wait for it, or pass it by when the
        // loaders have finished (a stopped load).
        if (!finished) break;
        ++run->taken;
    }
}

void JoinLoaders(ThumbnailRun* run) {
    if (!run->loaders.empty())
        WaitForMultipleObjects(DWORD(run->loaders.size()), run->loaders.data(), TRUE, INFINITE);
    for (HANDLE h : run->loaders)
        CloseHandle(h);
    run->loaders.clear();
}

struct Label {
    std::string text;
    std::wstring wide; // as the list holds it
    size_t made;       // index into the run's made thumbnails
};

// The labels of the made thumbnails in the order the list shows them: by
// the list's own comparison of the text, and where two compare equal the
// later one first, as the list places a new item before an equal one.
std::vector<Label> SortedLabels(const ThumbnailRun& run) {
    std::vector<Label> labels(run.made.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        const MadeThumbnail& m = run.made[i];
        Label& l = labels[i];
        l.text = scan::ThumbnailLabel(run.names[m.file].c_str(), run.tiles[m.file].factor);
        const int n = MultiByteToWideChar(CP_ACP, 0, l.text.c_str(), -1, nullptr, 0);
        l.wide.assign(size_t(n > 0 ? n : 1), L'\0');
        if (n > 0) MultiByteToWideChar(CP_ACP, 0, l.text.c_str(), -1, &l.wide[0], n);
        l.made = i;
    }
    std::stable_sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) {
        const int order = lstrcmpW(a.wide.c_str(), b.wide.c_str());
        return order < 0 || (order == 0 && a.made > b.made);
    });
    return labels;
}

// The run is over: the list shows what was made, sorted by label.
void FinishRun(ViewerState* v) {
    ThumbnailRun* run = v->run;
    JoinLoaders(run);
    TakeTiles(v, run, true);
    EndMeter(v);
    SendMessageA(v->list, WM_SETREDRAW, FALSE, 0);
    v->shown.clear();
    v->shown.reserve(run->made.size());
    std::vector<Label> labels = SortedLabels(*run);
    // The list sorts by label itself, looking for an item's place from the
    // top: given the labels from the last, each finds its place at once,
    // where in file order a folder of n files cost n * n / 2 comparisons.
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) {
        const MadeThumbnail& m = run->made[it->made];
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = 0;
        item.pszText = const_cast<char*>(it->text.c_str());
        item.iImage = m.imagePosition;
        item.lParam = LPARAM(v->shown.size());
        v->shown.push_back(run->names[m.file]);
        SendMessageA(v->list, LVM_INSERTITEMA, 0, LPARAM(&item));
    }
    SendMessageA(v->list, WM_SETREDRAW, TRUE, 0);
    if (run->keepOrigin) SendMessageA(v->list, LVM_SCROLL, run->origin.x, run->origin.y);
    InvalidateRect(v->list, nullptr, TRUE);
    ReleaseDC(v->list, run->listDc);
    delete run;
    v->run = nullptr;
    v->loading = false;
    EnableWindow(v->tree, TRUE);
}

int LoaderCount(const ViewerState* v, size_t files) {
    int n = v->loaders;
    if (n <= 0) {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        n = int(si.dwNumberOfProcessors);
    }
    if (n < 1) n = 1;
    if (n > kMaxLoaders) n = kMaxLoaders;
    if (size_t(n) > files) n = int(files);
    return n;
}

} // namespace

bool LoadThumbnails(ViewerState* v, const std::string& folder) {
    if (v->run) return false;
    auto* run = new ThumbnailRun;
    run->notify = v->window;
    run->folder = folder;
    ListImageFiles(folder, &run->names, &run->codes);
    if (run->names.empty()) {
        delete run;
        return false;
    }
    run->tileWidth = scan::ClampTileSide(gSettings.thumbWidth);
    run->tileHeight = scan::ClampTileSide(gSettings.thumbHeight);
    const UINT colour = gUi.screenBits > 8 ? ILC_COLOR24 : ILC_COLORDDB | ILC_PALETTE;
    run->images =
        ImageList_Create(run->tileWidth, run->tileHeight, colour, int(run->names.size()), 16);
    if (!run->images) {
        MessageBoxA(gUi.mainWindow, kNoImageListText, nullptr, MB_ICONERROR);
        delete run;
        return false;
    }
    run->tiles.resize(run->names.size());
    run->lastTake = GetTickCount();
    run->listDc = GetDC(v->list);
    PrepareStopTile(run);
    EnableWindow(v->tree, FALSE);
    HIMAGELIST old = reinterpret_cast<HIMAGELIST>(
        SendMessageA(v->list, LVM_SETIMAGELIST, LVSIL_NORMAL, LPARAM(run->images)));
    if (old && old != run->images) ImageList_Destroy(old);
    SendMessageA(v->list, LVM_DELETEALLITEMS, 0, 0);
    v->shown.clear();
    BeginMeter(v, int(run->names.size()));
    v->run = run;
    v->loading = true;
    const int loaders = LoaderCount(v, run->names.size());
    for (int i = 0; i < loaders; ++i) {
        ++run->running;
        HANDLE h = CreateThread(nullptr, 0, LoaderMain, run, 0, nullptr);
        if (h)
            run->loaders.push_back(h);
        else
            --run->running;
    }
    if (run->loaders.empty()) {
        MessageBoxA(gUi.mainWindow, kNoMemoryText, nullptr, MB_ICONERROR);
        FinishRun(v);
    }
    return true;
}

void StopThumbnails(ViewerState* v) {
    if (v->run) v->run->stop = true;
}

LRESULT OnThumbnailsReady(ViewerState* v) {
    ThumbnailRun* run = v->run;
    if (!run) return 0;
    run->posted = false;
    TakeTiles(v, run, false);
    if (run->taken >= int(run->names.size()) || run->running == 0) FinishRun(v);
    return 0;
}

void CancelThumbnails(ViewerState* v) {
    ThumbnailRun* run = v->run;
    if (!run) return;
    run->stop = true;
    JoinLoaders(run);
    EndMeter(v);
    ReleaseDC(v->list, run->listDc);
    delete run;
    v->run = nullptr;
    v->loading = false;
    EnableWindow(v->tree, TRUE);
}

void ReloadThumbnails(ViewerState* v) {
    BusyCursor busy;
    POINT origin{};
    SendMessageA(v->list, LVM_GETORIGIN, 0, LPARAM(&origin));
    if (LoadThumbnails(v, v->currentFolder)) {
        v->run->keepOrigin = true;
        v->run->origin = origin;
        return;
    }
    // The last image of the folder went: nothing of it may stay shown.
    std::vector<std::string> names;
    std::vector<int> codes;
    ListImageFiles(v->currentFolder, &names, &codes);
    if (names.empty() && !v->run) {
        SendMessageA(v->list, LVM_DELETEALLITEMS, 0, 0);
        v->shown.clear();
    }
}
