// Display options from the command line. The names are the original framework's; values are
// parsed strictly, so "-width:abc" changes nothing rather than giving a zero-wide window.
#include "framework/CommandLine.h"

#include "os/Os.h"

#include <algorithm>
#include <charconv>
#include <cwctype>
#include <fstream>
#include <iterator>

namespace {

// Turns command-line text into display options in two independent steps. SplitCommandLine() and
// ProcessArguments() produce tokens, from a string or from the running process.
// ApplyDisplayOptions() then splits each token into a name and a value and writes the matching
// field. Tokens are applied in order onto the caller's options, so a later one overrides an
// earlier one, and unknown names or bad values leave the fields as they were.
struct Option {
    std::wstring name;   // lower case
    std::wstring value;  // empty without ":value"
    // Tells "-constantframetime", which takes a default, from "-constantframetime:", whose empty
    // value is refused.
    bool hasValue = false;
};

std::optional<Option> splitOption(const std::wstring& token)
{
    if (token.size() < 2 || token[0] != L'-')
        return std::nullopt;
    Option option;
    // Only the first colon separates: "-width:800" has it at 6, giving the name "width" and the
    // value "800". Later colons stay in the value.
    const std::size_t colon = token.find(L':');
    option.name = token.substr(1, colon == std::wstring::npos ? std::wstring::npos : colon - 1);
    std::transform(option.name.begin(), option.name.end(), option.name.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    if (colon != std::wstring::npos) {
        option.value = token.substr(colon + 1);
        option.hasValue = true;
    }
    return option;
}

std::optional<int> parseInt(const std::wstring& text)
{
    if (text.empty())
        return std::nullopt;
    try {
        std::size_t used = 0;
        const long value = std::stol(text, &used, 10);
        // stol stops at the first character it cannot use, so "640px" is refused because only 3 of
        // 5 characters were read. The range check matters where long is wider than int.
        if (used != text.size() || value < INT32_MIN || value > INT32_MAX)
            return std::nullopt;
        return static_cast<int>(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<float> parseSeconds(const std::wstring& text)
{
    // from_chars ignores the locale: a German locale must not turn "0.05" into 0.
    const std::string narrow = ToUtf8(text);
    float value = 0.0f;
    const char* end = narrow.data() + narrow.size();
    const auto [ptr, error] = std::from_chars(narrow.data(), end, value);
    // The whole text must be consumed, so "0.05s" is refused, as is an empty value.
    if (error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

void applyOne(const Option& option, DisplayOptions& options)
{
    const std::wstring& n = option.name;
    if (n == L"windowed") {
        // The two window modes clear each other, so the last one given wins and both are never
        // left set by these options.
        options.forceWindowed = true;
        options.forceFullScreen = false;
    } else if (n == L"fullscreen") {
        options.forceFullScreen = true;
        options.forceWindowed = false;
    } else if (n == L"forceref") {
        options.forceRef = true;
    } else if (n == L"noerrormsgboxes") {
        options.noErrorMsgBoxes = true;
    } else if (n == L"nostats") {
        options.noStats = true;
    } else if (n == L"width" || n == L"height" || n == L"startx" || n == L"starty") {
        const std::optional<int> value = parseInt(option.value);
        if (!value)
            return;
        // Sizes must be positive, but a start position may be zero or negative.
        if ((n == L"width" || n == L"height") && *value <= 0)
            return;
        (n == L"width" ? options.width : n == L"height" ? options.height
                                     : n == L"startx" ? options.startX
                                                      : options.startY) = value;
    } else if (n == L"quitafterframe") {
        const std::optional<int> value = parseInt(option.value);
        if (value && *value > 0)
            options.quitAfterFrame = value;
    } else if (n == L"forcevsync") {
        const std::optional<int> value = parseInt(option.value);
        // Only 0 and 1 count; any other number leaves the setting untouched rather than being read
        // as true.
        if (value && (*value == 0 || *value == 1))
            options.forceVsync = *value == 1;
    } else if (n == L"constantframetime") {
        // Without a value the original steps by a thirtieth of a second.
        const std::optional<float> value = option.hasValue ? parseSeconds(option.value) : 0.0333f;
        if (value && *value > 0.0f)
            options.constantFrameTime = value;
    }
}

}  // namespace

void ApplyDisplayOptions(const std::vector<std::wstring>& tokens, DisplayOptions& options)
{
    for (const std::wstring& token : tokens)
        if (const std::optional<Option> option = splitOption(token))
            applyOne(*option, options);
}

// Quotes group and are dropped: -name:"a b" becomes the single token -name:a b. A backslash has no
// special meaning, and an unclosed quote runs to the end of the text.
std::vector<std::wstring> SplitCommandLine(std::wstring_view text)
{
    std::vector<std::wstring> tokens;
    std::wstring current;
    bool quoted = false;
    bool inToken = false;
    for (wchar_t c : text) {
        if (c == L'"') {
            quoted = !quoted;
            // Set by the quote itself, so that "" yields an empty token instead of vanishing.
            inToken = true;
        } else if (!quoted && std::iswspace(c)) {
            if (inToken)
                tokens.push_back(current);
            current.clear();
            inToken = false;
        } else {
            current.push_back(c);
            inToken = true;
        }
    }
    if (inToken)
        tokens.push_back(current);
    return tokens;
}

// The kernel separates the arguments with NUL bytes, so spaces inside one survive and no quoting
// rules apply. If the file cannot be read, the result is empty.
std::vector<std::wstring> ProcessArguments()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::wstring> arguments;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\0', start);
        // A last argument without its closing NUL is still taken.
        if (end == std::string::npos)
            end = bytes.size();
        arguments.push_back(FromUtf8(std::string_view(bytes).substr(start, end - start)));
        start = end + 1;
    }
    // The first entry is the program's own name, not an option.
    if (!arguments.empty())
        arguments.erase(arguments.begin());
    return arguments;
}
