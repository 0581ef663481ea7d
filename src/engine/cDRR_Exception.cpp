// cDRR_Exception and its error log. The log is "error.txt" in the per-user folder
// (documents, "Quillbrook", "Kestrelix"): eight lines per exception, one byte per character,
// CR LF line ends, no byte-order mark. Writing it must never throw, since it runs inside the
// last handler of the program.
#include "engine/cDRR_Exception.h"

#include "os/Os.h"

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

template <size_t N>
void copyBounded(wchar_t (&field)[N], const wchar_t* text)
{
    const wchar_t* source = text ? text : L"";
    const size_t length = std::wcslen(source);
    const size_t copied = length < N - 1 ? length : N - 1;
    std::wmemcpy(field, source, copied);
    field[copied] = L'\0';
}

// One byte per character: U+0000..U+00FF keep their value; anything else has no byte in the
// log's encoding and becomes '?', so the entry keeps its shape. A line break inside a text
// (LF, CR or CR LF) is written as the log's own line end, CR LF.
void appendNarrow(std::string& out, const wchar_t* text)
{
    for (; *text; ++text) {
        const auto c = static_cast<unsigned long>(*text);
        if (c == L'\r' || c == L'\n') {
            out += "\r\n";
            if (c == L'\r' && text[1] == L'\n')
                ++text;
            continue;
        }
        out += c <= 0xFF ? static_cast<char>(c) : '?';
    }
}

std::string formatStamp(const SYSTEMTIME& t)
{
    char stamp[64];  // 21 characters for any real time; room for out-of-range fields too
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d:%02d:%02d.%03d", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    return stamp;
}

void appendLine(std::string& out, const std::string& stamp, const char* tag, const std::string& value)
{
    out += stamp;
    out += tag;
    out += value;
    out += "\r\n";
}

std::string narrow(const wchar_t* text)
{
    std::string out;
    appendNarrow(out, text);
    return out;
}

// Appends one folder to path and creates it; an existing folder is fine and a failure is
// left for the file open to report.
void appendFolder(std::wstring& path, const wchar_t* name)
{
    path += kPathSeparator;
    path += name;
    CreateDirectoryW(path.c_str(), nullptr);
}

// The log's full path, or empty when the documents folder is unknown or the path would not
// fit the system's path limit.
std::wstring errorLogPath()
{
    std::wstring path = GetPersonalFolderPath();
    if (path.empty())
        return {};
    appendFolder(path, L"Quillbrook");
    appendFolder(path, L"Kestrelix");
    path += kPathSeparator;
    path += L"error.txt";
    return path.size() < MAX_PATH ? path : std::wstring();
}

}  // namespace

cDRR_Exception::cDRR_Exception(const wchar_t* file, int line, const wchar_t* timestamp, int code,
                               HRESULT result, const wchar_t* message, const wchar_t* detail)
    : m_line(line), m_code(code), m_result(result), m_time{}
{
    copyBounded(m_file, file);
    copyBounded(m_timestamp, timestamp);
    copyBounded(m_message, message);
    copyBounded(m_detail, detail);
    GetSystemTime(&m_time);
}

std::string FormatErrorLogEntry(const cDRR_Exception& e)
{
    const std::string stamp = formatStamp(e.m_time);
    std::string entry;
    appendLine(entry, stamp, " 0010 ", "DRR Exception");
    appendLine(entry, stamp, " 0020 ", narrow(e.m_file));
    appendLine(entry, stamp, " 0021 ", std::to_string(e.m_line));
    appendLine(entry, stamp, " 0022 ", narrow(e.m_timestamp));
    appendLine(entry, stamp, " 0023 ", std::to_string(e.m_code));
    appendLine(entry, stamp, " 0030 ", std::to_string(e.m_result));
    appendLine(entry, stamp, " 0031 ", narrow(e.m_message));
    appendLine(entry, stamp, " 0032 ", narrow(e.m_detail));
    return entry;
}

void cDRR_Exception::log() const noexcept
{
    try {
        const std::wstring path = errorLogPath();
        if (path.empty())
            return;
        std::FILE* file = std::fopen(ToUtf8(path).c_str(), "ab");
        if (!file)
            return;
        const std::string entry = FormatErrorLogEntry(*this);
        // Line by line with a flush after each, so a crash mid-entry keeps what was written.
        size_t start = 0;
        while (start < entry.size()) {
            const size_t end = entry.find('\n', start) + 1;
            std::fwrite(entry.data() + start, 1, end - start, file);
            std::fflush(file);
            start = end;
        }
        std::fclose(file);
    } catch (...) {
        // Out of memory while formatting: the entry is lost, as the log promises.
    }
}
