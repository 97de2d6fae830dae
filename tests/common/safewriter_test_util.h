// Checks shared by the native and Windows tests of the writer that builds a
// new file beside its target and replaces the target when complete.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "image_util.h"
#include "orv/fileio.h"

namespace safewritertest {

// Saves `bytes` to `target` through a SafeWriter and reports the first
// thing that went wrong, or "". While the new file is open its temporary
// file must be the only other name in the folder, no longer than the
// target's name, and the target must still hold `old`.
inline std::string SaveAndCheck(const std::string& folder, const std::string& name,
                                const std::vector<uint8_t>& old,
                                const std::vector<uint8_t>& bytes) {
    const std::string target = folder + "/" + name;
    if (!orvtest::WriteFileBytes(target, old)) return "old file not written";
    orv::SafeWriter out;
    if (!out.open(target.c_str())) return "not opened";
    out.write(bytes.data(), bytes.size());
    std::vector<std::string> during = orvtest::FolderEntries(folder);
    if (during.size() != 2) return "not one temporary file beside the target";
    const std::string& temp = during[0] == name ? during[1] : during[0];
    if (temp.size() > name.size()) return "temporary name " + temp + " longer than the target's";
    if (orvtest::ReadFileBytes(target) != old) return "target changed before the commit";
    if (!out.commit()) return "not committed";
    if (orvtest::FolderEntries(folder) != std::vector<std::string>{name})
        return "something left beside the target";
    if (orvtest::ReadFileBytes(target) != bytes) return "target does not hold the new bytes";
    return "";
}

// Writes `target` with moves back into bytes still in the writer's buffer,
// into bytes written out already and past a write larger than the buffer,
// then on at the end; reports the first difference from the file those
// writes make, or "".
inline std::string SeekAndPatch(const std::string& target) {
    orv::SafeWriter out;
    if (out.seek(0)) return "a writer with no file moved";
    if (!out.open(target.c_str())) return "not opened";
    const std::string large(100000, 'x');
    const std::string expect = "01ab4Z6789" + large + "end";
    out.write("0123456789", 10);
    if (!out.seek(2)) return "no move into the buffer";
    out.write("ab", 2);
    if (!out.seek(10)) return "no move to the end";
    out.write(large.data(), large.size());
    if (!out.seek(5)) return "no move into what was written out";
    out.put('Z');
    if (!out.seek(expect.size() - 3)) return "no move back to the end";
    out.write("end", 3);
    if (!out.commit()) return "not committed";
    if (orvtest::ReadFileBytes(target) != std::vector<uint8_t>(expect.begin(), expect.end()))
        return "the file differs from the writes";
    return "";
}

// Target names of every length class: too short for any marker, room for
// "~" and digits, room for ".tmp", and long.
inline std::vector<std::string> TargetNames(size_t longest) {
    std::vector<std::string> names = {
        "a",      "ab",      "abc",         "a.bmp",
        "ab.bmp", "abc.bmp", "picture.tga", std::string(40, 'n') + ".gif"};
    names.push_back(std::string(longest - 4, 'l') + ".pcx");
    return names;
}

} // namespace safewritertest
