// The mappings from the control panel's sliders to the engine's settings: the energy slider's
// position to kV and to the volume's intensity window (cDRR_VDS::setTransfer), the intensity
// slider to the engine's intensity (cDRR_Engine::m_intensity), and the collimation sliders'
// thousandths to scene units (cDRR_Engine::m_collimatorScale). The program's handlers and
// tools/drr_render both call these, so a rendered set-up means the same from either.
#pragma once

// The intensity window for one beam energy, as cDRR_VDS::setTransfer takes it.
struct BeamWindow {
    int low;
    int high;
    bool exponential;
    bool out16;
};

// 45 kV at position 0, 5 kV more per step: 120 kV at 15.
int BeamEnergyKv(int position);

// The window for a beam energy: the low end falls and the high end rises with the kV; always
// exponential, 8-bit output.
BeamWindow BeamEnergyWindow(int kv);

// The engine intensity for an intensity slider value: 20 x 6e-6 x (value / 10)^3.7, each step in
// double precision rounded to float (50 gives 0.046277542).
float ExposureFromIntensity(int intensity);

// Collimation is kept in scene units and shown in thousandths: v / 1000 in double precision,
// stored as float; back by rounding to the nearest whole number.
float CollimationFromThousandths(int thousandths);
int CollimationThousandths(float setting);
