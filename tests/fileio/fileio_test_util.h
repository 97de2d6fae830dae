// Helpers of the file tests, natively and under Wine: a picture with many
// colours to convert, and the reference tools' command lines that convert it.
#pragma once
#include <cstdint>
#include <string>

#include "image_util.h"
#include "oracle.h"

namespace fiotest {

// A path quoted for the host's shell.
inline std::string Q(const std::string& s) {
    return "'" + orvtest::HostPath(s) + "'";
}

// A tool command line with every %M (ImageMagick), %I (input) and %O (output)
// filled in, the paths quoted.
inline std::string ToolLine(std::string cmd, const std::string& in, const std::string& out) {
    auto put = [&cmd](const std::string& key, const std::string& value) {
        for (size_t at; (at = cmd.find(key)) != std::string::npos;)
            cmd.replace(at, key.size(), value);
    };
    put("%M", orvtest::Magick());
    put("%I", Q(in));
    put("%O", Q(out));
    return cmd;
}

// Runs a tool command line (as ToolLine fills it in); true when it succeeded.
inline bool Make(const std::string& cmd, const std::string& in, const std::string& out) {
    return orvtest::RunTool(ToolLine(cmd, in, out) + " 2>/dev/null") == 0;
}

// A picture with many colours, runs and odd sizes.
inline orvtest::RgbImage Picture(int w, int h) {
    orvtest::RgbImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.at(x, y);
            p[0] = uint8_t(x * 19 + y * 3);
            p[1] = uint8_t(y * 23 + (x & 3) * 40);
            p[2] = uint8_t((x ^ y) * 11);
        }
    return img;
}

} // namespace fiotest
