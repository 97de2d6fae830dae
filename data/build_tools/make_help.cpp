// Build tool: makes the editor's help file, a WinHelp 3.1 file, from the
// text in data/help/topics.txt. The file is uncompressed and holds what the
// help viewer needs: the file header, the internal directory, |SYSTEM (the
// title and the contents topic), |FONT, |TOPIC (one topic block per topic),
// |CONTEXT (topics by name) and |CTXOMAP (topics by context number, which
// WinHelp's HELP_CONTEXT uses). Nothing in it depends on the build's time,
// so builds are reproducible.
//
//   make_help <topics.txt> <output .hlp>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host_bytes.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "make_help: %s\n", what.c_str());
    std::exit(1);
}

struct Topic {
    uint32_t context = 0;
    std::string name;
    std::string title;
    std::vector<std::string> paragraphs;
};

struct HelpText {
    std::string title;
    std::vector<Topic> topics;
};

HelpText ReadTopics(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) Fail("cannot open " + path);
    HelpText help;
    std::string paragraph;
    char buffer[4096];
    int lineNumber = 0;
    auto endParagraph = [&]() {
        if (paragraph.empty()) return;
        if (help.topics.empty()) Fail(path + ": text before the first topic");
        help.topics.back().paragraphs.push_back(paragraph);
        paragraph.clear();
    };
    while (std::fgets(buffer, sizeof buffer, f)) {
        ++lineNumber;
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        std::string where = path + ":" + std::to_string(lineNumber) + ": ";
        if (line.compare(0, 2, "# ") == 0 || line == "#") continue;
        if (line.empty()) {
            endParagraph();
        } else if (line.compare(0, 6, "title ") == 0) {
            help.title = line.substr(6);
        } else if (line.compare(0, 6, "topic ") == 0) {
            endParagraph();
            char name[128];
            unsigned long context = 0;
            int used = 0;
            if (std::sscanf(line.c_str(), "topic %lu %127s %n", &context, name, &used) < 2 ||
                used == 0 || size_t(used) >= line.size())
                Fail(where + "a topic needs a context number, a name and a title");
            help.topics.push_back(Topic{uint32_t(context), name, line.substr(size_t(used)), {}});
        } else {
            paragraph += paragraph.empty() ? line : " " + line;
        }
    }
    endParagraph();
    std::fclose(f);
    if (help.title.empty() || help.topics.empty()) Fail(path + ": no title or no topics");
    return help;
}

using host::Bytes;

// The context-name hash of the help format: letters count regardless of case.
uint32_t ContextHash(const std::string& name) {
    uint32_t hash = 0;
    for (char c : name) {
        unsigned x = 0;
        if (c >= 'A' && c <= 'Z') x = unsigned(c - 'A' + 17);
        if (c >= 'a' && c <= 'z') x = unsigned(c - 'a' + 17);
        if (c >= '1' && c <= '9') x = unsigned(c - '0');
        if (c == '0') x = 10;
        if (c == '.') x = 12;
        if (c == '_') x = 13;
        if (x) hash = hash * 43 + x;
    }
    return hash;
}

// Compressed numbers of the topic records: the low bit tells the size.
void CompressedSignedLong(Bytes* b, int32_t v) {
    if (v < -16384 || v >= 16384) Fail("number out of range");
    b->U16(unsigned(v * 2 + 0x8000));
}
void CompressedUnsignedShort(Bytes* b, unsigned v) {
    if (v < 128) {
        b->U8(v * 2);
    } else if (v < 32768) {
        b->U16(v * 2 + 1);
    } else {
        Fail("number out of range");
    }
}

// A B+ tree of one leaf page, which is all the small trees here need.
Bytes OneLeafTree(const char* structure, unsigned flags, unsigned pageSize,
                  const std::vector<Bytes>& entries) {
    Bytes page;
    size_t used = 8;
    for (const Bytes& e : entries)
        used += e.data.size();
    if (used > pageSize) Fail("a B+ tree outgrows its one page");
    page.U16(unsigned(pageSize - used)); // free bytes
    page.U16(unsigned(entries.size()));
    page.U16(0xFFFF); // no previous page
    page.U16(0xFFFF); // no next page
    for (const Bytes& e : entries)
        page.Append(e);
    page.data.resize(pageSize, 0);

    Bytes tree;
    tree.U16(0x293B); // magic
    tree.U16(flags);
    tree.U16(pageSize);
    char name[16] = {};
    std::strncpy(name, structure, sizeof name - 1);
    for (char c : name)
        tree.U8(uint8_t(c));
    tree.U16(0);      // must be zero
    tree.U16(0);      // page splits
    tree.U16(0);      // root page
    tree.U16(0xFFFF); // must be -1
    tree.U16(1);      // total pages
    tree.U16(1);      // levels
    tree.U32(uint32_t(entries.size()));
    tree.Append(page);
    return tree;
}

// |SYSTEM: a 3.1 header (uncompressed topics in 4 KB blocks), the title
// and the contents topic.
Bytes SystemFile(const std::string& title) {
    Bytes b;
    b.U16(0x036C);
    b.U16(21); // help compiler 3.1
    b.U16(1);
    b.U32(946684800); // 2000-01-01: a fixed date keeps builds reproducible
    b.U16(0);         // no compression, 4 KB topic blocks
    b.U16(1);         // title
    b.U16(unsigned(title.size() + 1));
    b.Text(title);
    b.U16(3); // contents topic
    b.U16(4);
    b.U32(0);
    return b;
}

// |FONT in the old form: two face names, three descriptors (body text, the
// topic heading, spare bold).
Bytes FontFile() {
    const char* faces[2] = {"Arial", "Courier New"};
    constexpr unsigned kFaceBytes = 20;
    Bytes b;
    b.U16(2);
    b.U16(3);
    b.U16(8);
    b.U16(8 + 2 * kFaceBytes);
    for (const char* face : faces) {
        char slot[kFaceBytes] = {};
        std::strncpy(slot, face, kFaceBytes - 1);
        for (char c : slot)
            b.U8(uint8_t(c));
    }
    struct Descriptor {
        unsigned attributes, halfPoints, family, face, r, g, b;
    };
    const Descriptor fonts[3] = {
        {0, 20, 3, 0, 0, 0, 0},   // body: Arial 10 point, swiss
        {1, 28, 3, 0, 0, 0, 128}, // heading: Arial 14 point bold, dark blue
        {1, 20, 3, 0, 0, 0, 0},   // Arial 10 point bold
    };
    for (const Descriptor& d : fonts) {
        b.U8(d.attributes);
        b.U8(d.halfPoints);
        b.U8(d.family);
        b.U16(d.face);
        b.U8(d.r);
        b.U8(d.g);
        b.U8(d.b);
        b.U8(255); // white background
        b.U8(255);
        b.U8(255);
    }
    return b;
}

constexpr uint32_t kBlockBytes = 4096;     // topic block, uncompressed 3.1 file
constexpr uint32_t kBlockHeaderBytes = 12; // last link, first link, last topic header
constexpr uint32_t kPositionsPerBlock = 0x4000;
constexpr uint32_t kOffsetsPerBlock = 0x8000;
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr size_t kTopicHeaderBytes = 28;

// One topic link before its neighbours are known.
struct Link {
    uint8_t type; // 2 topic header, 0x20 display text
    Bytes data1, data2;
};

// A display paragraph: one font, the text, the paragraph's end.
Link Paragraph(const std::string& text, unsigned font) {
    Link link{0x20, {}, {}};
    link.data2.Text(""); // the font change comes first
    link.data2.Text(text);
    CompressedSignedLong(&link.data1, int32_t(link.data2.data.size()));
    CompressedUnsignedShort(&link.data1, unsigned(text.size() + 1)); // the end counts as one
    link.data1.U8(0);
    link.data1.U8(0x80);
    link.data1.U16(0);   // id
    link.data1.U16(0);   // paragraph bits: left aligned, nothing else
    link.data1.U8(0x80); // font change
    link.data1.U16(font);
    link.data1.U8(0x82); // end of paragraph
    link.data1.U8(0xFF); // end of formatting
    return link;
}

uint32_t LinkBytes(const Link& link) {
    return 21 + uint32_t(link.data1.data.size() + link.data2.data.size());
}

// |TOPIC: each topic fills one block: its header link, the title as a
// heading, then its paragraphs. A topic therefore starts at offset 0 of its
// block, so its topic offset is block x 0x8000.
Bytes TopicFile(const HelpText& help) {
    const size_t count = help.topics.size();
    std::vector<std::vector<Link>> blocks(count);
    for (size_t t = 0; t < count; ++t) {
        const Topic& topic = help.topics[t];
        Link header{2, {}, {}};
        header.data1.data.assign(kTopicHeaderBytes, 0); // filled in once positions are known
        header.data2.Text(topic.title);
        blocks[t].push_back(header);
        blocks[t].push_back(Paragraph(topic.title, 1));
        for (const std::string& p : topic.paragraphs)
            blocks[t].push_back(Paragraph(p, 0));
    }
    // Every link's position: block x 0x4000 + its offset in the block.
    std::vector<std::vector<uint32_t>> positions(count);
    for (size_t t = 0; t < count; ++t) {
        uint32_t offset = kBlockHeaderBytes;
        for (const Link& link : blocks[t]) {
            positions[t].push_back(uint32_t(t) * kPositionsPerBlock + offset);
            offset += LinkBytes(link);
        }
        if (offset > kBlockBytes)
            Fail("topic \"" + help.topics[t].title + "\" does not fit one topic block");
    }
    Bytes file;
    uint32_t previous = kNone;
    for (size_t t = 0; t < count; ++t) {
        size_t start = file.data.size();
        file.U32(t == 0 ? kNone : positions[t - 1].back());
        file.U32(positions[t][0]);
        file.U32(positions[t][0]);
        uint32_t topicBytes = 0;
        for (const Link& link : blocks[t])
            topicBytes += LinkBytes(link);
        for (size_t i = 0; i < blocks[t].size(); ++i) {
            Link link = blocks[t][i];
            if (link.type == 2) {
                link.data1.data.clear();
                link.data1.U32(topicBytes);
                link.data1.U32(kNone); // no browse sequence
                link.data1.U32(kNone);
                link.data1.U32(uint32_t(t));
                link.data1.U32(kNone);           // no non-scrolling region
                link.data1.U32(positions[t][1]); // the scrolling region
                link.data1.U32(t + 1 < count ? positions[t + 1][0] : kNone);
            }
            uint32_t next = i + 1 < blocks[t].size() ? positions[t][i + 1]
                            : t + 1 < count          ? positions[t + 1][0]
                                                     : kNone;
            file.U32(LinkBytes(link));
            file.U32(uint32_t(link.data2.data.size()));
            file.U32(previous);
            file.U32(next);
            file.U32(21 + uint32_t(link.data1.data.size()));
            file.U8(link.type);
            file.Append(link.data1);
            file.Append(link.data2);
            previous = positions[t][i];
        }
        file.data.resize(start + kBlockBytes, 0);
    }
    return file;
}

Bytes ContextFile(const HelpText& help) {
    std::vector<std::pair<int32_t, uint32_t>> sorted;
    for (size_t t = 0; t < help.topics.size(); ++t)
        sorted.push_back(
            {int32_t(ContextHash(help.topics[t].name)), uint32_t(t) * kOffsetsPerBlock});
    std::sort(sorted.begin(), sorted.end());
    std::vector<Bytes> entries;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && sorted[i].first == sorted[i - 1].first) Fail("two context names hash alike");
        Bytes e;
        e.U32(uint32_t(sorted[i].first));
        e.U32(sorted[i].second);
        entries.push_back(e);
    }
    return OneLeafTree("L4", 0x0002, 0x0800, entries);
}

Bytes ContextMapFile(const HelpText& help) {
    Bytes b;
    b.U16(unsigned(help.topics.size()));
    for (size_t t = 0; t < help.topics.size(); ++t) {
        for (size_t u = 0; u < t; ++u)
            if (help.topics[u].context == help.topics[t].context)
                Fail("context number " + std::to_string(help.topics[t].context) + " twice");
        b.U32(help.topics[t].context);
        b.U32(uint32_t(t) * kOffsetsPerBlock);
    }
    return b;
}

// An internal file: reserved size (header included), used size, flags.
void AppendInternalFile(Bytes* out, const Bytes& content) {
    out->U32(uint32_t(content.data.size() + 9));
    out->U32(uint32_t(content.data.size()));
    out->U8(4);
    out->Append(content);
}

Bytes HelpFile(const HelpText& help) {
    // The directory lists the internal files sorted by name.
    std::vector<std::pair<std::string, Bytes>> files = {
        {"|CONTEXT", ContextFile(help)}, {"|CTXOMAP", ContextMapFile(help)},
        {"|FONT", FontFile()},           {"|SYSTEM", SystemFile(help.title)},
        {"|TOPIC", TopicFile(help)},
    };
    Bytes out;
    out.U32(0x00035F3F); // magic
    out.U32(0);          // directory, set below
    out.U32(kNone);      // no free blocks
    out.U32(0);          // file size, set below
    std::vector<Bytes> entries;
    for (const auto& file : files) {
        Bytes e;
        e.Text(file.first);
        e.U32(uint32_t(out.data.size()));
        entries.push_back(e);
        AppendInternalFile(&out, file.second);
    }
    out.Put32(4, uint32_t(out.data.size()));
    AppendInternalFile(&out, OneLeafTree("z4", 0x0402, 0x0400, entries));
    out.Put32(12, uint32_t(out.data.size()));
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_help <topics.txt> <output .hlp>\n");
        return 2;
    }
    Bytes file = HelpFile(ReadTopics(argv[1]));
    std::string temporary = std::string(argv[2]) + ".part";
    if (!host::SaveBytes(temporary, file) || std::rename(temporary.c_str(), argv[2]) != 0) {
        std::remove(temporary.c_str());
        Fail(std::string("cannot write ") + argv[2]);
    }
    return 0;
}
