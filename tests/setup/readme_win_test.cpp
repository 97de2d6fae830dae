// The read-me opens as a formatted document in the system's rich-text
// control, the one WordPad shows .wri files with.
#include <windows.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The cookie of the stream-in call: the whole file and how far the control has read. It must
// outlive that call.
struct Stream {
    std::string text;
    size_t at = 0;
};

// The control calls this again and again, and a count of 0 tells it the text has ended. A nonzero
// return value would abort the reading.
DWORD CALLBACK ReadStream(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* read) {
    Stream* s = reinterpret_cast<Stream*>(cookie);
    size_t n = std::min(size_t(size), s->text.size() - s->at);
    std::memcpy(buffer, s->text.data() + s->at, n);
    s->at += n;
    *read = LONG(n);
    return 0;
}

TEST(Readme, OpensAsRichText) {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string file = path;
    // The file is looked for beside the test program, so the current directory does not matter.
    file = file.substr(0, file.rfind('\\')) + "\\readme.wri";
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    Stream stream{bytes.str(), 0};
    ASSERT_FALSE(stream.text.empty()) << file;

    // Loading the library registers the window class, so it has to come before the window is
    // created.
    ASSERT_NE(nullptr, LoadLibraryA("riched20.dll"));
    HWND edit = CreateWindowExA(0, RICHEDIT_CLASSA, "", WS_POPUP | ES_MULTILINE, 0, 0, 400, 300,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, edit);
    EDITSTREAM es = {};
    es.dwCookie = DWORD_PTR(&stream);
    es.pfnCallback = ReadStream;
    // SendMessage returns only when the reading is over, so the stream can live on the stack.
    LRESULT read = SendMessageA(edit, EM_STREAMIN, SF_RTF, LPARAM(&es));
    EXPECT_GT(read, 0);
    EXPECT_EQ(0u, es.dwError);
    char text[8192] = "";
    GETTEXTEX get = {sizeof text, GT_DEFAULT, CP_ACP, nullptr, nullptr};
    SendMessageA(edit, EM_GETTEXTEX, WPARAM(&get), LPARAM(text));
    std::string shown = text;
    EXPECT_EQ(0u, shown.find("Orvane Scanner")) << shown.substr(0, 80);
    EXPECT_NE(std::string::npos, shown.find("Removing the program"));
    // Formatting was understood, not shown as text.
    EXPECT_EQ(std::string::npos, shown.find("\\par"));
    // This word stands at the start of every RTF file and would show if the control had taken the
    // bytes as plain text.
    EXPECT_EQ(std::string::npos, shown.find("rtf1"));
    DestroyWindow(edit);
}

} // namespace
