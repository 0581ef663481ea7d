// The CPU model of the radiograph (see DrrReference.h): rays from the source through each pixel
// centre, the box's entry and exit by slabs, the march's jittered sample comb, the collimated
// field in the plane y = 0, and the film from each film pixel's point on the tilted detector.
#include "DrrReference.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kxref {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Ray {
    Vec3 origin;
    Vec3 direction;
};

Vec3 add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 scaled(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double length(const Vec3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

double sourceHeight(const Setup& setup) { return (setup.sid - setup.oid) / 100.0; }
double tanHalfField(const Setup& setup) { return setup.fov / (2.0 * setup.sid); }

// Normalised device coordinates of a point of the target given in pixels (y down).
double ndcX(const Setup& setup, double px) { return (px / setup.side) * 2.0 - 1.0; }
double ndcY(const Setup& setup, double py) { return 1.0 - (py / setup.side) * 2.0; }

// The ray through a point of the target: the view looks down -y with screen right along -x and
// screen up along -z.
Ray rayThrough(const Setup& setup, double px, double py) {
    const double t = tanHalfField(setup);
    return {{0.0, sourceHeight(setup), 0.0}, {-ndcX(setup, px) * t, -1.0, -ndcY(setup, py) * t}};
}

bool insideField(const Setup& setup, double px, double py) {
    const Ray ray = rayThrough(setup, px, py);
    const double s = ray.origin.y;  // the direction's y is -1
    if (s <= 0.0) return false;     // the field's plane lies behind the source: no ray is marched
    const double x = ray.origin.x + s * ray.direction.x;
    const double z = ray.origin.z + s * ray.direction.z;
    if (setup.collimatorShape == 0) {
        const double ex = x / setup.collX, ez = z / setup.collY;
        return ex * ex + ez * ez <= 1.0;
    }
    return std::abs(x) <= setup.collX && std::abs(z) <= setup.collY;
}

// Slab intersection with the box centred on the origin; false when the ray misses.
bool boxInterval(const Setup& setup, const Ray& ray, double* enter, double* leave) {
    const double o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const double d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    const double h[3] = {setup.boxSize.x / 2, setup.boxSize.y / 2, setup.boxSize.z / 2};
    double near = 0.0, far = std::numeric_limits<double>::infinity();
    for (int a = 0; a < 3; ++a) {
        if (std::abs(d[a]) < 1e-12) {
            if (std::abs(o[a]) > h[a]) return false;
            continue;
        }
        double s1 = (-h[a] - o[a]) / d[a], s2 = (h[a] - o[a]) / d[a];
        if (s1 > s2) std::swap(s1, s2);
        near = std::max(near, s1);
        far = std::min(far, s2);
    }
    *enter = near;
    *leave = far;
    return far > near;
}

// Volume texture coordinate of a world point: v runs from the box's top face downwards.
Vec3 textureCoordinate(const Setup& setup, const Vec3& p) {
    return {(setup.boxOffset.x + p.x + setup.boxSize.x / 2) / setup.boxExtent.x,
            (setup.boxOffset.y + setup.boxSize.y / 2 - p.y) / setup.boxExtent.y,
            (setup.boxOffset.z + p.z + setup.boxSize.z / 2) / setup.boxExtent.z};
}

struct TextureRay {
    Vec3 entry;
    Vec3 direction;  // unit
    float length = 0;
};

// Rotations of row vectors in the scene's left-handed frame, angles in degrees.
Vec3 aboutZ(const Vec3& p, double degrees) {
    const double c = std::cos(degrees * kPi / 180.0), s = std::sin(degrees * kPi / 180.0);
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}
Vec3 aboutX(const Vec3& p, double degrees) {
    const double c = std::cos(degrees * kPi / 180.0), s = std::sin(degrees * kPi / 180.0);
    return {p.x, p.y * c - p.z * s, p.y * s + p.z * c};
}
Vec3 aboutY(const Vec3& p, double degrees) {
    const double c = std::cos(degrees * kPi / 180.0), s = std::sin(degrees * kPi / 180.0);
    return {p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
}

// From the world into the turned box's own frame: the volume's rotation undone.
Vec3 intoBox(const Setup& setup, const Vec3& p) {
    return aboutZ(aboutX(aboutY(p, -setup.volumeYaw), -setup.volumePitch), -setup.volumeRoll);
}

bool textureRay(const Setup& setup, int px, int py, TextureRay* out) {
    const Ray world = rayThrough(setup, px + 0.5, py + 0.5);
    const Ray ray{intoBox(setup, world.origin), intoBox(setup, world.direction)};
    double enter = 0, leave = 0;
    if (!boxInterval(setup, ray, &enter, &leave)) return false;
    const Vec3 a = textureCoordinate(setup, add(ray.origin, scaled(ray.direction, enter)));
    const Vec3 b = textureCoordinate(setup, add(ray.origin, scaled(ray.direction, leave)));
    const Vec3 chord{b.x - a.x, b.y - a.y, b.z - a.z};
    const double l = length(chord);
    if (l <= 0) return false;
    *out = {a, scaled(chord, 1.0 / l), static_cast<float>(l)};
    return true;
}

float samplePhase(const Setup& setup, const Volume& volume, int px, int py) {
    const int n = setup.stepTableSide;
    const float step = setup.stepTable[static_cast<size_t>((py % n) * n + (px % n))];
    const float largest = static_cast<float>(std::max({volume.width, volume.height, volume.depth}));
    return std::clamp((step * largest - 0.95f) * 10.0f, 0.0f, 0.999f);
}

double physicalStepWeight(const Setup& setup, const Vec3& direction) {
    const double largest = std::max({setup.boxSize.x, setup.boxSize.y, setup.boxSize.z});
    const Vec3 relative{direction.x * setup.boxSize.x / largest, direction.y * setup.boxSize.y / largest,
                        direction.z * setup.boxSize.z / largest};
    return length(relative) / length(direction);
}

// The engine's march: passes x samples along the ray, in single precision as it computes them.
float march(const Setup& setup, const Volume& volume, const TextureRay& ray, float phase) {
    const int samples = setup.accumulationMode == 2 ? 8 : 12;
    const float segment = 1.7321f / static_cast<float>(setup.passes);
    const float delta = segment / static_cast<float>(samples);
    double sum = 0.0, brightest = 0.0;
    float start = 0.0f;
    for (int i = 0; i < setup.passes; ++i) {
        for (int k = 0; k < samples; ++k) {
            const float t = start + (static_cast<float>(k) + phase) * delta;
            if (t > ray.length) continue;
            const Vec3 p = add(ray.entry, scaled(ray.direction, t));
            const double value = volume.sample(p.x, p.y, p.z);
            sum += value;
            brightest = std::max(brightest, value);
        }
        start = start + segment;
    }
    if (setup.accumulationMode == 2) return static_cast<float>(brightest * setup.intensity);
    return static_cast<float>(sum * physicalStepWeight(setup, ray.direction) * setup.intensity);
}

// Roll about z first, then pitch about x, as the yaw-pitch-roll rotation of a row vector turns.
Vec3 rotateDetector(const Setup& setup, const Vec3& p) {
    return aboutX(aboutZ(p, setup.detectorRoll), setup.detectorPitch);
}

double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 difference(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The detector in the world: its centre below the volume, the directions in which the film's
// columns (corner 1 to corner 2, the detector's -x) and rows (corner 1 to corner 4, its +z) run,
// its normal, and its side.
struct Detector {
    Vec3 centre, across, down, normal;
    double side;
};

Detector detector(const Setup& setup) {
    return {{0.0, -setup.oid / 100.0, 0.0},
            rotateDetector(setup, {-1.0, 0.0, 0.0}),
            rotateDetector(setup, {0.0, 0.0, 1.0}),
            rotateDetector(setup, {0.0, 1.0, 0.0}),
            setup.fov / 100.0};
}

Vec3 source(const Setup& setup) { return {0.0, sourceHeight(setup), 0.0}; }

// The world point of the detector that film coordinate (u, w) shows, (0, 0) at corner 1.
Vec3 detectorPoint(const Detector& d, double u, double w) {
    return add(d.centre, add(scaled(d.across, (u - 0.5) * d.side), scaled(d.down, (w - 0.5) * d.side)));
}

// Where the ray from the source in direction r falls in the accumulated image, in pixels (pixel i
// spans i to i + 1); false when r points away from the view, which looks down -y.
bool accumulatedPosition(const Setup& setup, const Vec3& r, Point2* out) {
    if (r.y >= 0.0) return false;
    const double t = tanHalfField(setup);
    const double ndcX = (r.x / r.y) / t, ndcY = (r.z / r.y) / t;  // screen right = -x, up = -z
    *out = {(ndcX + 1.0) * 0.5 * setup.side, (1.0 - ndcY) * 0.5 * setup.side};
    return true;
}

// An accumulated value between pixel centres: the four nearest pixels, each saturated to the
// film's range first as an 8-bit target would hold it, interpolated bilinearly; black outside.
double saturatedBilinear(const Setup& setup, const std::vector<AccumulatedPixel>& accumulation, const Point2& p,
                         bool* edge) {
    const int n = setup.side;
    const double x = p.u - 0.5, y = p.v - 0.5;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const double ax = x - x0, ay = y - y0;
    double value = 0.0;
    for (int corner = 0; corner < 4; ++corner) {
        const int dx = corner & 1, dy = corner >> 1;
        const int tx = x0 + dx, ty = y0 + dy;
        if (tx < 0 || ty < 0 || tx >= n || ty >= n) continue;
        const AccumulatedPixel& texel = accumulation[static_cast<size_t>(ty) * n + tx];
        *edge = *edge || texel.edge;
        value += (dx ? ax : 1 - ax) * (dy ? ay : 1 - ay) * std::clamp<double>(texel.value, 0.0, 1.0);
    }
    return value;
}

double throughFilmCurve(const std::array<float, 256>& curve, double value) {
    const double c = value * 255.0;
    const int i0 = std::min(static_cast<int>(std::floor(c)), 255), i1 = std::min(i0 + 1, 255);
    return curve[static_cast<size_t>(i0)] + (curve[static_cast<size_t>(i1)] - curve[static_cast<size_t>(i0)]) * (c - i0);
}

}  // namespace

float Volume::voxel(int x, int y, int z) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    z = std::clamp(z, 0, depth - 1);
    return values[(static_cast<size_t>(z) * height + y) * width + x];
}

float Volume::sample(double u, double v, double w) const {
    const double x = u * width - 0.5, y = v * height - 0.5, z = w * depth - 0.5;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y)),
              z0 = static_cast<int>(std::floor(z));
    const double fx = x - x0, fy = y - y0, fz = z - z0;
    double result = 0.0;
    for (int c = 0; c < 8; ++c) {
        const int dx = c & 1, dy = (c >> 1) & 1, dz = (c >> 2) & 1;
        const double weight = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy) * (dz ? fz : 1 - fz);
        result += weight * voxel(x0 + dx, y0 + dy, z0 + dz);
    }
    return static_cast<float>(result);
}

double chordLength(const Setup& setup, int px, int py) {
    TextureRay ray;
    return textureRay(setup, px, py, &ray) ? ray.length : 0.0;
}

std::vector<AccumulatedPixel> accumulate(const Setup& setup, const Volume& volume) {
    std::vector<AccumulatedPixel> image(static_cast<size_t>(setup.side) * setup.side);
    for (int py = 0; py < setup.side; ++py) {
        for (int px = 0; px < setup.side; ++px) {
            AccumulatedPixel& pixel = image[static_cast<size_t>(py) * setup.side + px];
            const double cx = px + 0.5, cy = py + 0.5;
            pixel.inField = insideField(setup, cx, cy);
            for (int corner = 0; corner < 4 && !pixel.edge; ++corner)
                pixel.edge = insideField(setup, cx + (corner & 1 ? 1.5 : -1.5), cy + (corner & 2 ? 1.5 : -1.5)) !=
                             pixel.inField;
            TextureRay ray;
            if (pixel.inField && setup.passes > 0 && textureRay(setup, px, py, &ray))
                pixel.value = march(setup, volume, ray, samplePhase(setup, volume, px, py));
        }
    }
    return image;
}

std::array<float, 256> filmCurve(int start, int end) {
    std::array<float, 256> curve{};
    for (int i = 0; i < 256; ++i) {
        if (i < start) curve[static_cast<size_t>(i)] = 0.0f;
        else if (i > end) curve[static_cast<size_t>(i)] = 1.0f;
        else {
            const double t = end == start ? 1.0 : double(i - start) / (end - start);
            curve[static_cast<size_t>(i)] = static_cast<float>((std::sin((t - 0.5) * kPi) + 1) * 0.5);
        }
    }
    return curve;
}

std::vector<FilmPixel> film(const Setup& setup, const std::vector<AccumulatedPixel>& accumulation) {
    const Detector d = detector(setup);
    const Vec3 s = source(setup);
    const std::array<float, 256> curve = filmCurve(setup.curveStart, setup.curveEnd);
    const int n = setup.side;
    std::vector<FilmPixel> out(static_cast<size_t>(n) * n);
    for (int fy = 0; fy < n; ++fy) {
        for (int fx = 0; fx < n; ++fx) {
            FilmPixel& pixel = out[static_cast<size_t>(fy) * n + fx];
            const Vec3 ray = difference(detectorPoint(d, (fx + 0.5) / n, (fy + 0.5) / n), s);
            Point2 p{};
            if (!accumulatedPosition(setup, ray, &p)) continue;  // no ray of the view reaches it
            double value = saturatedBilinear(setup, accumulation, p, &pixel.edge);
            if (setup.applyFilmCurve) value = throughFilmCurve(curve, value);
            pixel.grey = static_cast<float>(value);
        }
    }
    return out;
}

Point2 filmPosition(const Setup& setup, const Vec3& world) {
    const Detector d = detector(setup);
    const Vec3 s = source(setup);
    const Vec3 ray = difference(world, s);
    const Vec3 onDetector = add(s, scaled(ray, dot(d.normal, difference(d.centre, s)) / dot(d.normal, ray)));
    const Vec3 inPlane = difference(onDetector, d.centre);
    return {(0.5 + dot(inPlane, d.across) / d.side) * setup.side, (0.5 + dot(inPlane, d.down) / d.side) * setup.side};
}

Vec3 worldPoint(const Setup& setup, const Vec3& t) {
    const Vec3 inBox{t.x * setup.boxExtent.x - setup.boxOffset.x - setup.boxSize.x / 2,
                     setup.boxOffset.y + setup.boxSize.y / 2 - t.y * setup.boxExtent.y,
                     t.z * setup.boxExtent.z - setup.boxOffset.z - setup.boxSize.z / 2};
    return aboutY(aboutX(aboutZ(inBox, setup.volumeRoll), setup.volumePitch), setup.volumeYaw);
}

}  // namespace kxref
