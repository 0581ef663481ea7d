// Start-up, shut-down and the top-level error report (see MainStartup.h). The framework's own
// teardown (lost and destroyed callbacks, which delete the engine) runs at process exit, after
// the environment and wxWidgets are gone, so those callbacks use neither.
#include "shell/MainStartup.h"

#include "environment/AppEnvironment.h"
#include "shell/MainDevice.h"
#include "shell/MainFrame.h"
#include "shell/MainKeyboard.h"
#include "shell/MainPanel.h"
#include "shell/MainSettings.h"
#include "shell/MainText.h"
#include "framework/DXUT.h"
#include "os/Os.h"

#include <wx/init.h>

namespace {

constexpr const wchar_t* kDataFolderName = L"kmdata-112AE79C-226D-11E1-BBDA-B40A4924019B";
constexpr const wchar_t* kFirstBodyPart = L"skull";
constexpr const wchar_t* kErrorCaption = L"Ombrelune - Kestrelix";

void initEnvironment()
{
    ProductFileRecord productFileRecord(L"Kestrelix", 2, 1, 2, 0, L"Kestrelix");
    ProductRecord productRecord(L"Kestrelix", 2, 1, L"Kestrelix");
    InitEnvironment(productRecord, productFileRecord);
}

void createWindowAndDevice()
{
    const wxString title = g_pAppInfo && g_pAppInfo->m_pProductFileRecord
                               ? g_pAppInfo->m_pProductFileRecord->getSecondName()
                               : wxString();
    wchar_t titleBuffer[kTextSize] = {};
    CopyBounded(titleBuffer, kTextSize, title.wc_str());
    DXUTCreateWindow(titleBuffer);
    DXUTCreateDevice(true, 800, 600);
}

// True when the run ended through the error report.
bool runMainLoop()
{
    try {
        DXUTMainLoop();
    } catch (const cDRR_Exception& e) {
        ReportException(e);
        return true;
    }
    return false;
}

}  // namespace

void SetUpDatasetPath()
{
    const wxFileName found = FindFolderUpward(kDataFolderName);
    CopyBounded(g_dataFolder, kTextSize, found.GetFullPath(wxPATH_NATIVE).wc_str());
    g_datasetPath = g_dataFolder;
    g_datasetPath += kFirstBodyPart;
    g_reloadDataset = true;
}

void RegisterCallbacks()
{
    DXUTSetCallbackD3D9DeviceAcceptable(IsD3D9DeviceAcceptable);
    DXUTSetCallbackD3D9DeviceCreated(OnD3D9CreateDevice);
    DXUTSetCallbackD3D9DeviceReset(OnD3D9ResetDevice);
    DXUTSetCallbackD3D9FrameRender(OnD3D9FrameRender);
    DXUTSetCallbackD3D9DeviceLost(OnD3D9LostDevice);
    DXUTSetCallbackD3D9DeviceDestroyed(OnD3D9DestroyDevice);
    DXUTSetCallbackMsgProc(MsgProc);
    DXUTSetCallbackKeyboard(KeyboardProc);
    DXUTSetCallbackFrameMove(OnFrameMove);
}

void ReportException(const cDRR_Exception& e)
{
    FormatBounded(g_errorText, kErrorTextSize, L"%ls <%ls>", e.m_message, e.m_detail);
    MessageBoxW(nullptr, g_errorText, kErrorCaption, MB_ICONWARNING);
    e.log();
}

void OnFrameMove(double, float, void*) {}

int RunKestrelix()
{
    wxInitialize();
    initEnvironment();
    SetUpDatasetPath();
    RegisterCallbacks();
    DXUTSetCursorSettings(true, true);
    InitApp();
    DXUTInit(true, true, nullptr, false);
    createWindowAndDevice();
    const bool reported = runMainLoop();
    ShutdownEnvironment();
    wxUninitialize();
    // A run that ended in the error report failed, whatever the framework recorded: a
    // launcher or a script must be able to tell it from a normal end.
    return reported ? kExitErrorReported : DXUTGetExitCode();
}
