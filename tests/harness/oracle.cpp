#include "oracle.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace orvtest {

std::string HostPath(const std::string& path) {
    if (path.size() >= 2 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':') {
        std::string host = path.substr(2);
        for (char& c : host)
            if (c == '\\') c = '/';
        return host;
    }
    return path;
}

#ifdef _WIN32

int RunTool(const std::string& command) {
    std::string script = TempPath("tool.sh");
    std::string status = TempPath("tool.status");
    std::string body = "(" + command + ")\necho $? > '" + HostPath(status) + ".part' && mv '" +
                       HostPath(status) + ".part' '" + HostPath(status) + "'\n";
    if (!WriteFileBytes(script, std::vector<uint8_t>(body.begin(), body.end()))) return -1;
    // Double quotes: Windows command-line parsing keeps single quotes as part
    // of the argument, so sh would look for a file named with them.
    std::string line = "/bin/sh \"" + HostPath(script) + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::vector<char> cmd(line.begin(), line.end());
    cmd.push_back('\0');
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return -1;
    // Wine starts a host program without making a process or thread object,
    // and the record it hands back holds whatever its stack held: closing
    // those "handles" closed a random live handle of ours (once it was
    // stdout, and gtest's report went nowhere). Nothing was opened for us,
    // so nothing is closed, and the status file says when the tool is done.
    for (int waited = 0; waited < 120000; waited += 10) {
        std::vector<uint8_t> s = ReadFileBytes(status);
        if (!s.empty()) {
            DeleteFileA(status.c_str());
            DeleteFileA(script.c_str());
            return std::atoi(std::string(s.begin(), s.end()).c_str());
        }
        Sleep(10);
    }
    return -1;
}

#else

int RunTool(const std::string& command) {
    int rc = std::system(command.c_str());
    if (rc == -1 || !WIFEXITED(rc)) return -1;
    return WEXITSTATUS(rc);
}

#endif

bool ToolAvailable(const std::string& program) {
    return RunTool("command -v " + program + " >/dev/null 2>&1") == 0;
}

bool DecodeWith(const std::string& tool, const std::string& file, RgbImage* out,
                const std::string& trailingArgs) {
    std::string pnm = TempPath("decoded.pnm");
    std::string cmd = tool + " '" + HostPath(file) + "' " + trailingArgs + " > '" + HostPath(pnm) +
                      "' 2>/dev/null";
    if (RunTool(cmd) != 0) return false;
    bool ok = ReadPnm(pnm, out);
    std::remove(pnm.c_str());
    return ok;
}

std::string Magick() {
    return "MAGICK_THREAD_LIMIT=1 /usr/bin/convert";
}

} // namespace orvtest
