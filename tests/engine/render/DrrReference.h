// An independent CPU model of the radiograph, to check the engine's GPU passes against. It shares
// no code with the engine or its shaders: the source, the rays, the box, the collimated field and
// the detector are worked out here from the scene's description (source on the y axis looking
// down -y, screen right = world -x, screen up = world -z), with plain double arithmetic where the
// engine's rounding does not matter and the engine's single-precision steps where it does (the
// march's sample positions).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kxref {

// The uploaded 8-bit volume as values 0..1, x fastest, sampled like a linear, clamped 3-D texture.
struct Volume {
    int width = 0, height = 0, depth = 0;
    std::vector<float> values;

    float voxel(int x, int y, int z) const;
    // Trilinear at a texture coordinate (texel centres at (i + 0.5) / n, edges clamped).
    float sample(double u, double v, double w) const;
};

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

// Everything the engine's render reads, in the program's own units.
struct Setup {
    int side = 256;                      // render-target side in pixels
    int fov = 25, sid = 100, oid = 0;    // user units
    int detectorPitch = 0, detectorRoll = 0;  // whole degrees
    float volumeYaw = 0, volumePitch = 0, volumeRoll = 0;  // the patient's rotation, degrees
    Vec3 boxExtent{0.25, 0.25, 0.25};
    Vec3 boxSize{0.25, 0.25, 0.25};
    Vec3 boxOffset{0, 0, 0};
    int passes = 25;
    float intensity = 0.05f;
    int accumulationMode = 0;            // 0 sum, 2 maximum
    int collimatorShape = 1;             // 0 round, otherwise rectangular
    double collX = 0.3, collY = 0.3;     // scene units
    bool applyFilmCurve = false;
    int curveStart = 5, curveEnd = 250;
    std::vector<float> stepTable;        // the engine's ray-step table, row by row
    int stepTableSide = 64;
};

// One pixel of the accumulation image. `edge` marks pixels whose field membership differs within
// a pixel or so of their centre, where the fan's polygon and rasterisation may decide otherwise.
struct AccumulatedPixel {
    float value = 0;
    bool inField = false;
    bool edge = false;
};

std::vector<AccumulatedPixel> accumulate(const Setup& setup, const Volume& volume);

// One film pixel: its grey value before the tint, and whether it reads an edge pixel.
struct FilmPixel {
    float grey = 0;
    bool edge = false;
};

// The film through the detector's projected corners, from the accumulated values.
std::vector<FilmPixel> film(const Setup& setup, const std::vector<AccumulatedPixel>& accumulation);

// The film curve's 256 entries, from its definition.
std::array<float, 256> filmCurve(int start, int end);

// The texture-space chord of a pixel's ray through the box (0 when it misses).
double chordLength(const Setup& setup, int px, int py);

}  // namespace kxref
