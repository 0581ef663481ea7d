// The shell fixture (see ShellFixture.h).
#include "ShellFixture.h"

#include "environment/AppEnvironment.h"
#include "shell/MainFrame.h"
#include "shell/MainPanel.h"
#include "shell/MainSettings.h"
#include "shell/MainStartup.h"
#include "framework/DXUT.h"
#include "gpu/FaultPlan.h"
#include "os/Os.h"

#include <cstdlib>
#include <memory>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Everything that lives for the whole test process: a home of its own, so the documents folder,
// the error log and the instance lock land in a test folder.
struct ShellProcess {
    // Must stay the first member: the variables below take their values from its path.
    kxtest::TempDir home;
    kxtest::ScopedEnv homeVariable{"HOME", home.path().string()};
    kxtest::ScopedEnv xdgConfig{"XDG_CONFIG_HOME", (home.path() / "config").string()};
    kxtest::ScopedEnv videoDriver{"SDL_VIDEODRIVER", "offscreen"};
    int casesRun = 0;

    // The members are ready before this body runs, so the environment set up here already sees the
    // test's own HOME and the offscreen video driver.
    ShellProcess()
    {
        InitEnvironment(ProductRecord(L"Kestrelix", 2, 1, L"Kestrelix"),
                        ProductFileRecord(L"Kestrelix", 2, 1, 2, 0, L"Kestrelix"));
        SetUpDatasetPath();
        RegisterCallbacks();
        InitApp();
    }
};

// Built on the first call and kept until the process exits, so the home folder outlasts the
// TearDown of the case that uses it.
ShellProcess& process()
{
    static ShellProcess p;
    return p;
}

fs::path executableFolder()
{
    wchar_t path[4096] = {};
    GetModuleFileNameW(nullptr, path, 4096);
    return fs::path(ToUtf8(path)).parent_path();
}

}  // namespace

void ShellTest::SetUp()
{
    // The call to process() also starts the application's environment, which therefore happens
    // before DXUTInit. The count goes up even for a case that is then skipped.
    if (++process().casesRun > 1)
        GTEST_SKIP() << "the shell's state is process-wide: run one case per process (ctest does)";
    ASSERT_TRUE(SUCCEEDED(DXUTInit(false, false, L"-nostats -quitafterframe:3", false)));
    ASSERT_TRUE(SUCCEEDED(DXUTCreateWindow(L"Kestrelix")));
    ASSERT_TRUE(SUCCEEDED(DXUTCreateDevice(true, 800, 600)));
}

void ShellTest::TearDown()
{
    // Planned faults go first, so that they cannot strike during the shutdown below.
    kxgpu::clearFaults();
    kxgpu::stopCounting();
    DXUTShutdown(0);
    // Before wxWidgets goes at the end of main, as the program's tail does.
    ShutdownEnvironment();
}

// Calls the render callback directly, outside the main loop, with a fixed time of 0 and a step of
// 16 ms, so the result does not hang on the clock.
void ShellTest::frame()
{
    OnD3D9FrameRender(DXUTGetD3D9Device(), 0.0, 0.016f, nullptr);
}

unsigned ShellTest::engineScenes()
{
    unsigned scenes = 0;
    // Entries with a null target are left out of the sum: counts of 2 and 1 on real targets and 3
    // on a null one give 3.
    for (const kxgpu::TargetScenes& entry : kxgpu::renderCounters().scenes)
        if (entry.target)
            scenes += entry.scenes;
    return scenes;
}

void ShellTest::moveSlider(CDXUTDialog& dialog, int id, int value)
{
    CDXUTSlider* slider = dialog.GetSlider(id);
    ASSERT_NE(slider, nullptr);
    slider->SetValue(value);
    // The true marks the event as the user's own; DXUT dialogs by default drop events raised by
    // the program. The other helpers pass it for the same reason.
    dialog.SendEvent(EVENT_SLIDER_VALUE_CHANGED, true, slider);
}

// Flips whatever state the box is in, so a second call puts it back. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void ShellTest::toggleCheckBox(CDXUTDialog& dialog, int id)
{
    CDXUTCheckBox* box = dialog.GetCheckBox(id);
    ASSERT_NE(box, nullptr);
    box->SetChecked(!box->GetChecked());
    dialog.SendEvent(EVENT_CHECKBOX_CHANGED, true, box);
}

void ShellTest::selectItem(CDXUTDialog& dialog, int id, unsigned index)
{
    CDXUTComboBox* combo = dialog.GetComboBox(id);
    ASSERT_NE(combo, nullptr);
    combo->SetSelectedByIndex(index);
    dialog.SendEvent(EVENT_COMBOBOX_SELECTION_CHANGED, true, combo);
}

void ShellTest::clickButton(CDXUTDialog& dialog, int id)
{
    CDXUTControl* button = dialog.GetControl(id);
    ASSERT_NE(button, nullptr);
    dialog.SendEvent(EVENT_BUTTON_CLICKED, true, button);
}

fs::path ShellTest::userFolder()
{
    return fs::path(ToUtf8(GetPersonalFolderPath())) / "Quillbrook" / "Kestrelix";
}

// Runs the program through the shell, with folder as working directory, and waits for it. The home
// folder must exist, since standard error is collected there. Paths are put in single quotes and
// so must not contain one; limit is a shell command that runs first and has to succeed.
int RunProgram(const fs::path& folder, const fs::path& home, bool copyProgram, std::string* standardError,
               ProgramDisplay display, const std::string& limit)
{
    const fs::path bin = executableFolder();
    fs::path program = bin / "kestrelix";
    if (copyProgram) {
        fs::copy_file(program, folder / "kestrelix", fs::copy_options::overwrite_existing);
        // An effect file already in the folder is kept, so a test can put its own there before the
        // call.
        fs::copy_file(bin / "ray_04.fxo", folder / "ray_04.fxo", fs::copy_options::skip_existing);
        program = folder / "kestrelix";
    }
    const fs::path errors = home / "stderr.txt";
    // The second form removes both variables, including the offscreen setting this process would
    // otherwise hand down.
    const std::string displayVariables = display == ProgramDisplay::Offscreen
                                             ? "SDL_VIDEODRIVER=offscreen"
                                             : "-u SDL_VIDEODRIVER -u WAYLAND_DISPLAY";
    const std::string command = "cd '" + folder.string() + "' && " + (limit.empty() ? "" : limit + " && ") +
                                "env " + displayVariables + " HOME='" + home.string() + "' XDG_CONFIG_HOME='" +
                                (home / "config").string() + "' timeout 60 '" + program.string() +
                                "' -quitafterframe:3 -nostats 2>'" + errors.string() + "'";
    const int status = std::system(command.c_str());
    *standardError = kxtest::readFileBytes(errors);
    // Takes the exit code out of the wait status, so 0x0300 becomes 3. A run stopped by timeout
    // after 60 seconds gives 124, and -1 means the shell itself did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
