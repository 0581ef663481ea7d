// The engine's settings: the projection and view that setGeometry builds, the two rotations, and
// volume loading (box size, orientation reset, a failed load that changes nothing).
#include "EngineFixture.h"

#include "engine/cDRR_ProxyGeometry.h"
#include "engine/cDRR_VDS.h"

#include <cmath>

namespace kxengine {
namespace {

struct GeometryCase {
    int fov, sid, oid;
    float fovy, farPlane;
    float eyeY, lookAtY;
};

// The projection's vertical angle and far plane, recovered from the matrix that
// D3DXMatrixPerspectiveFovLH builds (_22 = cot(fovy / 2), _33 = f / (f - n), _43 = -n f / (f - n)).
float fovyOf(const D3DXMATRIX& m) { return 2.0f * std::atan(1.0f / m._22); }
float nearOf(const D3DXMATRIX& m) { return -m._43 / m._33; }
float farOf(const D3DXMATRIX& m) { return m._33 * nearOf(m) / (m._33 - 1.0f); }

using GeometryTest = EngineTest;

TEST_F(GeometryTest, SetGeometryBuildsProjectionAndView) {
    const GeometryCase cases[] = {
        {25, 100, 0, 0.24871f, 2.0f, 1.0f, 0.0f},
        {25, 100, 50, 0.24871f, 2.0f, 0.5f, -0.5f},
        {100, 300, 50, 0.33030f, 6.0f, 2.5f, -0.5f},
        {25, 40, 50, 0.60577f, 0.8f, -0.1f, -0.5f},  // source below the volume centre: nothing checks it
    };
    EnginePtr engine = createEngine();
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fov << " " << c.sid << " " << c.oid);
        engine->setGeometry(c.fov, c.sid, c.oid);
        EXPECT_NEAR(fovyOf(engine->m_matProjection), c.fovy, 2e-5f);
        EXPECT_NEAR(nearOf(engine->m_matProjection), 0.001f, 1e-7f);
        EXPECT_NEAR(farOf(engine->m_matProjection), c.farPlane, c.farPlane * 1e-3f);  // recovered to ~1e-4
        EXPECT_FLOAT_EQ(engine->m_matProjection._11, engine->m_matProjection._22);  // aspect 1
        EXPECT_EQ(engine->m_eye, D3DXVECTOR3(0.0f, c.eyeY, 0.0f));
        EXPECT_EQ(engine->m_lookAt, D3DXVECTOR3(0.0f, c.lookAtY, 0.0f));
        EXPECT_EQ(engine->m_up, D3DXVECTOR3(0.0f, 0.0f, -1.0f));
        const float s = static_cast<float>(c.fov) / 100.0f;
        EXPECT_EQ(engine->m_detectorScale, D3DXVECTOR3(s, s, s));

        // The view puts the source at the origin and the detector centre straight ahead.
        D3DXVECTOR3 eye, lookAt;
        D3DXVec3TransformCoord(&eye, &engine->m_eye, &engine->m_matView);
        D3DXVec3TransformCoord(&lookAt, &engine->m_lookAt, &engine->m_matView);
        EXPECT_NEAR(eye.x, 0.0f, 1e-6f);
        EXPECT_NEAR(eye.z, 0.0f, 1e-6f);
        EXPECT_NEAR(lookAt.x, 0.0f, 1e-6f);
        EXPECT_NEAR(lookAt.y, 0.0f, 1e-6f);
        EXPECT_NEAR(lookAt.z, c.sid / 100.0f, 1e-5f);
    }
}

TEST_F(GeometryTest, RotationsTurnByTheRoundedDegreeFactor) {
    EnginePtr engine = createEngine();
    engine->setVolumeRotation(0.0f, 0.0f, 0.0f);
    engine->setDetectorRotation(0, 0, 0);
    EXPECT_EQ(engine->m_volumeOrientation, D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(engine->m_detectorOrientation, D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f));

    engine->setVolumeRotation(90.0f, 0.0f, 0.0f);
    const D3DXQUATERNION& q = engine->m_volumeOrientation;
    EXPECT_FLOAT_EQ(q.x, 0.0f);
    EXPECT_FLOAT_EQ(q.z, 0.0f);
    EXPECT_NEAR(2.0 * std::atan2(q.y, q.w), 1.5707964, 1e-6);  // about y

    engine->setDetectorRotation(0, 30, 0);
    EXPECT_NEAR(2.0 * std::atan2(engine->m_detectorOrientation.x, engine->m_detectorOrientation.w), 0.5235988, 1e-6);
}

TEST_F(GeometryTest, LoadVolumeShapesTheBoxAndResetsTheOrientation) {
    const std::wstring stem = writeBodyPart("part", 8, 8, 4, [](int, int, int) { return std::uint8_t{100}; },
                                            "0.3 0.3 0.2 0.25 0.25 0.2 0.02 0.03 0");
    EnginePtr engine = createEngine();
    engine->setVolumeRotation(30.0f, 40.0f, 50.0f);
    engine->loadVolume(stem);
    EXPECT_EQ(engine->m_volumeOrientation, D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(engine->m_boxSize, D3DXVECTOR4(0.25f, 0.25f, 0.2f, 1.0f));
    EXPECT_EQ(engine->m_pVolumeBox->m_size, D3DXVECTOR3(0.25f, 0.25f, 0.2f));
    EXPECT_EQ(engine->m_pVolumeBox->m_offset, D3DXVECTOR3(0.02f, 0.03f, 0.0f));
    // Steps of 1 / 8, the volume's largest side, jittered by at most 5 %.
    for (float step : readStepTable(*engine)) {
        EXPECT_GE(step, 0.95f / 8.0f * 0.9999f);
        EXPECT_LE(step, 1.05f / 8.0f * 1.0001f);
    }

    // A load that fails leaves the box, the orientation and the step table as they were.
    engine->setVolumeRotation(90.0f, 0.0f, 0.0f);
    const D3DXQUATERNION turned = engine->m_volumeOrientation;
    const std::vector<float> steps = readStepTable(*engine);
    EXPECT_THROW(engine->loadVolume(stem + L"-missing"), cDRR_Exception);
    EXPECT_EQ(engine->m_volumeOrientation, turned);
    EXPECT_EQ(engine->m_boxSize, D3DXVECTOR4(0.25f, 0.25f, 0.2f, 1.0f));
    EXPECT_EQ(readStepTable(*engine), steps);
}

}  // namespace
}  // namespace kxengine
