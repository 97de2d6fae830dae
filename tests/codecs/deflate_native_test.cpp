// The zlib stream compressed in bands: whatever the level, the split into
// pieces and threads, zlib inflates it to the data, and the final block of
// any deflate stream is found where it is.
#include <gtest/gtest.h>

#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "deflate_join.h"

namespace {

// Bytes of several kinds: runs, text-like repeats and noise, so that the
// compressor makes stored, fixed and dynamic blocks.
std::vector<uint8_t> Sample(size_t size, int kind) {
    std::vector<uint8_t> d(size);
    uint32_t s = 12345u + uint32_t(kind);
    for (size_t i = 0; i < size; ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        switch (kind) {
        case 0:
            d[i] = uint8_t(s);
            break; // noise
        case 1:
            d[i] = uint8_t(i / 5000);
            break; // long runs
        case 2:
            d[i] = uint8_t("the quick brown fox "[i % 20] ^ (s % 97 == 0));
            break;
        default:
            d[i] = uint8_t((i % 300) + (s & 3));
            break; // near repeats
        }
    }
    return d;
}

struct Collect {
    std::vector<uint8_t> bytes;
};

bool CollectSink(void* ctx, const uint8_t* data, size_t size) {
    auto* c = static_cast<Collect*>(ctx);
    c->bytes.insert(c->bytes.end(), data, data + size);
    return true;
}

struct Units {
    const std::vector<uint8_t>* data;
    size_t unitBytes;
};

void CopyUnits(void* ctx, int64_t first, int64_t count, uint8_t* out) {
    const Units& u = *static_cast<const Units*>(ctx);
    std::memcpy(out, u.data->data() + size_t(first) * u.unitBytes, size_t(count) * u.unitBytes);
}

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& stream, size_t expected, int* result) {
    std::vector<uint8_t> out(expected + 1);
    uLongf size = out.size();
    *result = uncompress(out.data(), &size, stream.data(), stream.size());
    out.resize(size);
    return out;
}

TEST(DeflateBands, EveryLevelSplitAndKindInflatesToTheData) {
    struct Case {
        size_t units, unitBytes, pieceBytes;
        int threads;
    } cases[] = {
        {1, 1, 4096, 2},     {7, 100, 4096, 2},     {500, 301, 4096, 2},     {500, 301, 4096, 1},
        {64, 9000, 4096, 2}, {1000, 130, 50000, 2}, {300, 1001, 1 << 20, 2},
    };
    for (int level : {0, 1, 6, 9, 12})
        for (int kind = 0; kind < 4; ++kind)
            for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
                const Case& c = cases[i];
                const std::vector<uint8_t> data = Sample(c.units * c.unitBytes, kind);
                Units units{&data, c.unitBytes};
                Collect out;
                orvcodec::DeflateJob job;
                job.units = int64_t(c.units);
                job.unitBytes = c.unitBytes;
                job.source = CopyUnits;
                job.sourceCtx = &units;
                job.sink = CollectSink;
                job.sinkCtx = &out;
                job.level = level;
                job.threads = c.threads;
                job.pieceBytes = c.pieceBytes;
                ASSERT_TRUE(orvcodec::DeflateInBands(job)) << level << " " << kind << " " << i;
                int result = 0;
                std::vector<uint8_t> back = Inflate(out.bytes, data.size(), &result);
                ASSERT_EQ(result, Z_OK) << level << " " << kind << " " << i;
                EXPECT_TRUE(back == data) << level << " " << kind << " " << i;
            }
}

// The final block found in zlib's own streams (several blocks of each type)
// is where a decoder stops: the stream cut there plus an empty final block
// still inflates, and a stream opened at its end takes more data after it.
TEST(DeflateBands, FinalBlockOfZlibStreamsAndOpenedEnds) {
    for (int level : {0, 1, 9})
        for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY})
            for (int kind = 0; kind < 4; ++kind) {
                const std::vector<uint8_t> a = Sample(300000, kind), b = Sample(1000, 3 - kind);
                z_stream z{};
                ASSERT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
                std::vector<uint8_t> raw(deflateBound(&z, a.size()) + 64);
                z.next_in = const_cast<uint8_t*>(a.data());
                z.avail_in = uInt(a.size());
                z.next_out = raw.data();
                z.avail_out = uInt(raw.size());
                ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
                raw.resize(z.total_out);
                deflateEnd(&z);
                uint64_t header = 0, end = 0;
                ASSERT_TRUE(orvcodec::FindFinalBlock(raw.data(), raw.size(), &header, &end));
                EXPECT_EQ((end + 7) / 8, raw.size());
                ASSERT_TRUE(orvcodec::OpenStreamEnd(&raw));
                // Another complete stream after the opened one: together they
                // inflate to both pieces of data.
                libdeflate_compressor* c = libdeflate_alloc_compressor(6);
                std::vector<uint8_t> tail(libdeflate_deflate_compress_bound(c, b.size()));
                tail.resize(
                    libdeflate_deflate_compress(c, b.data(), b.size(), tail.data(), tail.size()));
                libdeflate_free_compressor(c);
                raw.insert(raw.end(), tail.begin(), tail.end());
                std::vector<uint8_t> both = a;
                both.insert(both.end(), b.begin(), b.end());
                std::vector<uint8_t> out(both.size());
                libdeflate_decompressor* d = libdeflate_alloc_decompressor();
                size_t got = 0;
                EXPECT_EQ(libdeflate_deflate_decompress(d, raw.data(), raw.size(), out.data(),
                                                        out.size(), &got),
                          LIBDEFLATE_SUCCESS)
                    << level << " " << strategy << " " << kind;
                libdeflate_free_decompressor(d);
                EXPECT_TRUE(got == both.size() && out == both)
                    << level << " " << strategy << " " << kind;
            }
}

TEST(DeflateBands, DamagedStreamsAreRefused) {
    const std::vector<uint8_t> a = Sample(20000, 2);
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    std::vector<uint8_t> raw(libdeflate_deflate_compress_bound(c, a.size()));
    raw.resize(libdeflate_deflate_compress(c, a.data(), a.size(), raw.data(), raw.size()));
    libdeflate_free_compressor(c);
    uint64_t header = 0, end = 0;
    for (size_t cut : {size_t(0), size_t(1), raw.size() / 2})
        EXPECT_FALSE(orvcodec::FindFinalBlock(raw.data(), cut, &header, &end)) << cut;
    // Cut within the last sixteen bytes, where the walk leaves its eight-byte
    // loads for bounded reads.
    for (size_t cut = raw.size() - 16; cut < raw.size(); ++cut)
        EXPECT_FALSE(orvcodec::FindFinalBlock(raw.data(), cut, &header, &end)) << cut;
    EXPECT_TRUE(orvcodec::FindFinalBlock(raw.data(), raw.size(), &header, &end));
    const uint8_t reservedType[] = {0x07, 0, 0};
    EXPECT_FALSE(orvcodec::FindFinalBlock(reservedType, sizeof reservedType, &header, &end));
    const uint8_t badStored[] = {0x01, 0x05, 0x00, 0x00, 0x00};
    EXPECT_FALSE(orvcodec::FindFinalBlock(badStored, sizeof badStored, &header, &end));
}

TEST(DeflateBands, CombinedAdlerEqualsTheWholeOne) {
    const std::vector<uint8_t> d = Sample(100000, 0);
    for (size_t split : {size_t(0), size_t(1), size_t(65521), size_t(99999), d.size()}) {
        const uint32_t first = libdeflate_adler32(1, d.data(), split);
        const uint32_t second = libdeflate_adler32(1, d.data() + split, d.size() - split);
        EXPECT_EQ(orvcodec::CombineAdler32(first, second, d.size() - split),
                  libdeflate_adler32(1, d.data(), d.size()))
            << split;
    }
}

} // namespace

namespace {

struct Refusing {
    int left; // calls the sink still accepts
};

bool RefusingSink(void* ctx, const uint8_t*, size_t) {
    return static_cast<Refusing*>(ctx)->left-- > 0;
}

} // namespace

// The threads hand their pieces over in turn: a sink that refuses at any
// call (the header, any piece, the trailer) fails the stream on one thread
// and on two, and neither thread is left waiting for a piece that never
// comes.
TEST(DeflateBands, RefusedSinkFailsTheStreamAtEveryCall) {
    const std::vector<uint8_t> data = Sample(200 * 1000, 3);
    Units units{&data, 1000};
    for (int threads : {1, 2})
        for (int accepted = 0; accepted <= 12; ++accepted) {
            Refusing sink{accepted};
            orvcodec::DeflateJob job;
            job.units = 200;
            job.unitBytes = 1000;
            job.source = CopyUnits;
            job.sourceCtx = &units;
            job.sink = RefusingSink;
            job.sinkCtx = &sink;
            job.level = 1;
            job.threads = threads;
            job.pieceBytes = 20000; // ten pieces
            // Header, ten pieces and the trailer: twelve calls succeed in all.
            EXPECT_EQ(orvcodec::DeflateInBands(job), accepted >= 12) << threads << " " << accepted;
        }
}
