// Bounded formatting (see MainText.h). vswprintf gives no text at all when the buffer is too
// small, so the text is formatted into a buffer that grows until it fits, then cut.
#include "shell/MainText.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

void FormatBounded(wchar_t* buffer, std::size_t size, const wchar_t* format, ...)
{
    if (size == 0)
        return;
    std::vector<wchar_t> scratch(size + 64);
    for (;;) {
        va_list args;
        va_start(args, format);
        const int written = std::vswprintf(scratch.data(), scratch.size(), format, args);
        va_end(args);
        if (written >= 0 || scratch.size() > (std::size_t{1} << 20))
            break;
        scratch.assign(scratch.size() * 2, L'\0');
    }
    scratch.back() = L'\0';
    CopyBounded(buffer, size, scratch.data());
}

void CopyBounded(wchar_t* buffer, std::size_t size, const wchar_t* text)
{
    if (size == 0)
        return;
    std::size_t i = 0;
    for (; i + 1 < size && text[i] != L'\0'; ++i)
        buffer[i] = text[i];
    buffer[i] = L'\0';
}
