#include "orv/fileio.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orv {

FileView::~FileView() {
    close();
}

#ifdef _WIN32

bool FileView::open(const char* path, uint64_t maxBytes) {
    close();
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || uint64_t(size.QuadPart) > maxBytes) {
        CloseHandle(file);
        return false;
    }
    handle_ = file;
    size_ = size_t(size.QuadPart);
    if (size_ == 0) {
        static const uint8_t empty = 0;
        data_ = &empty;
        return true;
    }
    // A small file (most of a folder of pictures) is read in one go: a view
    // costs four more calls into the system than a read, which is what a
    // folder of small files spends its time on.
    constexpr size_t kReadWholeBytes = size_t(1) << 20;
    if (size_ > kReadWholeBytes) {
        HANDLE map = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (map) {
            mapping_ = map;
            data_ = static_cast<const uint8_t*>(MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0));
        }
    }
    if (!data_) {
        // Small, or the address space too fragmented for a view: one read.
        uint8_t* copy =
            static_cast<uint8_t*>(VirtualAlloc(nullptr, size_, MEM_COMMIT, PAGE_READWRITE));
        DWORD got = 0;
        if (!copy || !ReadFile(file, copy, DWORD(size_), &got, nullptr) || got != size_) {
            if (copy) VirtualFree(copy, 0, MEM_RELEASE);
            close();
            return false;
        }
        data_ = copy;
        owned_ = true;
    }
    return true;
}

void FileView::close() {
    if (data_ && size_) {
        if (owned_)
            VirtualFree(const_cast<uint8_t*>(data_), 0, MEM_RELEASE);
        else
            UnmapViewOfFile(data_);
    }
    if (mapping_) CloseHandle(mapping_);
    if (handle_) CloseHandle(handle_);
    data_ = nullptr;
    size_ = 0;
    mapping_ = handle_ = nullptr;
    owned_ = false;
}

#else

bool FileView::open(const char* path, uint64_t maxBytes) {
    close();
    int fd = ::open(path, O_RDONLY);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > maxBytes) {
        ::close(fd);
        return false;
    }
    size_ = size_t(st.st_size);
    if (size_ == 0) {
        static const uint8_t empty = 0;
        data_ = &empty;
        ::close(fd);
        return true;
    }
    void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) {
        size_ = 0;
        return false;
    }
    data_ = static_cast<const uint8_t*>(p);
    return true;
}

void FileView::close() {
    if (data_ && size_) munmap(const_cast<uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

#endif

SafeWriter::~SafeWriter() {
    abort();
}

namespace {

#ifdef _WIN32
const char kSeparators[] = "\\/:";
#else
const char kSeparators[] = "/";
#endif

// Names tried before open() gives up; a clash is rare even with the one hex
// digit a one-character target name leaves room for.
constexpr int kNameAttempts = 64;

unsigned NextSerial() {
    static std::atomic<unsigned> counter{0};
#ifdef _WIN32
    unsigned seed = unsigned(GetCurrentProcessId()) ^ unsigned(GetTickCount());
#else
    unsigned seed = unsigned(getpid()) ^ unsigned(std::time(nullptr));
#endif
    // Spread process, time and sequence over all eight hex digits, so that
    // the last few still differ between processes.
    unsigned v = (seed * 2654435761u) ^ (counter++ * 40503u + 0x9E3779B9u);
    v ^= v >> 15;
    return v * 2246822519u;
}

// The temporary file sits in the target's folder, so the final move stays
// on one volume, and its name is never longer than the target's own: any
// target path the system accepts leaves room for it. "~" and ".tmp" mark it
// when the target's name is long enough to hold them. Empty when the target
// names no file.
std::string TempNameFor(const std::string& target, unsigned serial) {
    size_t nameStart = target.find_last_of(kSeparators);
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    const size_t room = target.size() - nameStart;
    if (room == 0) return std::string();
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", serial);
    std::string name;
    if (room >= 6)
        name = "~" + std::string(hex + 8 - (room - 5 < 8 ? room - 5 : 8)) + ".tmp";
    else if (room >= 2)
        name = "~" + std::string(hex + 8 - (room - 1));
    else
        name = hex + 7;
    return target.substr(0, nameStart) + name;
}

} // namespace

void SafeWriter::fail() {
#ifdef _WIN32
    if (!error_) error_ = GetLastError();
#else
    if (!error_) error_ = static_cast<unsigned long>(errno);
#endif
    ok_ = false;
}

// The error of the first failure stays the thread's last error for the
// caller, whatever the clean-up did to it.
static void KeepLastError(unsigned long error) {
#ifdef _WIN32
    SetLastError(DWORD(error));
#else
    errno = int(error);
#endif
}

bool SafeWriter::open(const char* target) {
    abort();
    error_ = 0;
    if (!target || !*target) return false;
    target_ = target;
    for (int attempt = 0; attempt < kNameAttempts && !file_; ++attempt) {
        temp_ = TempNameFor(target_, NextSerial());
        if (temp_.empty()) return false;
#ifdef _WIN32
        HANDLE h = CreateFileA(temp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (h != INVALID_HANDLE_VALUE) {
            file_ = h;
        } else if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            error_ = error;
            KeepLastError(error_);
            return false;
        }
#else
        FILE* f = std::fopen(temp_.c_str(), "wbx");
        if (f) {
            file_ = f;
        } else if (errno != EEXIST) {
            error_ = static_cast<unsigned long>(errno);
            return false;
        }
#endif
    }
    if (!file_) return false;
    ok_ = true;
    fill_ = 0;
    return true;
}

void SafeWriter::flush() {
    if (fill_ == 0) return;
    if (ok_) {
#ifdef _WIN32
        DWORD done = 0;
        if (!WriteFile(static_cast<HANDLE>(file_), buf_, DWORD(fill_), &done, nullptr) ||
            done != fill_)
            fail();
#else
        if (std::fwrite(buf_, 1, fill_, static_cast<FILE*>(file_)) != fill_) fail();
#endif
    }
    fill_ = 0;
}

void SafeWriter::write(const void* data, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (n >= sizeof(buf_)) {
        flush();
        while (ok_ && n) {
            size_t chunk = n > (size_t(1) << 24) ? (size_t(1) << 24) : n;
#ifdef _WIN32
            DWORD done = 0;
            if (!WriteFile(static_cast<HANDLE>(file_), p, DWORD(chunk), &done, nullptr) ||
                done != chunk)
                fail();
#else
            if (std::fwrite(p, 1, chunk, static_cast<FILE*>(file_)) != chunk) fail();
#endif
            p += chunk;
            n -= chunk;
        }
        return;
    }
    while (n) {
        size_t room = sizeof(buf_) - fill_;
        size_t chunk = n < room ? n : room;
        std::memcpy(buf_ + fill_, p, chunk);
        fill_ += chunk;
        p += chunk;
        n -= chunk;
        if (fill_ == sizeof(buf_)) flush();
    }
}

bool SafeWriter::seek(uint64_t pos) {
    flush();
    if (!ok_) return false;
#ifdef _WIN32
    LARGE_INTEGER to;
    to.QuadPart = LONGLONG(pos);
    if (!SetFilePointerEx(static_cast<HANDLE>(file_), to, nullptr, FILE_BEGIN)) fail();
#else
    if (pos > uint64_t(INT64_MAX)) {
        errno = EFBIG;
        fail();
    } else if (fseeko(static_cast<FILE*>(file_), off_t(pos), SEEK_SET) != 0) {
        fail();
    }
#endif
    return ok_;
}

#ifdef _WIN32
bool SafeWriter::replaceTarget() {
    // The system will not replace a read-only file; neither does the
    // writer, wherever the file lies.
    const DWORD attributes = GetFileAttributesA(target_.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        error_ = ERROR_ACCESS_DENIED;
        return false;
    }
    if (MoveFileExA(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    error_ = GetLastError();
    // A file another program holds open is refused as access denied; opened
    // for writing it tells its real state.
    if (error_ == ERROR_ACCESS_DENIED) {
        HANDLE h = CreateFileA(target_.c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        else if (GetLastError() == ERROR_SHARING_VIOLATION ||
                 GetLastError() == ERROR_LOCK_VIOLATION)
            error_ = ERROR_SHARING_VIOLATION;
    }
    return false;
}
#else
bool SafeWriter::replaceTarget() {
    if (std::rename(temp_.c_str(), target_.c_str()) == 0) return true;
    error_ = static_cast<unsigned long>(errno);
    return false;
}
#endif

bool SafeWriter::commit() {
    if (!file_) return false;
    flush();
    bool good = ok_;
#ifdef _WIN32
    if (!CloseHandle(static_cast<HANDLE>(file_)) && good) {
        fail();
        good = false;
    }
    file_ = nullptr;
    if (good && !replaceTarget()) good = false;
    if (!good) DeleteFileA(temp_.c_str());
#else
    if (std::fclose(static_cast<FILE*>(file_)) != 0 && good) {
        fail();
        good = false;
    }
    file_ = nullptr;
    if (good && !replaceTarget()) good = false;
    if (!good) std::remove(temp_.c_str());
#endif
    ok_ = false;
    if (!good) KeepLastError(error_);
    return good;
}

void SafeWriter::abort() {
    if (!file_) return;
#ifdef _WIN32
    CloseHandle(static_cast<HANDLE>(file_));
    DeleteFileA(temp_.c_str());
#else
    std::fclose(static_cast<FILE*>(file_));
    std::remove(temp_.c_str());
#endif
    file_ = nullptr;
    ok_ = false;
    fill_ = 0;
}

} // namespace orv
