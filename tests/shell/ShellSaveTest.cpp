// Saving: the pair of PNG files with their names and sizes and the caption that names the pair
// its latest press wrote; an unmakeable save folder reported in the warning text and the error
// log, and files that cannot be written reported while the run goes on.
#include "ShellFixture.h"

#include "shell/MainControls.h"
#include "shell/MainSettings.h"
#include "shell/MainStartup.h"
#include "engine/cDRR_Exception.h"
#include "os/Os.h"

#include <cstdio>
#include <string>

namespace fs = std::filesystem;

namespace {

// Width and height from a PNG's header chunk.
std::pair<unsigned, unsigned> pngSize(const fs::path& file)
{
    const std::string bytes = kxtest::readFileBytes(file);
    // A PNG opens with an 8-byte signature, a 4-byte chunk length and the 4-byte chunk name, so
    // width starts at 16 and height ends at 24. Shorter or foreign content gives 0 x 0, which
    // matches no expected size.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    // PNG numbers are big-endian: 00 00 03 20 gives 3 * 256 + 32 = 800. Without the unsigned cast
    // a byte of 128 or more could be sign-extended and spoil the higher bits.
    auto word = [&](std::size_t at) {
        unsigned value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return {word(16), word(20)};
}

// Rebuilds the digits in the file names from the program's start time, not from the moment of the
// press. Pairs of one run therefore share them and differ in the _01, _02 part.
std::string stamp()
{
    char text[64];
    const SYSTEMTIME& t = g_startTime;
    std::snprintf(text, sizeof text, "%d%02d%02d%02d%02d%02d%03d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond, t.wMilliseconds);
    return text;
}

}  // namespace

TEST_F(ShellTest, SaveWritesTheScreenAndTheImageAndAdvancesTheCaption)
{
    frame();
    CDXUTButton* save = g_saveDialog.GetButton(IDC_SAVE);
    const std::wstring first = save->GetText();
    // The press just raises the request; the next frame writes the files and clears it.
    clickButton(g_saveDialog, IDC_SAVE);
    EXPECT_TRUE(g_saveRequested);
    EXPECT_EQ(save->GetText(), first) << "the first press names pair 01";
    frame();
    EXPECT_FALSE(g_saveRequested);

    const fs::path folder = userFolder() / "savedimages";
    // The screen file has the back buffer's size, the image file that of the rendered texture, 256
    // at the default resolution.
    EXPECT_EQ(pngSize(folder / (stamp() + "_01_screen.png")), std::make_pair(800u, 600u));
    EXPECT_EQ(pngSize(folder / (stamp() + "_01_image.png")), std::make_pair(256u, 256u));
    // Already the number of the next pair, while the button goes on naming pair 01 until it is
    // pressed again.
    EXPECT_EQ(g_saveCount, 2);

    clickButton(g_saveDialog, IDC_SAVE);
    const std::wstring second = save->GetText();
    EXPECT_NE(second.find(L"_02.png"), std::wstring::npos);
    frame();
    EXPECT_TRUE(fs::exists(folder / (stamp() + "_02_image.png")));
}

TEST_F(ShellTest, UnmakeableSaveFolderIsReportedAndLogged)
{
    frame();
    fs::create_directories(userFolder());
    // A plain file under the folder's name makes creating the folder fail, whatever the user's
    // rights.
    kxtest::writeFileBytes(userFolder() / "savedimages", "a file, not a folder");
    clickButton(g_saveDialog, IDC_SAVE);

    // This failure leaves the frame as an exception, unlike a failed file write. The test catches
    // it to check its fields, then passes it to ReportException itself.
    try {
        frame();
        FAIL() << "the save went through";
    } catch (const cDRR_Exception& e) {
        EXPECT_EQ(e.m_code, 666);
        EXPECT_STREQ(e.m_message, L"Failed to create savedimages directory");
        // Compared as paths, so a doubled separator in the text would not matter.
        EXPECT_EQ(fs::path(ToUtf8(e.m_detail)), userFolder() / "savedimages");
        EXPECT_NE(e.m_result, 0) << "the system's error number";
        ::testing::internal::CaptureStderr();
        ReportException(e);
        const std::string shown = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(shown.find("Ombrelune - Kestrelix: Failed to create savedimages directory <" +
                             (userFolder() / "savedimages").string() + ">"),
                  std::string::npos)
            << shown;
    }
    const std::string log = kxtest::readFileBytes(userFolder() / "error.txt");
    EXPECT_NE(log.find("Failed to create savedimages directory"), std::string::npos);
    EXPECT_EQ(kxtest::readFileBytes(userFolder() / "savedimages"), "a file, not a folder") << "nothing lost";
}

// Folders standing where the two files should go make both writes fail, for root too.
TEST_F(ShellTest, UnwritableFilesAreReportedAndLoggedAndTheRunGoesOn)
{
    frame();
    const fs::path folder = userFolder() / "savedimages";
    const fs::path screen = folder / (stamp() + "_01_screen.png");
    const fs::path image = folder / (stamp() + "_01_image.png");
    // Also creates savedimages itself, so the folder is fine and only the two writes inside it can
    // fail.
    fs::create_directories(screen);
    fs::create_directories(image);
    clickButton(g_saveDialog, IDC_SAVE);

    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(frame());
    const std::string shown = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("Ombrelune - Kestrelix: Failed to save image <" + screen.string() + ", " +
                         image.filename().string() + ">"),
              std::string::npos)
        << shown;
    // A failed pair uses up its number, so the next press goes to 02 and does not meet the same
    // obstacles again.
    EXPECT_EQ(g_saveCount, 2) << "the number advances";
    EXPECT_NE(g_saveButtonText, std::wstring(g_saveDialog.GetButton(IDC_SAVE)->GetText()));

    const std::string log = kxtest::readFileBytes(userFolder() / "error.txt");
    EXPECT_NE(log.find(" 0020 src\\main\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" 0031 Failed to save image\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" 0032 " + screen.string() + ", " + image.filename().string() + "\r\n"), std::string::npos)
        << log;
    EXPECT_TRUE(fs::is_directory(screen) && fs::is_empty(screen)) << "nothing lost";
    // The two blocking folders are the only entries; a partly written temporary file would make it
    // three.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2) << "no leftovers";

    clickButton(g_saveDialog, IDC_SAVE);
    frame();
    EXPECT_TRUE(fs::exists(folder / (stamp() + "_02_screen.png"))) << "the next press saves as usual";
    EXPECT_TRUE(fs::exists(folder / (stamp() + "_02_image.png")));
}

TEST_F(ShellTest, WarningTextIsCutAt255Characters)
{
    // The full text would be 200 + 2 + 200 characters and a closing bracket. Cut at 255 it keeps
    // the message, " <" and 53 characters of the detail, and loses the bracket.
    const std::wstring message(200, L'm');
    const std::wstring detail(200, L'd');
    const cDRR_Exception e(L"src\\main", 1, L"now", 666, 0, message.c_str(), detail.c_str());
    ::testing::internal::CaptureStderr();
    ReportException(e);
    const std::string shown = ::testing::internal::GetCapturedStderr();
    const std::wstring expected = (message + L" <" + detail).substr(0, 255);
    EXPECT_EQ(std::wstring(g_errorText), expected);
    // The newline must follow the cut text directly, which shows that nothing beyond character 255
    // was printed.
    EXPECT_NE(shown.find(ToUtf8(expected) + "\n"), std::string::npos);
}
