// Device acceptance, creation, loss and destruction, and message routing (see MainDevice.h).
// The font lives from device creation to destruction; the sprites and the engine from a reset
// to the next loss, so the engine always goes before the device it was built on.
#include "shell/MainDevice.h"

#include "shell/MainSettings.h"

namespace {

template <class T>
void releaseAndClear(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

}  // namespace

bool IsD3D9DeviceAcceptable(D3DCAPS9* caps, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, bool, void*)
{
    IDirect3D9* d3d = DXUTGetD3D9Object();
    if (!d3d)
        return false;
    if (FAILED(d3d->CheckDeviceFormat(caps->AdapterOrdinal, caps->DeviceType, adapterFormat,
                                      D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE, backBufferFormat)))
        return false;
    return caps->PixelShaderVersion >= D3DPS_VERSION(2, 0);
}

HRESULT OnD3D9CreateDevice(IDirect3DDevice9* device, const D3DSURFACE_DESC*, void*)
{
    HRESULT hr = g_DialogResourceManager.OnD3D9CreateDevice(device);
    if (FAILED(hr))
        return hr;
    hr = D3DXCreateFontW(device, 15, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, L"Arial", &g_pFont);
    if (FAILED(hr))
        return hr;
    return S_OK;
}

void OnD3D9LostDevice(void*)
{
    g_DialogResourceManager.OnD3D9LostDevice();
    if (g_pFont)
        g_pFont->OnLostDevice();
    releaseAndClear(g_pTextSprite);
    releaseAndClear(g_pImageSprite);
    if (g_pEngine) {
        g_pEngine->destroy();
        delete g_pEngine;
        g_pEngine = nullptr;
    }
}

void OnD3D9DestroyDevice(void*)
{
    g_DialogResourceManager.OnD3D9DestroyDevice();
    releaseAndClear(g_pFont);
}

LRESULT MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, bool* noFurtherProcessing, void*)
{
    *noFurtherProcessing = false;
    for (CDXUTDialog* dialog : DialogsInDrawingOrder()) {
        *noFurtherProcessing = dialog->MsgProc(hWnd, msg, wParam, lParam);
        if (*noFurtherProcessing)
            return 0;
    }
    return 0;
}
