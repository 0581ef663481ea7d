// cDRR_LUT_ILS: the per-pixel ray-step table, m_dimension x m_dimension jittered step lengths in
// a float texture that the ray march samples as "tILS". Each step is the reciprocal of the
// volume's largest side, jittered by up to 5 % with draws from the process-wide CrtRand. The
// engine owns one (m_pILS) and rebuilds it at every volume load.
#pragma once

#include "gpu/Direct3D.h"

class cDRR_LUT_ILS {
public:
    cDRR_LUT_ILS(IDirect3DDevice9* device, int dimension);
    ~cDRR_LUT_ILS();
    cDRR_LUT_ILS(const cDRR_LUT_ILS&) = delete;
    cDRR_LUT_ILS& operator=(const cDRR_LUT_ILS&) = delete;

    // Creates m_Texture at m_dimension x m_dimension; throws cDRR_Exception (10020) on failure.
    void createTexture();

    // Fills the table for a volume of width x height x depth voxels; throws cDRR_Exception
    // (10020) when the texture cannot be locked.
    void buildLUT(int width, int height, int depth, float scale);

    // One texel: the step jittered by a draw r of 0..32767.
    static float jitteredStep(int r, float step);

    IDirect3DDevice9* m_pDevice;
    IDirect3DTexture9* m_Texture;
    int m_dimension;
};
