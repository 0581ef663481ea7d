// CT numbers (Hounsfield units) of the tissues the phantoms are made of, and the layered model
// a body part is described by: later layers cover earlier ones where their shapes overlap.
#pragma once

#include "Sdf.h"

#include <vector>

namespace phantom {

namespace hu {
constexpr float kAir = -1000;
constexpr float kLung = -850;
constexpr float kFat = -100;
constexpr float kMarrow = -30;  // fatty marrow in the shafts of long bones
constexpr float kBrain = 35;
constexpr float kSoftTissue = 40;
constexpr float kMuscle = 50;
constexpr float kSkin = 30;  // dermis
constexpr float kTendon = 90;  // tendons, ligaments, menisci
constexpr float kCartilage = 100;
constexpr float kCancellous = 500;  // with its trabecular texture, 300 to 700
constexpr float kCancellousTexture = 200;
constexpr float kCortical = 1600;
constexpr float kDenseCortical = 1900;  // petrous bone, tooth roots
constexpr float kEnamel = 2500;
}  // namespace hu

// A tissue region: its shape, its CT number, and an optional amplitude of the fine trabecular
// texture laid over that number.
struct Layer {
    Shape shape;
    float hu;
    float texture = 0;
};

// The CT numbers a bone is made of: its cortex, the cancellous bone inside it with the amplitude
// of the trabecular texture laid over that, and the fatty marrow of a long bone's canal.
struct BoneTissue {
    float cortical = hu::kCortical;
    float cancellous = hu::kCancellous;
    float texture = hu::kCancellousTexture;
    float marrow = hu::kMarrow;
};

// A long bone's shaft runs from start (the far end) to end (where its metaphysis begins).
// Its thick cortical wall surrounds fatty marrow; towards the end the wall thins out and the
// marrow canal narrows, and beyond it a thin shell surrounds cancellous bone.
struct LongBone {
    Vec3 start, end;
    float shaftRadius;
    float metaphysisRadius;  // the bone's radius just past the end, where the wall has gone
    float shellThickness;
    float wallThickness;
};

class Model {
public:
    explicit Model(float background = hu::kAir) : m_background(background) {}

    void add(const Shape& shape, float huValue, float texture = 0) { m_layers.push_back({shape, huValue, texture}); }
    // A bone: cortical shell of the given thickness around a cancellous core.
    void addBone(const Shape& shape, float shellThickness, const BoneTissue& tissue = {});
    // A long bone: outer is the whole bone (see LongBone).
    void addLongBone(const Shape& outer, const LongBone& spec, const BoneTissue& tissue = {});

    // The layers that can matter anywhere in a region, topmost first. The others lie farther
    // than Shape::kCullMargin from it: they contain none of its points and no surface of
    // theirs is that near.
    std::vector<const Layer*> layersNear(const Bounds& region) const;

    // The CT number at p, and in nearestSurface how far the nearest boundary that could change
    // it lies (a lower estimate, in mm, or more than Shape::kCullMargin), given the layers
    // near p from layersNear().
    float sample(const std::vector<const Layer*>& layers, Vec3 p, float* nearestSurface) const;

private:
    float m_background;
    std::vector<Layer> m_layers;
};

// Deterministic trabecular-like texture in -1..1 with a grain of a few millimetres.
float trabecularTexture(Vec3 p);

}  // namespace phantom
