// What the program asks of the operating system: its own path, the user's documents folder,
// folder creation with an error number, the UTC clock and a message box.
// On Linux: /proc/self/exe, wxStandardPaths (XDG), mkdir/errno, clock_gettime, SDL and Dear
// ImGui (the box).
#pragma once

#include "os/WinTypes.h"

#include <string>
#include <string_view>

// Writes the running executable's full path into buffer (at most size characters including
// the terminator; a longer path is cut and still terminated). Returns the characters written,
// without the terminator; 0 on failure. Only the executable itself (module nullptr) is known.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

// The user's documents folder without a trailing separator: the XDG documents folder when one
// is configured, else $HOME/Documents, created when it does not exist yet. Empty when it
// cannot be determined (no home, or wxWidgets not initialised).
std::wstring GetPersonalFolderPath();

// Creates one folder. TRUE on success; otherwise FALSE and GetLastError() gives the system
// error number (ERROR_ALREADY_EXISTS for an existing entry).
BOOL CreateDirectoryW(LPCWSTR path, void* securityAttributes);
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
DWORD GetLastError();

// Current UTC date and time with milliseconds.
void GetSystemTime(SYSTEMTIME* time);

// A modal message box with one OK button, waiting until it is dismissed: SDL's box where it can
// show one and take the keyboard, else a small window of our own (os/MessageWindow.h). Only
// without a display (or under a headless video driver) does the text go to standard error
// instead, so a headless run never blocks. Returns IDOK.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONERROR = 0x10;
constexpr int IDOK = 1;
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// Whether the environment names a display to open windows on (DISPLAY or WAYLAND_DISPLAY).
bool DisplayNamed();

// Whether an SDL video driver of that name shows nothing a person could see: SDL's
// "offscreen" and "dummy", which the tests ask for. False for no name.
bool IsHeadlessVideoDriver(const char* name);

// Wide text (UTF-32 here) to and from the UTF-8 that file-system calls take. Invalid code
// points become U+FFFD.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// The native path separator, where the original wrote a backslash.
constexpr wchar_t kPathSeparator = L'/';
