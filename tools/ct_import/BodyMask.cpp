// The body's mask and the clearing around it (BodyMask.h).
#include "BodyMask.h"

#include <cstdint>
#include <vector>

namespace ctimport {

namespace {

constexpr int kBodyThresholdHu = -500;

using Mask = std::vector<std::uint8_t>;

// Grows the region of `inside` voxels that holds `seed` and marks it with `label`, visiting
// the six face neighbours (four when `inPlane`, which keeps the search inside seed's slice).
// Returns the region's voxel count.
size_t growRegion(const phantom::HuVolume& v, const Mask& inside, size_t seed, std::int32_t label, bool inPlane,
                  std::vector<std::int32_t>& labels, std::vector<size_t>& stack) {
    const size_t strideY = static_cast<size_t>(v.width), strideZ = strideY * static_cast<size_t>(v.height);
    size_t count = 0;
    labels[seed] = label;
    stack.assign(1, seed);
    while (!stack.empty()) {
        const size_t at = stack.back();
        stack.pop_back();
        ++count;
        const int x = static_cast<int>(at % strideY), y = static_cast<int>(at / strideY % v.height);
        const int z = static_cast<int>(at / strideZ);
        auto visit = [&](bool exists, size_t next) {
            if (exists && inside[next] && labels[next] == 0) {
                labels[next] = label;
                stack.push_back(next);
            }
        };
        visit(x > 0, at - 1);
        visit(x + 1 < v.width, at + 1);
        visit(y > 0, at - strideY);
        visit(y + 1 < v.height, at + strideY);
        if (inPlane) continue;
        visit(z > 0, at - strideZ);
        visit(z + 1 < v.depth, at + strideZ);
    }
    return count;
}

Mask largestDenseRegion(const phantom::HuVolume& v) {
    Mask dense(v.hu.size());
    for (size_t i = 0; i < v.hu.size(); ++i) dense[i] = v.hu[i] > kBodyThresholdHu;
    std::vector<std::int32_t> labels(v.hu.size(), 0);
    std::vector<size_t> stack;
    std::int32_t next = 0, largest = 0;
    size_t largestCount = 0;
    for (size_t i = 0; i < v.hu.size(); ++i) {
        if (!dense[i] || labels[i] != 0) continue;
        const size_t count = growRegion(v, dense, i, ++next, false, labels, stack);
        if (count > largestCount) {
            largestCount = count;
            largest = next;
        }
    }
    if (largestCount == 0) throw CtImportError("no voxel is denser than -500 HU: the volume holds no body");
    Mask body(v.hu.size());
    for (size_t i = 0; i < v.hu.size(); ++i) body[i] = labels[i] == largest;
    return body;
}

// In each axial slice, what the air around the body cannot reach from the slice's edge is a
// pocket inside the body.
void fillEnclosedPockets(const phantom::HuVolume& v, Mask& body) {
    Mask outside(body.size());
    for (size_t i = 0; i < body.size(); ++i) outside[i] = !body[i];
    std::vector<std::int32_t> reached(body.size(), 0);
    std::vector<size_t> stack;
    for (int z = 0; z < v.depth; ++z)
        for (int y = 0; y < v.height; ++y)
            for (int x = 0; x < v.width; ++x) {
                const bool edge = x == 0 || y == 0 || x + 1 == v.width || y + 1 == v.height;
                const size_t i = v.index(x, y, z);
                if (edge && outside[i] && reached[i] == 0) growRegion(v, outside, i, 1, true, reached, stack);
            }
    for (size_t i = 0; i < body.size(); ++i)
        if (reached[i] == 0) body[i] = 1;
}

}  // namespace

void clearOutsideBody(phantom::HuVolume& volume) {
    Mask body = largestDenseRegion(volume);
    fillEnclosedPockets(volume, body);
    for (size_t i = 0; i < volume.hu.size(); ++i)
        if (!body[i]) volume.hu[i] = -1024;
}

}  // namespace ctimport
