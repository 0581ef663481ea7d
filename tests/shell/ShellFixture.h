// The shell as the program runs it, in the test process: the environment, the first data-set
// path, the framework callbacks and the control panel once, then a real framework window and
// device on SDL's offscreen driver. Frames are driven one at a time through the frame
// callback, so a test sees exactly what each frame did. The shell's state is process-wide, so
// every case needs a process of its own, as ctest runs them; a second case in one process is
// skipped rather than run on another case's leftovers.
#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class CDXUTControl;
class CDXUTDialog;
struct IDirect3DSurface9;

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // One frame through the program's frame callback.
    static void frame();
    // Scenes begun on the engine's render targets since the counters were started.
    static unsigned engineScenes();
    // A control of a dialog worked as the user would: its value set, then its event raised as
    // user input, so the handler that InitApp gave the dialog runs.
    static void moveSlider(CDXUTDialog& dialog, int id, int value);
    static void toggleCheckBox(CDXUTDialog& dialog, int id);
    static void selectItem(CDXUTDialog& dialog, int id, unsigned index);
    static void clickButton(CDXUTDialog& dialog, int id);
    // The per-user folder (documents/Quillbrook/Kestrelix) of this test run.
    static std::filesystem::path userFolder();
};

// Where the program runs: on SDL's offscreen driver, or on the X display that DISPLAY names in
// the test's environment, with no driver asked for and no Wayland display.
enum class ProgramDisplay { Offscreen, X11 };

// Runs the kestrelix beside the test executable in folder (a copy there when copyProgram, with
// the built effect file unless folder holds one already), with HOME set, for at most 60
// seconds, after `limit` (a shell command such as "ulimit -v 4194304", or nothing); returns its
// exit code and fills its standard error.
int RunProgram(const std::filesystem::path& folder, const std::filesystem::path& home, bool copyProgram,
               std::string* standardError, ProgramDisplay display = ProgramDisplay::Offscreen,
               const std::string& limit = {});
