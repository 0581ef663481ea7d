// cDRR_Exception: the one exception type of Kestrelix. Every failed creation, lock or load in
// the engine, and a failed save folder in the shell, becomes one of these; the handler around
// the main loop shows it in a warning box and then appends it to the error log with log().
#pragma once

#include "os/WinTypes.h"

#include <exception>
#include <string>

class cDRR_Exception : public std::exception {
public:
    // Texts longer than their field are cut (1023 characters, 31 for the time stamp) and
    // always terminated; a null text is taken as empty. The UTC time is taken here.
    cDRR_Exception(const wchar_t* file, int line, const wchar_t* timestamp, int code,
                   HRESULT result, const wchar_t* message, const wchar_t* detail);
    cDRR_Exception(const cDRR_Exception&) = default;
    cDRR_Exception& operator=(const cDRR_Exception&) = default;
    ~cDRR_Exception() override = default;

    // Appends this exception as eight lines to "error.txt" in the per-user folder. Never throws;
    // an entry that cannot be written is lost.
    void log() const noexcept;

    wchar_t m_file[1024];
    int m_line;
    wchar_t m_timestamp[32];
    int m_code;
    HRESULT m_result;
    wchar_t m_message[1024];
    wchar_t m_detail[1024];
    SYSTEMTIME m_time;
};

// The eight lines of one log entry, CR LF ended, one byte per character ('?' for a character
// with no byte). Kept apart from the file handling so the format can be checked exactly.
std::string FormatErrorLogEntry(const cDRR_Exception& e);

// Throw-site texts: the source file's path relative to the repository and the file's build
// time stamp in the form "Thu Feb 16 13:56:08 2012", both wide.
#define KX_WIDEN2(x) L##x
#define KX_WIDEN(x) KX_WIDEN2(x)
#define KX_BUILD_TIMESTAMP KX_WIDEN(__TIMESTAMP__)
