// The framework's display options, read from the command line as "-name" or "-name:value".
// Parsing is separate from the framework's state so it can be checked on its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DisplayOptions {
    bool forceWindowed = false;
    bool forceFullScreen = false;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<int> startX;
    std::optional<int> startY;
    bool forceRef = false;                    // Mesa's software rasterizer; the run ends with 10
    std::optional<bool> forceVsync;
    std::optional<float> constantFrameTime;   // seconds per frame, whatever the clock says
    std::optional<int> quitAfterFrame;        // close the window after this many frames
    bool noErrorMsgBoxes = false;             // the framework's own boxes only
    bool noStats = false;
};

// Applies every recognised option of tokens to options, in order (a later one wins). Tokens
// that are not options, unknown names, options meaningless here (adapter, output, forceapi,
// forcehal, forcewarp, the vertex-processing ones, relaunchmce, automation) and malformed
// values are ignored.
void ApplyDisplayOptions(const std::vector<std::wstring>& tokens, DisplayOptions& options);

// Splits a command-line text at blanks; double quotes group a token containing blanks.
std::vector<std::wstring> SplitCommandLine(std::wstring_view text);

// The arguments this process was started with, the program itself left out.
std::vector<std::wstring> ProcessArguments();
