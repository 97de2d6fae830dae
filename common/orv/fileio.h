// File access for the codecs: whole-file reads for the parsers, and a
// buffered writer that builds the new file beside the target and only
// replaces the target when everything was written and closed cleanly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

// A read-only view of a whole file (memory mapped where the platform allows).
class FileView {
  public:
    FileView() = default;
    ~FileView();
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;

    // Opens and maps the file; false when it cannot be opened or is larger
    // than maxBytes.
    bool open(const char* path, uint64_t maxBytes = uint64_t(1) << 31);
    void close();
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

  private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
#ifdef _WIN32
    void* handle_ = nullptr; // file and mapping handles
    void* mapping_ = nullptr;
    bool owned_ = false; // data_ is a private copy, not a view
#endif
};

// Writes a new file under a short unique name ("~<hex digits>.tmp", never
// longer than the target's own name) in the target's folder and moves it
// over the target in commit(). If anything fails, or the writer is
// destroyed without commit(), the temporary file is removed and the target
// is left as it was. A target marked read-only is not replaced (as the
// system itself refuses it). A failed open() or commit() leaves the
// system's code of the first failure as the thread's last error (errno
// elsewhere), and error() keeps it.
class SafeWriter {
  public:
    SafeWriter() = default;
    ~SafeWriter();
    SafeWriter(const SafeWriter&) = delete;
    SafeWriter& operator=(const SafeWriter&) = delete;

    bool open(const char* target);
    // Appends bytes; failures are sticky and reported by commit().
    void write(const void* data, size_t n);
    void put(uint8_t b) {
        if (fill_ == sizeof(buf_)) flush();
        buf_[fill_++] = b;
    }
    bool ok() const { return ok_; }
    // Moves to a byte of the new file (written bytes are flushed first), for
    // formats whose writers fill in a header after the data; false, and the
    // writer failed, when the move is refused.
    bool seek(uint64_t pos);
    // Finishes the file and replaces the target; true only if every write,
    // the close and the replace succeeded.
    bool commit();
    void abort();
    // The system's code of the first failure, 0 while there was none. A
    // target another program holds open gives the sharing violation's code.
    unsigned long error() const { return error_; }

  private:
    void flush();
    void fail(); // records the system's last error once and stops writing
    bool replaceTarget();
    std::string target_;
    std::string temp_;
    void* file_ = nullptr;
    bool ok_ = false;
    unsigned long error_ = 0;
    size_t fill_ = 0;
    uint8_t buf_[1 << 16];
};

} // namespace orv
