// The display options: which tokens change what, and that malformed ones change nothing.
#include "framework/CommandLine.h"

#include <gtest/gtest.h>

namespace {

// Each call starts from freshly constructed options, so a field that a test finds set was set by
// the text. Splitting and option reading run together, as one path from text to fields.
DisplayOptions parse(const std::wstring& text)
{
    DisplayOptions options;
    ApplyDisplayOptions(SplitCommandLine(text), options);
    return options;
}

TEST(CommandLine, RecognisedOptionsSetTheirFields)
{
    // The upper-case HEIGHT shows that names match whatever their case. A start position may be
    // negative, while a size may not, as the malformed cases below show.
    const DisplayOptions o = parse(L"-width:1024 -HEIGHT:768 -startx:-20 -starty:5 -forceref -noerrormsgboxes "
                                   L"-nostats -quitafterframe:7 -forcevsync:0 -constantframetime:0.05");
    EXPECT_EQ(o.width, 1024);
    EXPECT_EQ(o.height, 768);
    EXPECT_EQ(o.startX, -20);
    EXPECT_EQ(o.startY, 5);
    EXPECT_TRUE(o.forceRef);
    EXPECT_TRUE(o.noErrorMsgBoxes);
    EXPECT_TRUE(o.noStats);
    EXPECT_EQ(o.quitAfterFrame, 7);
    EXPECT_EQ(o.forceVsync, false);
    // This has to stop the test on failure, because the next line dereferences the optional.
    ASSERT_TRUE(o.constantFrameTime);
    EXPECT_FLOAT_EQ(*o.constantFrameTime, 0.05f);
}

TEST(CommandLine, WindowedAndFullScreenLastOneWins)
{
    // Both orders are tried, so a fixed preference for one of the two modes would fail one half of
    // the test. The later option must also clear the flag set by the earlier one.
    const DisplayOptions full = parse(L"-windowed -fullscreen");
    EXPECT_TRUE(full.forceFullScreen);
    EXPECT_FALSE(full.forceWindowed);
    const DisplayOptions windowed = parse(L"-fullscreen -windowed");
    EXPECT_TRUE(windowed.forceWindowed);
    EXPECT_FALSE(windowed.forceFullScreen);
}

TEST(CommandLine, MalformedUnknownAndMeaninglessOptionsChangeNothing)
{
    const struct {
        const wchar_t* text;
    } cases[] = {
        {L"-width:abc -height:0 -width:-5 -width:12x"},
        {L"-quitafterframe:0 -quitafterframe: -quitafterframe:-1"},
        {L"-forcevsync:2 -constantframetime:fast -constantframetime:-1"},
        {L"-adapter:1 -output:2 -forceapi:9 -forcehal -forcewarp -forcepurehwvp -forcehwvp -forceswvp"},
        {L"-relaunchmce -automation -gtest_filter=* --help width:800 /width:800 -"},
    };
    for (const auto& c : cases) {
        const DisplayOptions o = parse(c.text);
        // For the sizes, the frame count and the frame time this asks whether a value is held at
        // all. A kept -width:0 would therefore fail here too, since an optional holding 0 still
        // converts to true.
        EXPECT_FALSE(o.width || o.height || o.quitAfterFrame || o.forceVsync || o.constantFrameTime) << c.text;
        EXPECT_FALSE(o.forceRef || o.forceWindowed || o.forceFullScreen || o.noErrorMsgBoxes || o.noStats)
            << c.text;
    }
}

TEST(CommandLine, ConstantFrameTimeWithoutValueUsesAThirtiethOfASecond)
{
    // A bare name is not a malformed value: it selects the default step, whereas
    // -constantframetime:fast leaves the field empty.
    const DisplayOptions o = parse(L"-constantframetime");
    ASSERT_TRUE(o.constantFrameTime);
    EXPECT_FLOAT_EQ(*o.constantFrameTime, 0.0333f);
}

TEST(CommandLine, SplitKeepsQuotedBlanksTogether)
{
    // Quotes are dropped and may open in the middle of a token, so -x:"1 2" becomes -x:1 2. Runs
    // of blanks give no tokens, but an empty pair of quotes does give an empty one.
    const std::vector<std::wstring> tokens = SplitCommandLine(L"  a \"b c\"  -x:\"1 2\" \"\"  ");
    const std::vector<std::wstring> expected{L"a", L"b c", L"-x:1 2", L""};
    EXPECT_EQ(tokens, expected);
}

TEST(CommandLine, ProcessArgumentsLeaveOutTheProgram)
{
    // The test binary runs with gtest's own arguments, if any; never with its own path first.
    const std::vector<std::wstring> arguments = ProcessArguments();
    for (const std::wstring& argument : arguments)
        EXPECT_EQ(argument.find(L"test_framework"), std::wstring::npos);
}

}  // namespace
