// The CPU model of the radiograph (see DrrReference.h): rays from the source through each pixel
// centre, the box's entry and exit by slabs, the march's jittered sample comb, the collimated
// field in the plane y = 0, and the film through the detector's projected corners.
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

// Detector corner k (in uV1..uV4 order) projected into the accumulated image's texture space.
struct Point2 {
    double u, v;
};

// Yaw, pitch and roll turn roll first, then pitch, then yaw.
Vec3 rotateDetector(const Setup& setup, const Vec3& p) {
    return aboutX(aboutZ(p, setup.detectorRoll), setup.detectorPitch);
}

std::array<Point2, 4> detectorCorners(const Setup& setup) {
    const Vec3 corners[4] = {{0.5, 0, -0.5}, {-0.5, 0, -0.5}, {-0.5, 0, 0.5}, {0.5, 0, 0.5}};
    const double s = setup.fov / 100.0, t = tanHalfField(setup);
    std::array<Point2, 4> out{};
    for (int k = 0; k < 4; ++k) {
        const Vec3 world = add(rotateDetector(setup, scaled(corners[k], s)), {0.0, -setup.oid / 100.0, 0.0});
        const Vec3 r{world.x, world.y - sourceHeight(setup), world.z};
        const double x = -r.x / (-r.y * t), y = -r.z / (-r.y * t);
        out[static_cast<size_t>(k)] = {(x + 1) * 0.5, 1 - (y + 1) * 0.5};
    }
    return out;
}

Point2 lerp(const Point2& a, const Point2& b, double f) { return {a.u + (b.u - a.u) * f, a.v + (b.v - a.v) * f}; }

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
    const std::array<Point2, 4> v = detectorCorners(setup);
    const std::array<float, 256> curve = filmCurve(setup.curveStart, setup.curveEnd);
    const int n = setup.side;
    auto texel = [&](int x, int y, bool* edge) -> double {
        if (x < 0 || y < 0 || x >= n || y >= n) return 0.0;  // the border outside the image
        const AccumulatedPixel& p = accumulation[static_cast<size_t>(y) * n + x];
        *edge = *edge || p.edge;
        return p.value;
    };
    std::vector<FilmPixel> out(static_cast<size_t>(n) * n);
    for (int fy = 0; fy < n; ++fy) {
        for (int fx = 0; fx < n; ++fx) {
            const double u = (fx + 0.5) / n, w = (fy + 0.5) / n;
            const Point2 p = lerp(lerp(v[0], v[1], u), lerp(v[3], v[2], u), w);
            const double x = p.u * n - 0.5, y = p.v * n - 0.5;
            const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
            const double ax = x - x0, ay = y - y0;
            FilmPixel& pixel = out[static_cast<size_t>(fy) * n + fx];
            double value = (1 - ax) * (1 - ay) * texel(x0, y0, &pixel.edge) + ax * (1 - ay) * texel(x0 + 1, y0, &pixel.edge) +
                           (1 - ax) * ay * texel(x0, y0 + 1, &pixel.edge) + ax * ay * texel(x0 + 1, y0 + 1, &pixel.edge);
            value = std::clamp(value, 0.0, 1.0);
            if (setup.applyFilmCurve) {
                const double c = value * 255.0;
                const int i0 = std::min(static_cast<int>(std::floor(c)), 255), i1 = std::min(i0 + 1, 255);
                value = curve[static_cast<size_t>(i0)] + (curve[static_cast<size_t>(i1)] - curve[static_cast<size_t>(i0)]) * (c - i0);
            }
            pixel.grey = static_cast<float>(value);
        }
    }
    return out;
}

}  // namespace kxref
