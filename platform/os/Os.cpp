// The operating-system calls of the program on Linux: /proc/self/exe for the executable,
// wxStandardPaths (XDG) for the documents folder, mkdir with errno as the last error, and
// clock_gettime for UTC. The message box has a file of its own (MessageBox.cpp).
#include "os/Os.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

thread_local DWORD t_lastError = 0;

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isValidCodePoint(char32_t c)
{
    return c < 0x110000 && (c < 0xD800 || c > 0xDFFF);
}

// Decodes one UTF-8 sequence at text[i]; advances i. Malformed input yields U+FFFD and
// consumes one byte, so decoding always makes progress.
char32_t decodeUtf8(std::string_view text, size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return U'\uFFFD';
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return U'\uFFFD';
        }
        c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[length] || !isValidCodePoint(c)) {
        ++i;
        return U'\uFFFD';
    }
    i += length;
    return c;
}

}  // namespace

std::string ToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        const auto c = static_cast<char32_t>(w);
        appendUtf8(out, isValidCodePoint(c) ? c : U'\uFFFD');
    }
    return out;
}

std::wstring FromUtf8(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        out += static_cast<wchar_t>(decodeUtf8(text, i));
    return out;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size)
{
    if (module != nullptr || buffer == nullptr || size == 0)
        return 0;
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        buffer[0] = L'\0';
        return 0;
    }
    const std::wstring wide = FromUtf8(std::string_view(path, static_cast<size_t>(length)));
    const size_t copied = std::min<size_t>(wide.size(), size - 1);
    wide.copy(buffer, copied);
    buffer[copied] = L'\0';
    return static_cast<DWORD>(copied);
}

std::wstring GetPersonalFolderPath()
{
    // wxStandardPaths needs the application object; without it the folder is unknown.
    if (!wxTheApp)
        return {};
    const wxString home = wxGetHomeDir();
    if (home.empty())
        return {};
    wxString documents = wxStandardPaths::Get().GetDocumentsDir();
    // wxWidgets answers the home folder itself when no XDG documents folder is configured.
    if (documents.empty() || documents == home)
        documents = home + wxFILE_SEP_PATH + "Documents";
    while (documents.length() > 1 && documents.EndsWith(wxFILE_SEP_PATH))
        documents.RemoveLast();
    // A fresh account may have no documents folder yet; the desktop would make it on first
    // use, and so do we, so that the program's own folders can go below it.
    if (!wxDirExists(documents)) {
        wxLogNull quiet;  // a failure shows later, where the folder is used
        wxMkdir(documents);
    }
    return documents.ToStdWstring();
}

BOOL CreateDirectoryW(LPCWSTR path, void* /*securityAttributes*/)
{
    if (path == nullptr) {
        t_lastError = EINVAL;
        return FALSE;
    }
    if (mkdir(ToUtf8(path).c_str(), 0777) == 0) {
        t_lastError = 0;
        return TRUE;
    }
    t_lastError = errno == EEXIST ? ERROR_ALREADY_EXISTS : static_cast<DWORD>(errno);
    return FALSE;
}

DWORD GetLastError()
{
    return t_lastError;
}

void GetSystemTime(SYSTEMTIME* time)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm utc{};
    gmtime_r(&now.tv_sec, &utc);
    time->wYear = static_cast<WORD>(utc.tm_year + 1900);
    time->wMonth = static_cast<WORD>(utc.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(utc.tm_wday);
    time->wDay = static_cast<WORD>(utc.tm_mday);
    time->wHour = static_cast<WORD>(utc.tm_hour);
    time->wMinute = static_cast<WORD>(utc.tm_min);
    time->wSecond = static_cast<WORD>(utc.tm_sec);
    time->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}
