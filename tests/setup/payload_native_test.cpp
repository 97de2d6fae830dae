// The payload core: gzip members made and taken apart, damaged members
// refused, archives split into their records, and entry names that could
// leave the program folder refused.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "payload_core.h"
#include "payload_list.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failure the
// caller goes on with whatever the member holds.
std::vector<uint8_t> Gzip(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> member;
    EXPECT_TRUE(payload::GzipMember(data.data(), data.size(), &member));
    return member;
}

// Records are appended in the order given. AppendRecord has to accept unsafe names too, since the
// refusal tests build their archives through this helper.
std::vector<uint8_t> Archive(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<uint8_t> archive;
    for (const auto& f : files)
        EXPECT_TRUE(payload::AppendRecord(
            &archive, f.first, reinterpret_cast<const uint8_t*>(f.second.data()), f.second.size()));
    return archive;
}

TEST(Gzip, MemberHasTheFixedHeaderAndRoundTrips) {
    std::vector<uint8_t> data;
    // The remainder stays below 251, so the cast loses nothing. The pattern repeats every 251
    // bytes and leaves deflate something to compress.
    for (int i = 0; i < 100000; ++i)
        data.push_back(uint8_t(i * 7 % 251));
    std::vector<uint8_t> member = Gzip(data);
    // Magic bytes, method 8 for deflate, no flags, a zero time, no extra flags and system 11. With
    // no time or name stored, the header does not vary between runs.
    const uint8_t header[10] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 11};
    // 18 is the 10-byte header plus the 8-byte trailer, the least a member can have, and keeps the
    // comparison below inside the buffer.
    ASSERT_GE(member.size(), 18u);
    EXPECT_EQ(0, std::memcmp(member.data(), header, 10));
    std::vector<uint8_t> back;
    std::string error;
    ASSERT_TRUE(
        payload::Gunzip(member.data(), member.size(), payload::kMaxArchiveBytes, &back, &error))
        << error;
    EXPECT_EQ(data, back);
}

// zlib's own gzip writer, with a file name in the header: any valid member.
TEST(Gzip, AcceptsMembersWithHeaderFields) {
    std::vector<uint8_t> data = Bytes("a member written by another gzip writer");
    z_stream z = {};
    // Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own.
    ASSERT_EQ(Z_OK, deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY));
    gz_header header = {};
    char name[] = "payload.dat";
    // zlib keeps only the pointer, so the name must live until deflate has written the header.
    // With a name present the compressed data no longer starts at byte 10, and the reader has to
    // skip the field.
    header.name = reinterpret_cast<Bytef*>(name);
    header.time = 12345;
    ASSERT_EQ(Z_OK, deflateSetHeader(&z, &header));
    std::vector<uint8_t> member(1024);
    z.next_in = data.data();
    z.avail_in = uInt(data.size());
    z.next_out = member.data();
    z.avail_out = uInt(member.size());
    // One call is enough because the output buffer is far larger than the short text; Z_STREAM_END
    // confirms that the trailer was written too.
    ASSERT_EQ(Z_STREAM_END, deflate(&z, Z_FINISH));
    member.resize(z.total_out);
    deflateEnd(&z);
    std::vector<uint8_t> back;
    std::string error;
    ASSERT_TRUE(payload::Gunzip(member.data(), member.size(), 1 << 20, &back, &error)) << error;
    EXPECT_EQ(data, back);
}

TEST(Gzip, DamagedMembersAreRefused) {
    std::vector<uint8_t> data(50000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 13 % 256);
    const std::vector<uint8_t> good = Gzip(data);
    // Each case damages a fresh copy in one way. The last 8 bytes are the CRC followed by the
    // length, so size - 8 hits the CRC and size - 4 the lowest byte of the length. Byte 10 is the
    // first deflate byte after the fixed header; 0xFF there selects the reserved block type 3.
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>*);
    } cases[] = {
        {"truncated in the deflate data",
         [](std::vector<uint8_t>* m) { m->resize(m->size() / 2); }},
        {"trailer cut off", [](std::vector<uint8_t>* m) { m->resize(m->size() - 8); }},
        {"wrong CRC", [](std::vector<uint8_t>* m) { (*m)[m->size() - 8] ^= 0x55; }},
        {"wrong length", [](std::vector<uint8_t>* m) { (*m)[m->size() - 4] ^= 0x01; }},
        {"bad magic", [](std::vector<uint8_t>* m) { (*m)[0] = 0x1E; }},
        {"not deflate", [](std::vector<uint8_t>* m) { (*m)[2] = 7; }},
        {"garbage after the member", [](std::vector<uint8_t>* m) { m->push_back(0); }},
        {"corrupt deflate block", [](std::vector<uint8_t>* m) { (*m)[10] = 0xFF; }},
        {"empty", [](std::vector<uint8_t>* m) { m->clear(); }},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        // The output starts with three bytes in it, so the check for an empty result shows that a
        // refusal clears old contents.
        std::vector<uint8_t> member = good, back = {1, 2, 3};
        cases[i].damage(&member);
        std::string error;
        EXPECT_FALSE(
            payload::Gunzip(member.data(), member.size(), payload::kMaxArchiveBytes, &back, &error))
            << "case " << i << ": " << cases[i].what;
        EXPECT_FALSE(error.empty()) << "case " << i;
        EXPECT_TRUE(back.empty()) << "case " << i;
    }
}

TEST(Gzip, OutputLargerThanTheCapIsRefused) {
    std::vector<uint8_t> data(300000, 'x');
    std::vector<uint8_t> member = Gzip(data), back;
    std::string error;
    EXPECT_FALSE(payload::Gunzip(member.data(), member.size(), 100000, &back, &error));
    // The trailer may lie about the size: the cap holds while inflating too.
    member[member.size() - 4] = 0x10;
    // The trailer now claims 16 bytes, well under the cap, while the data still inflates to
    // 300000. A check of the stated size alone would let it through.
    member[member.size() - 3] = member[member.size() - 2] = member[member.size() - 1] = 0;
    EXPECT_FALSE(payload::Gunzip(member.data(), member.size(), 100000, &back, &error));
}

TEST(Archive, SplitsRecordsInOrder) {
    // The empty file in the middle checks that a record without data still counts as an entry and
    // does not shift the one after it.
    std::vector<uint8_t> archive =
        Archive({{"a.txt", "alpha"}, {"Filters\\b.flt", ""}, {"c\\d\\e.bin", "xyz"}});
    std::vector<payload::Entry> entries;
    std::string error;
    ASSERT_TRUE(payload::ParseArchive(archive.data(), archive.size(), 3, &entries, &error))
        << error;
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("a.txt", entries[0].name);
    EXPECT_EQ("alpha",
              std::string(reinterpret_cast<const char*>(entries[0].data), entries[0].size));
    EXPECT_EQ("Filters\\b.flt", entries[1].name);
    EXPECT_EQ(0u, entries[1].size);
    EXPECT_EQ("c\\d\\e.bin", entries[2].name);
    EXPECT_EQ(3u, entries[2].size);
}

TEST(Archive, WrongCountsAndTruncationAreRefused) {
    std::vector<uint8_t> archive = Archive({{"a.txt", "alpha"}, {"b.txt", "beta"}});
    std::vector<payload::Entry> entries;
    std::string error;
    // The archive holds two records. Asking for three runs out of data, and asking for one leaves
    // bytes over; both are errors.
    EXPECT_FALSE(payload::ParseArchive(archive.data(), archive.size(), 3, &entries, &error));
    EXPECT_FALSE(payload::ParseArchive(archive.data(), archive.size(), 1, &entries, &error));
    // Tries every shorter length from 0 up, so a cut in a name, in a size or exactly between two
    // records must be noticed.
    for (size_t cut = 0; cut < archive.size(); ++cut)
        EXPECT_FALSE(payload::ParseArchive(archive.data(), cut, 2, &entries, &error)) << cut;
    // A size that claims more than is left.
    archive[1 + 5] = 0xFF;
    // The changed byte lies just past the five letters of a.txt, in the size of the first record.
    EXPECT_FALSE(payload::ParseArchive(archive.data(), archive.size(), 2, &entries, &error));
    EXPECT_TRUE(entries.empty());
}

TEST(Archive, UnsafeNamesAreRefused) {
    // These names climb out of the folder, start at a root or drive, name a stream or a device, or
    // hold characters Windows does not allow. Device names count in any letter case and with an
    // extension. Windows drops a dot or space at the end of a component, so such a name would
    // reach a different file.
    const char* bad[] = {
        "..\\x",
        "..",
        ".",
        "a\\..\\..\\x",
        "\\Windows\\x.dll",
        "C:\\x.dll",
        "C:x.dll",
        "a\\\\b",
        "a\\",
        "a/../b",
        "a:stream",
        "con",
        "NUL.txt",
        "Filters\\com1.flt",
        "lpt9",
        "a\\b.",
        "a \\b",
        "x\x01y",
        "what?",
        "a*b",
        "\\\\server\\share\\x",
        "a\"b",
        "a<b",
        "a>b",
        "a|b",
    };
    for (const char* name : bad) {
        EXPECT_FALSE(payload::IsSafeEntryName(name, std::strlen(name))) << name;
        std::vector<uint8_t> archive = Archive({{name, "data"}});
        std::vector<payload::Entry> entries;
        std::string error;
        EXPECT_FALSE(payload::ParseArchive(archive.data(), archive.size(), 1, &entries, &error))
            << name;
        // The message is checked so that a refusal for some other reason, such as a broken record,
        // does not pass for a name check.
        EXPECT_NE(std::string::npos, error.find("outside the program folder")) << name;
    }
    // Names that only begin like a device must stay allowed: com10 has two digits and console
    // merely starts with con.
    const char* good[] = {"blazer.kbm",          "Filters\\Noise.flt", "a\\b\\c.d",
                          "com10.txt",           "console.log",        "x.y.z",
                          "name with spaces.txt"};
    for (const char* name : good)
        EXPECT_TRUE(payload::IsSafeEntryName(name, std::strlen(name))) << name;
    EXPECT_FALSE(payload::IsSafeEntryName("", 0));
    EXPECT_FALSE(payload::IsSafeEntryName(std::string(256, 'a').c_str(), 256));
}

TEST(PayloadList, FortyEightSafeDistinctNames) {
    // Stops the test here on a wrong count, because the fixed indexes up to 47 below rely on it.
    ASSERT_EQ(48, payload::kFileCount);
    for (int i = 0; i < payload::kFileCount; ++i) {
        const char* name = payload::kFileNames[i];
        EXPECT_TRUE(payload::IsSafeEntryName(name, std::strlen(name))) << name;
        // Compared without regard to case, as Windows treats file names: two names differing only
        // in case would overwrite each other. Going over j < i meets each pair once.
        for (int j = 0; j < i; ++j)
            EXPECT_STRCASENE(name, payload::kFileNames[j]);
    }
    // These positions pin the order of the list, not just its contents, so moving an entry fails
    // here.
    EXPECT_STREQ("blazer.kbm", payload::kFileNames[0]);
    EXPECT_STREQ("uninstall.exe", payload::kFileNames[13]);
    EXPECT_STREQ("stop.kbm", payload::kFileNames[14]);
    EXPECT_STREQ("Filters\\Noise.flt", payload::kFileNames[15]);
    EXPECT_STREQ("Filters\\Bluer.flt", payload::kFileNames[47]);
}

} // namespace
