// The help file opens in the system's help viewer at every topic, by the
// context numbers the editor passes to WinHelp.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "remote_ui.h"

namespace {

std::string ProgramFolder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder = path;
    return folder.substr(0, folder.rfind('\\'));
}

// (context number, title) of every topic of the help text.
std::vector<std::pair<DWORD, std::string>> Topics() {
    std::ifstream in(ORV_SOURCE_DIR "/data/help/topics.txt");
    std::vector<std::pair<DWORD, std::string>> topics;
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 6, "topic ") != 0) continue;
        // A line reads "topic 256 name Some title": the number starts at 6, the name at 10 and the
        // title after the next blank. stoul stops at the blank behind the digits, and the title
        // runs to the end of the line with its blanks.
        size_t number = line.find(' ') + 1, name = line.find(' ', number) + 1;
        size_t title = line.find(' ', name) + 1;
        topics.push_back({DWORD(std::stoul(line.substr(number))), line.substr(title)});
    }
    return topics;
}

HWND HelpWindow() {
    return FindWindowA("MS_WINHELP", nullptr);
}

// The viewer's text, from its rich-edit pane.
std::string ShownText(HWND viewer) {
    std::string text;
    for (HWND child : remote::Children(viewer)) {
        std::string cls = remote::ClassOf(child);
        if (cls.find("RichEdit") != std::string::npos || cls.find("RICHEDIT") != std::string::npos)
            text += remote::Text(child);
    }
    return text;
}

TEST(HelpFile, EveryContextNumberOpensItsTopic) {
    const std::string path = ProgramFolder() + "\\tsvhelp.hlp";
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str())) << path;
    std::vector<std::pair<DWORD, std::string>> topics = Topics();
    // Guards against an unread or empty topics file, with which the loop below would pass without
    // testing anything.
    ASSERT_EQ(15u, topics.size());
    // WinHelp calls are made on behalf of a window; this popup has no WS_VISIBLE and is never
    // shown, and it must live until HELP_QUIT has been sent with it.
    HWND owner = CreateWindowExA(0, "STATIC", "help owner", WS_POPUP, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, owner);
    for (size_t i = 0; i < topics.size(); ++i) {
        const DWORD context = topics[i].first;
        const std::string& title = topics[i].second;
        ASSERT_TRUE(WinHelpA(owner, path.c_str(), HELP_CONTEXT, context)) << context;
        std::string shown;
        HWND viewer = remote::WaitFor(
            [&]() -> HWND {
                // The viewer may still show the topic before this one, so window and text are
                // fetched anew at each try. shown keeps the last text read for the failure
                // message.
                HWND w = HelpWindow();
                if (!w) return nullptr;
                shown = ShownText(w);
                return shown.compare(0, title.size(), title) == 0 ? w : nullptr;
            },
            30);
        EXPECT_NE(nullptr, viewer) << "context " << context << " (row " << i << ") shows \""
                                   << shown.substr(0, 80) << "\", not \"" << title << "\"";
    }
    WinHelpA(owner, path.c_str(), HELP_QUIT, 0);
    // HWND(1) is only a non-null mark for "gone"; it is never used as a window.
    EXPECT_NE(nullptr,
              remote::WaitFor([]() -> HWND { return HelpWindow() ? nullptr : HWND(1); }, 30))
        << "the viewer stays open after HELP_QUIT";
    DestroyWindow(owner);
}

} // namespace
