// Roughened surfaces (Roughness.h): the shape's distance plus a small lattice noise.
#include "Roughness.h"

#include "Tissue.h"

namespace phantom {

namespace {

// The trabecular texture's grain is 2.5 mm; the surface's is finer.
constexpr float kGrainScale = 1.6f;

class RoughenedNode : public ShapeNode {
public:
    RoughenedNode(Shape shape, float amplitude)
        : ShapeNode(shape.bounds().grown(amplitude)), m_shape(std::move(shape)), m_amplitude(amplitude) {}
    // Near the surface the noise moves it; far from it the shape's own lower bound, less the
    // largest displacement, stays a lower bound.
    float evaluate(Vec3 p, bool exact) const override {
        const float d = m_shape.distance(p, exact);
        if (!exact && d > Shape::kCullMargin) return d - m_amplitude;
        return d + m_amplitude * trabecularTexture(p * kGrainScale);
    }

private:
    Shape m_shape;
    float m_amplitude;
};

}  // namespace

Shape roughened(const Shape& shape, float amplitude) {
    if (amplitude == 0) return shape;
    return Shape(std::make_shared<const RoughenedNode>(shape, amplitude));
}

}  // namespace phantom
