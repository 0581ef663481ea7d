// What all dialogs share on the device: the GUI's GL renderer and its fonts. The program calls
// its four device steps from its own device callbacks; dialogs registered with it draw only
// while its device objects are reset.
#pragma once

#include "gpu/Device.h"

#include <vector>

class CDXUTDialog;

class CDXUTDialogResourceManager {
public:
    CDXUTDialogResourceManager() = default;
    ~CDXUTDialogResourceManager();
    CDXUTDialogResourceManager(const CDXUTDialogResourceManager&) = delete;
    CDXUTDialogResourceManager& operator=(const CDXUTDialogResourceManager&) = delete;

    // Starts the GUI renderer on the device's GL context and loads the dialog font. E_FAIL
    // when the framework's GUI context is missing or the renderer cannot start.
    HRESULT OnD3D9CreateDevice(IDirect3DDevice9* device);
    HRESULT OnD3D9ResetDevice();
    void OnD3D9LostDevice();
    void OnD3D9DestroyDevice();

    // The device while its objects are reset (drawing is possible), else nullptr.
    IDirect3DDevice9* GetDrawingDevice() const { return m_bReset ? m_pDevice : nullptr; }

    void RegisterDialog(CDXUTDialog* dialog);
    void UnregisterDialog(CDXUTDialog* dialog);

private:
    IDirect3DDevice9* m_pDevice = nullptr;
    bool m_bReset = false;
    std::vector<CDXUTDialog*> m_Dialogs;
};
