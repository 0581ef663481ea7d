// Bounded wide formatting for the shell's fixed-size texts (labels, file names, the warning
// box): the result is cut to the buffer and always terminated, never overrun.
#pragma once

#include <cstddef>

// printf-style; wide texts are passed as %ls.
void FormatBounded(wchar_t* buffer, std::size_t size, const wchar_t* format, ...);

// Copies at most size - 1 characters of text and terminates.
void CopyBounded(wchar_t* buffer, std::size_t size, const wchar_t* text);
