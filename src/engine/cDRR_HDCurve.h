// cDRR_HDCurve: the film's characteristic curve, 256 values from 0 to 1 in a 256 x 1 float
// texture that the film pass samples as "tHD". The engine owns one (m_pHDCurve); the shell
// rebuilds it from the exposure-response dialog's start and end.
#pragma once

#include "gpu/Direct3D.h"

class cDRR_HDCurve {
public:
    static constexpr int kEntries = 256;

    explicit cDRR_HDCurve(IDirect3DDevice9* device);
    ~cDRR_HDCurve();
    cDRR_HDCurve(const cDRR_HDCurve&) = delete;
    cDRR_HDCurve& operator=(const cDRR_HDCurve&) = delete;

    // Creates m_LvlFuncTexture; throws cDRR_Exception (666) on failure.
    void createLevelFunctionTexture();

    // Fills the curve for start and end (either order, any range) and uploads it; throws
    // cDRR_Exception (666) when the texture cannot be locked.
    void buildLUT(int start, int end);

    // The curve's values: 0 below start, a half-period sine from start to end, 1 above end.
    static void fillLevelFunction(int start, int end, float (&curve)[kEntries]);

    IDirect3DDevice9* m_pDevice;
    IDirect3DTexture9* m_LvlFuncTexture;
};
