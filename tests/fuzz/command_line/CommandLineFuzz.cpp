// Fuzzes the framework's display options: the input split at NUL bytes is an argument list, as
// the process's own arguments arrive, and the whole input is one command-line text split at
// blanks and quotes. Whatever the arguments, the options keep only usable values: a positive
// size, a positive frame count and frame time.
#include "FuzzSupport.h"

#include "framework/CommandLine.h"
#include "os/Os.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::wstring> argumentsAtNul(std::string_view bytes)
{
    std::vector<std::wstring> arguments;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        arguments.push_back(FromUtf8(bytes.substr(start, end - start)));
        start = end + 1;
    }
    return arguments;
}

void checkUsable(const DisplayOptions& options)
{
    if ((options.width && *options.width <= 0) || (options.height && *options.height <= 0))
        kxfuzz::violated("a window size that is not positive");
    if (options.quitAfterFrame && *options.quitAfterFrame <= 0)
        kxfuzz::violated("a frame count that is not positive");
    if (options.constantFrameTime && !(*options.constantFrameTime > 0.0f))
        kxfuzz::violated("a frame time that is not positive");
    if (options.forceWindowed && options.forceFullScreen)
        kxfuzz::violated("windowed and full screen at once");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DisplayOptions fromArguments;
    ApplyDisplayOptions(argumentsAtNul(bytes), fromArguments);
    checkUsable(fromArguments);
    DisplayOptions fromText;
    ApplyDisplayOptions(SplitCommandLine(FromUtf8(bytes)), fromText);
    checkUsable(fromText);
    return 0;
}
