// Runs the independent reference tools (ImageMagick, netpbm, giflib, libtiff,
// libjpeg) on the host. Under Wine the command is handed to the host's shell
// and its exit status comes back through a file, since Wine cannot wait on a
// host process.
#pragma once
#include <string>

#include "image_util.h"

namespace orvtest {

// Runs a shell command line on the host; returns its exit status, or -1 when
// it could not be run. Paths in the command must be host paths (HostPath).
int RunTool(const std::string& command);

// True when the named program is on the host.
bool ToolAvailable(const std::string& program);

// The host spelling of a path this program uses ("Z:/x" becomes "/x").
std::string HostPath(const std::string& path);

// Decodes any image file with a reference command that writes PNM to
// stdout, e.g. DecodeWith("bmptopnm", path) or DecodeWith("/usr/bin/convert",
// path, "ppm:-"): runs "<tool> <file> [args] > tmp.pnm" and reads the result.
bool DecodeWith(const std::string& tool, const std::string& file, RgbImage* out,
                const std::string& trailingArgs = "");

// ImageMagick's convert, called by its real path (a stand-in may shadow it
// on PATH), pinned to one thread.
std::string Magick();

} // namespace orvtest
