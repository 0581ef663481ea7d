// The D3DX math against values worked out by hand: the engine's projection, view and film
// matrices for its default geometry, the rotation conventions, the order of the composite
// transformations, and the detector corners that the film pass samples through.
#include "gpu/D3DXMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks D3DX matrix, quaternion and vector functions against expected results, with small helpers
// that turn their output parameters into return values. Points are row vectors, so a product
// applies its left factor first, and many tests push a point through a matrix instead of comparing
// elements. Geometry builds the view and projection from three integers, and the last test chains
// them with a detector transform to find where its corners land. Comparisons allow for float
// rounding except where a result must be exact, such as an identity or a zero vector.
constexpr float kDegree = 0.017453292f;  // the engine's degree-to-radian factor
// Absolute for vectors, but scaled by element size for matrices. Near 30, the largest coordinate
// compared here, neighbouring floats are about 1.9e-6 apart, so this leaves room for a single
// step.
constexpr float kTolerance = 2e-6f;
// The sine and cosine of 45 degrees, about 0.70711. A quaternion stores half angles, so a quarter
// turn has this value in two components.
const float kHalfRoot2 = std::sqrt(0.5f);

void expectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected) {
    for (UINT row = 0; row < 4; ++row) {
        for (UINT col = 0; col < 4; ++col) {
            // The margin grows with the expected element: 2e-6 at 0 and 1.8e-5 at 8. The message
            // adds one to both indices to match the member names, so row 3, column 0 is reported
            // as _41.
            EXPECT_NEAR(actual(row, col), expected(row, col), kTolerance * (1.0f + std::fabs(expected(row, col))))
                << "element _" << row + 1 << col + 1;
        }
    }
}

void expectVectorNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// Treats v as a point with w = 1 and divides the result by its w, which is what makes this usable
// with projections. The result is copied out before the local it points to goes away.
D3DXVECTOR3 transformed(const D3DXVECTOR3& v, const D3DXMATRIX& m) {
    D3DXVECTOR3 out;
    return *D3DXVec3TransformCoord(&out, &v, &m);
}

// Takes degrees in the order yaw, pitch, roll, which is not the order in which the turns act on a
// point.
D3DXQUATERNION yawPitchRollDegrees(float yaw, float pitch, float roll) {
    D3DXQUATERNION q;
    return *D3DXQuaternionRotationYawPitchRoll(&q, yaw * kDegree, pitch * kDegree, roll * kDegree);
}

D3DXMATRIX rotationMatrix(const D3DXQUATERNION& q) {
    D3DXMATRIX m;
    return *D3DXMatrixRotationQuaternion(&m, &q);
}

// The engine's source and detector geometry for FOV, SID and OID in user units.
struct Geometry {
    // One hundred user units make one world unit, so a fov of 25 is a square with sides of 0.25.
    int fov, sid, oid;

    D3DXMATRIX projection() const {
        // Half the field over the distance is the tangent of half the angle: 25 / (2 * 100) =
        // 0.125 gives 0.24871 radians. sid must not be zero.
        const float fovy = 2.0f * std::atan(static_cast<float>(fov) / (2.0f * static_cast<float>(sid)));
        D3DXMATRIX m;
        // The far plane lies at twice the source distance, because sid / 50 is 2 * sid / 100.
        return *D3DXMatrixPerspectiveFovLH(&m, fovy, 1.0f, 0.001f, static_cast<float>(sid) / 50.0f);
    }
    // Eye and look-at point stay sid / 100 apart, and oid moves both down together. With sid 100
    // and oid 50 they lie at 0.5 and -0.5.
    D3DXVECTOR3 eye() const { return {0.0f, static_cast<float>(sid - oid) / 100.0f, 0.0f}; }
    D3DXVECTOR3 lookAt() const { return {0.0f, -static_cast<float>(oid) / 100.0f, 0.0f}; }
    D3DXMATRIX view() const {
        // The view runs along world -y, so the up vector must lie across it; one along y would
        // give no sideways axis.
        const D3DXVECTOR3 from = eye(), to = lookAt(), up{0.0f, 0.0f, -1.0f};
        D3DXMATRIX m;
        return *D3DXMatrixLookAtLH(&m, &from, &to, &up);
    }
};

}  // namespace

TEST(D3DXMathTest, PerspectiveFovLhForTheDefaultGeometry) {
    const float fovy = 2.0f * std::atan(25.0f / 200.0f);
    EXPECT_NEAR(fovy, 0.24871f, 1e-5f);

    D3DXMATRIX m;
    D3DXMatrixPerspectiveFovLH(&m, fovy, 1.0f, 0.001f, 2.0f);
    // cot(fovy / 2) = 1 / 0.125; depth maps near 0.001 to 0 and far 2 to 1.
    const float depthScale = 2.0f / 1.999f;
    // The 1 in the third row copies depth into w, so the later division by w shrinks distant
    // points.
    expectMatrixNear(m, D3DXMATRIX(8, 0, 0, 0,
                                   0, 8, 0, 0,
                                   0, 0, depthScale, 1,
                                   0, 0, -0.001f * depthScale, 0));
    EXPECT_NEAR(transformed({0, 0, 0.001f}, m).z, 0.0f, kTolerance);
    EXPECT_NEAR(transformed({0, 0, 2.0f}, m).z, 1.0f, kTolerance);
}

TEST(D3DXMathTest, LookAtLhFromTheSourceDownToTheDetector) {
    // The same layout as Geometry with sid 100 and oid 0: the eye one unit above the look-at
    // point.
    const D3DXVECTOR3 eye{0, 1, 0}, at{0, 0, 0}, up{0, 0, -1};
    D3DXMATRIX m;
    D3DXMatrixLookAtLH(&m, &eye, &at, &up);
    // View x = world -x, view y = world -z (the up vector), view z = world -y (the beam).
    expectMatrixNear(m, D3DXMATRIX(-1, 0, 0, 0,
                                   0, 0, -1, 0,
                                   0, -1, 0, 0,
                                   0, 0, 1, 1));
    expectVectorNear(transformed(eye, m), {0, 0, 0});
    expectVectorNear(transformed(at, m), {0, 0, 1});
}

TEST(D3DXMathTest, OrthoLhOfTheFilmPass) {
    D3DXMATRIX m;
    // A width and height of 1 scale by 2 / 1 = 2, so coordinates of -0.5 and 0.5 reach the edges,
    // and the depth range of 0 to 1 passes unchanged.
    D3DXMatrixOrthoLH(&m, 1.0f, 1.0f, 0.0f, 1.0f);
    expectMatrixNear(m, D3DXMATRIX(2, 0, 0, 0,
                                   0, 2, 0, 0,
                                   0, 0, 1, 0,
                                   0, 0, 0, 1));
}

TEST(D3DXMathTest, YawPitchRollQuaternionsTurnAboutYXZ) {
    EXPECT_EQ(yawPitchRollDegrees(0, 0, 0), D3DXQUATERNION(0, 0, 0, 1));

    const D3DXQUATERNION yaw = yawPitchRollDegrees(90, 0, 0);
    EXPECT_FLOAT_EQ(yaw.y, kHalfRoot2);
    EXPECT_FLOAT_EQ(yaw.w, kHalfRoot2);
    EXPECT_NEAR(yaw.x, 0.0f, kTolerance);
    EXPECT_NEAR(yaw.z, 0.0f, kTolerance);

    struct Case {
        float yaw, pitch, roll;
        D3DXVECTOR3 in, out;
    };
    // Left-handed turns of 90 degrees; roll acts first, then pitch, then yaw.
    const Case cases[] = {
        {90, 0, 0, {1, 0, 0}, {0, 0, -1}},
        {0, 90, 0, {0, 1, 0}, {0, 0, 1}},
        {0, 0, 90, {1, 0, 0}, {0, 1, 0}},
        {90, 90, 0, {0, 1, 0}, {1, 0, 0}},
        {0, 90, 90, {1, 0, 0}, {0, 0, 1}},
    };
    // The rows with two angles fix the order. Pitch takes (0, 1, 0) to (0, 0, 1) and yaw takes
    // that to (1, 0, 0); with yaw first, the point would end at (0, 0, 1).
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " pitch " << c.pitch << " roll " << c.roll);
        expectVectorNear(transformed(c.in, rotationMatrix(yawPitchRollDegrees(c.yaw, c.pitch, c.roll))), c.out);
    }
}

TEST(D3DXMathTest, MultiplyAppliesTheLeftMatrixFirst) {
    D3DXMATRIX move, grow;
    D3DXMatrixTranslation(&move, 1, 0, 0);
    D3DXMatrixScaling(&grow, 2, 2, 2);
    // Translation sits in the fourth row. The member name counts from one and the call operator
    // from zero, so both lines read the same element.
    EXPECT_EQ(move._41, 1.0f);
    EXPECT_EQ(move(3, 0), 1.0f);

    // Moving first gives 1, which is doubled to 2. Scaling first leaves the origin in place, and
    // the move then gives 1.
    expectVectorNear(transformed({0, 0, 0}, move * grow), {2, 0, 0});
    expectVectorNear(transformed({0, 0, 0}, grow * move), {1, 0, 0});

    D3DXMATRIX inPlace = move;
    // Output and left input are the same matrix, so the function must not overwrite elements it
    // still has to read.
    D3DXMatrixMultiply(&inPlace, &inPlace, &grow);
    EXPECT_EQ(inPlace, move * grow);
}

TEST(D3DXMathTest, TransformationScalesThenRotatesThenTranslates) {
    const D3DXVECTOR3 scale{2, 3, 4}, move{10, 20, 30};
    const D3DXQUATERNION yaw90 = yawPitchRollDegrees(90, 0, 0);
    D3DXMATRIX m;
    D3DXMatrixTransformation(&m, nullptr, nullptr, &scale, nullptr, &yaw90, &move);
    // Scaling gives (2, 0, 0), the yaw turns it to (0, 0, -2), and the move ends at (10, 20, 28).
    // Unequal factors show which axis each one acts on.
    expectVectorNear(transformed({1, 0, 0}, m), {10, 20, 28});
    expectVectorNear(transformed({0, 1, 0}, m), {10, 23, 30});
    expectVectorNear(transformed({0, 0, 1}, m), {14, 20, 30});

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Each null argument stands for no effect, so the result must equal the identity exactly.
    D3DXMatrixTransformation(&m, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(m, identity);
}

TEST(D3DXMathTest, TransformationHonoursItsCentresAndScalingRotation) {
    const D3DXVECTOR3 centre{1, 1, 1}, doubled{2, 2, 2}, alongX{2, 1, 1}, pivot{1, 0, 0};
    const D3DXQUATERNION yaw90 = yawPitchRollDegrees(90, 0, 0);
    D3DXMATRIX m;

    D3DXMatrixTransformation(&m, &centre, nullptr, &doubled, nullptr, nullptr, nullptr);
    // The scaling centre stays put, while a point one unit away along x ends two units away, at 3.
    expectVectorNear(transformed({1, 1, 1}, m), {1, 1, 1});
    expectVectorNear(transformed({2, 1, 1}, m), {3, 1, 1});

    // The scaling rotation turns x onto -z, so the stretch along x acts along z.
    D3DXMatrixTransformation(&m, nullptr, &yaw90, &alongX, nullptr, nullptr, nullptr);
    expectVectorNear(transformed({0, 0, 1}, m), {0, 0, 2});
    expectVectorNear(transformed({1, 0, 0}, m), {1, 0, 0});

    D3DXMatrixTransformation(&m, nullptr, nullptr, nullptr, &pivot, &yaw90, nullptr);
    expectVectorNear(transformed({1, 0, 0}, m), {1, 0, 0});
    // Relative to the pivot the point is (1, 0, 0); the yaw makes it (0, 0, -1), and adding the
    // pivot gives (1, 0, -1).
    expectVectorNear(transformed({2, 0, 0}, m), {1, 0, -1});
}

TEST(D3DXMathTest, Transformation2D) {
    // The shell's image transform: a uniform scale and nothing else.
    const D3DXVECTOR2 imageScale{700.0f / 256.0f, 700.0f / 256.0f};
    D3DXMATRIX m;
    D3DXMatrixTransformation2D(&m, nullptr, 0.0f, &imageScale, nullptr, 0.0f, nullptr);
    D3DXMATRIX expected;
    D3DXMatrixScaling(&expected, imageScale.x, imageScale.y, 1.0f);
    expectMatrixNear(m, expected);

    // Scale (2, 3), then a quarter turn about (1, 1), then a move by (5, 6).
    const D3DXVECTOR2 scale{2, 3}, pivot{1, 1}, move{5, 6};
    D3DXMatrixTransformation2D(&m, nullptr, 0.0f, &scale, &pivot, 90 * kDegree, &move);
    // Scaling gives (2, 0), which is (1, -1) from the pivot. The quarter turn makes that (1, 1),
    // so the point is at (2, 2), and the move takes it to (7, 8).
    expectVectorNear(transformed({1, 0, 0}, m), {7, 8, 0});

    const D3DXVECTOR2 doubled{2, 2};
    D3DXMatrixTransformation2D(&m, &pivot, 0.0f, &doubled, nullptr, 0.0f, nullptr);
    expectVectorNear(transformed({1, 1, 0}, m), {1, 1, 0});
    expectVectorNear(transformed({2, 1, 0}, m), {3, 1, 0});
}

TEST(D3DXMathTest, NormalizeKeepsAZeroVectorZero) {
    const D3DXVECTOR3 zero{0, 0, 0}, v{3, 4, 0};
    D3DXVECTOR3 out;
    // A zero length must not be divided by, as that would give NaN; the comparison is exact for
    // this reason.
    EXPECT_EQ(*D3DXVec3Normalize(&out, &zero), zero);
    expectVectorNear(*D3DXVec3Normalize(&out, &v), {0.6f, 0.8f, 0});
}

// An untilted detector of side FOV at the look-at point fills the view exactly, whatever the
// distances: its corners land on the corners of the accumulated image.
TEST(D3DXMathTest, UntiltedDetectorCornersMapOntoTheImageCorners) {
    // The last geometry has oid larger than sid, which puts the source itself below the origin.
    const Geometry geometries[] = {{25, 100, 0}, {25, 100, 50}, {100, 300, 50}, {25, 40, 50}};
    const D3DXVECTOR3 corners[4] = {{0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}};
    // Image y runs downwards from the top left, so the projected y is flipped in the check below.
    const D3DXVECTOR2 imageCorners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const D3DXQUATERNION untilted = yawPitchRollDegrees(0, 0, 0);

    for (const Geometry& g : geometries) {
        SCOPED_TRACE(testing::Message() << "FOV " << g.fov << " SID " << g.sid << " OID " << g.oid);
        const float s = static_cast<float>(g.fov) / 100.0f;
        const D3DXVECTOR3 scale{s, s, s}, at = g.lookAt();
        D3DXMATRIX detector;
        D3DXMatrixTransformation(&detector, nullptr, nullptr, &scale, nullptr, &untilted, &at);
        // For the first geometry, corner 1 is scaled to x = 0.125 and z = -0.125 at distance 1.
        // The view makes these -0.125 and 0.125, and the factor of 8 gives (-1, 1), which is image
        // corner (0, 0).
        const D3DXMATRIX m = detector * g.view() * g.projection();
        for (int k = 0; k < 4; ++k) {
            const D3DXVECTOR3 p = transformed(corners[k], m);
            EXPECT_NEAR((p.x + 1.0f) * 0.5f, imageCorners[k].x, 1e-5f) << "corner " << k + 1;
            EXPECT_NEAR(1.0f - (p.y + 1.0f) * 0.5f, imageCorners[k].y, 1e-5f) << "corner " << k + 1;
        }
    }
}
