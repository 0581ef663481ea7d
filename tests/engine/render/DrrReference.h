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

// The film from the geometry alone: for each film pixel, its point on the (pitched and rolled)
// detector in the world, the ray from the source through that point, and the accumulated image
// where that ray falls. The four pixels around it are each saturated to 0..1 first, as an 8-bit
// target would hold them, then interpolated bilinearly; black outside the image and for a
// detector point that no ray of the view reaches.
std::vector<FilmPixel> film(const Setup& setup, const std::vector<AccumulatedPixel>& accumulation);

struct Point2 {
    double u = 0, v = 0;
};

// Where the ray from the source through a world point meets the detector, in film pixels
// (pixel i spans i to i + 1, row 0 at the top).
Point2 filmPosition(const Setup& setup, const Vec3& world);

// The world point at a volume texture coordinate, with the patient's rotation.
Vec3 worldPoint(const Setup& setup, const Vec3& textureCoordinate);

// The film curve's 256 entries, from its definition.
std::array<float, 256> filmCurve(int start, int end);

// The texture-space chord of a pixel's ray through the box (0 when it misses).
double chordLength(const Setup& setup, int px, int py);

}  // namespace kxref
