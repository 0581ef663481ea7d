// The dialogs' shared device resources: the GUI renderer and the dialog font.
#include "gui/DialogResourceManager.h"

#include "gui/Dialog.h"
#include "gui/GuiDraw.h"
#include "gui/GuiFonts.h"

#include <imgui.h>

#include <algorithm>

// Holds a counted reference to the device and a list of dialogs it does not own. A successful
// create must come before a reset, which fails without a stored device; a loss or destroy
// withdraws the device from drawing again. On destruction, each dialog still registered is
// detached.
CDXUTDialogResourceManager::~CDXUTDialogResourceManager()
{
    for (CDXUTDialog* dialog : m_Dialogs)
        dialog->DetachManager();
}

HRESULT CDXUTDialogResourceManager::OnD3D9CreateDevice(IDirect3DDevice9* device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    if (!ImGui::GetCurrentContext() || !kxgui::AcquireFont(kxgui::kDialogFontPixels, false) ||
        !kxgui::StartRenderer())
        return E_FAIL;
    // Taking the new reference before dropping the old one keeps the count above zero when the
    // same device is passed again.
    device->AddRef();
    if (m_pDevice)
        m_pDevice->Release();
    m_pDevice = device;
    return S_OK;
}

HRESULT CDXUTDialogResourceManager::OnD3D9ResetDevice()
{
    if (!m_pDevice)
        return D3DERR_INVALIDCALL;
    m_bReset = true;
    return S_OK;
}

void CDXUTDialogResourceManager::OnD3D9LostDevice()
{
    m_bReset = false;
}

void CDXUTDialogResourceManager::OnD3D9DestroyDevice()
{
    m_bReset = false;
    // The renderer stops while the device is still held, because its objects live in that device's
    // GL context.
    kxgui::StopRenderer();
    kxgui::ForgetFonts();
    if (m_pDevice) {
        m_pDevice->Release();
        m_pDevice = nullptr;
    }
}

void CDXUTDialogResourceManager::RegisterDialog(CDXUTDialog* dialog)
{
    if (dialog && std::find(m_Dialogs.begin(), m_Dialogs.end(), dialog) == m_Dialogs.end())
        m_Dialogs.push_back(dialog);
}

void CDXUTDialogResourceManager::UnregisterDialog(CDXUTDialog* dialog)
{
    m_Dialogs.erase(std::remove(m_Dialogs.begin(), m_Dialogs.end(), dialog), m_Dialogs.end());
}
