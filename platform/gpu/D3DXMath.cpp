// The D3DX math functions declared in D3DXMath.h. All arithmetic is in float; the composite
// transformations are built as products of their elementary matrices, in the order D3DX
// documents, so that a missing argument is simply an identity factor.
#include "gpu/D3DXMath.h"

#include <cmath>

namespace {

// Stands in for a missing centre or translation, and is what D3DXVec3Normalize returns for a zero
// length.
constexpr D3DXVECTOR3 kOrigin{0.0f, 0.0f, 0.0f};
constexpr D3DXVECTOR3 kUnitScale{1.0f, 1.0f, 1.0f};
// Through rotation() this gives the identity matrix: with x, y and z zero, every product in
// D3DXMatrixRotationQuaternion vanishes.
constexpr D3DXQUATERNION kNoRotation{0.0f, 0.0f, 0.0f, 1.0f};

D3DXMATRIX scaling(const D3DXVECTOR3& s) {
    D3DXMATRIX out;
    return *D3DXMatrixScaling(&out, s.x, s.y, s.z);
}

D3DXMATRIX translation(const D3DXVECTOR3& t) {
    D3DXMATRIX out;
    return *D3DXMatrixTranslation(&out, t.x, t.y, t.z);
}

D3DXMATRIX rotation(const D3DXQUATERNION& q) {
    D3DXMATRIX out;
    return *D3DXMatrixRotationQuaternion(&out, &q);
}

// The inverse of a rotation matrix.
D3DXMATRIX transposed(const D3DXMATRIX& a) {
    // Transposing inverts only a matrix whose rows are unit length and perpendicular, so the
    // argument must come from a unit quaternion. A scaled or translated matrix does not qualify.
    D3DXMATRIX out;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            out.m[row][col] = a.m[col][row];
        }
    }
    return out;
}

// A turn of `angle` radians about z, for the 2-D transformation.
D3DXQUATERNION rotationAboutZ(float angle) {
    // Quaternions store half the angle. A quarter turn gives z = w = 0.7071, hence _11 = 0 and _12
    // = 1 in the matrix, which takes (1, 0) to (0, 1).
    const float half = angle / 2.0f;
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

}  // namespace

// ---- D3DXMATRIX ------------------------------------------------------------------------------

D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14,
                       float f21, float f22, float f23, float f24,
                       float f31, float f32, float f33, float f34,
                       float f41, float f42, float f43, float f44) {
    const float values[16] = {f11, f12, f13, f14, f21, f22, f23, f24,
                              f31, f32, f33, f34, f41, f42, f43, f44};
    for (int i = 0; i < 16; ++i) {
        // Values arrive row by row: index 7 (f24) lands in m[1][3], which is _24.
        m[i / 4][i % 4] = values[i];
    }
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& rhs) const {
    D3DXMATRIX out;
    return *D3DXMatrixMultiply(&out, this, &rhs);
}

// Exact comparison without tolerance: 0.0 equals -0.0, and a matrix holding a NaN is unequal even
// to itself.
bool operator==(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            if (a.m[row][col] != b.m[row][col]) {
                return false;
            }
        }
    }
    return true;
}

// ---- Vectors ---------------------------------------------------------------------------------

float D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

// Operand order sets the sign: (1, 0, 0) x (0, 1, 0) gives (0, 0, 1), and swapping them negates
// it. D3DXMatrixLookAtLH depends on this for its axes.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
    const D3DXVECTOR3 a = *pV1;
    const D3DXVECTOR3 b = *pV2;
    *pOut = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    return pOut;
}

// The result is complete before it is assigned, so pOut may equal pV, as D3DXMatrixLookAtLH does.
// Components so small that their squares underflow to zero also give the origin. For example, (3,
// 0, 4) has length 5 and becomes (0.6, 0, 0.8).
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV) {
    const float length = std::sqrt(D3DXVec3Dot(pV, pV));
    *pOut = length == 0.0f ? kOrigin : D3DXVECTOR3(pV->x / length, pV->y / length, pV->z / length);
    return pOut;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
    const D3DXVECTOR3 v = *pV;
    const D3DXMATRIX& m = *pM;
    float r[4];
    for (int col = 0; col < 4; ++col) {
        // The row vector has an implied w of 1, so the fourth row is added whole. r[3] stays 1 for
        // scaling, rotation and translation, but equals the view-space z under
        // D3DXMatrixPerspectiveFovLH; the caller must keep it away from zero, since it divides
        // below.
        r[col] = v.x * m.m[0][col] + v.y * m.m[1][col] + v.z * m.m[2][col] + m.m[3][col];
    }
    *pOut = {r[0] / r[3], r[1] / r[3], r[2] / r[3]};
    return pOut;
}

// ---- Quaternions -----------------------------------------------------------------------------

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* pOut, float Yaw, float Pitch, float Roll) {
    // Half angles again, as in rotationAboutZ. With pitch and roll zero the product reduces to (0,
    // sy, 0, cy), a pure turn about y.
    const float sy = std::sin(Yaw / 2.0f), cy = std::cos(Yaw / 2.0f);
    const float sp = std::sin(Pitch / 2.0f), cp = std::cos(Pitch / 2.0f);
    const float sr = std::sin(Roll / 2.0f), cr = std::cos(Roll / 2.0f);
    // The product of the three single-axis quaternions, yaw x pitch x roll (roll acts first).
    *pOut = {cy * sp * cr + sy * cp * sr,
             sy * cp * cr - cy * sp * sr,
             cy * cp * sr - sy * sp * cr,
             cy * cp * cr + sy * sp * sr};
    return pOut;
}

// ---- Matrices --------------------------------------------------------------------------------

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut) {
    return D3DXMatrixScaling(pOut, 1.0f, 1.0f, 1.0f);
}

// Both inputs are copied because pOut is filled element by element. If it were one of them,
// writing m[0][0] would corrupt the input for m[0][1].
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
    const D3DXMATRIX a = *pM1;
    const D3DXMATRIX b = *pM2;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            pOut->m[row][col] = a.m[row][0] * b.m[0][col] + a.m[row][1] * b.m[1][col] +
                                a.m[row][2] * b.m[2][col] + a.m[row][3] * b.m[3][col];
        }
    }
    return pOut;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz) {
    *pOut = D3DXMATRIX(sx, 0.0f, 0.0f, 0.0f,
                       0.0f, sy, 0.0f, 0.0f,
                       0.0f, 0.0f, sz, 0.0f,
                       0.0f, 0.0f, 0.0f, 1.0f);
    return pOut;
}

// Starting from the identity overwrites all sixteen elements, so pOut may be uninitialised.
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z) {
    D3DXMatrixIdentity(pOut);
    pOut->_41 = x;
    pOut->_42 = y;
    pOut->_43 = z;
    return pOut;
}

// The quaternion must have unit length; it is not normalised here, and another length would mix
// scaling into the rotation. Every term multiplies two components, so q and -q give the same
// matrix.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* pQ) {
    const float x = pQ->x, y = pQ->y, z = pQ->z, w = pQ->w;
    *pOut = D3DXMATRIX(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0.0f,
                       2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), 0.0f,
                       2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f,
                       0.0f, 0.0f, 0.0f, 1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fovy, float Aspect, float zn, float zf) {
    // fovy is the full vertical angle: 90 degrees gives yScale 1, and an Aspect (width over
    // height) of 2 then gives xScale 0.5.
    const float yScale = 1.0f / std::tan(fovy / 2.0f);
    const float xScale = yScale / Aspect;
    // With zn = 1 and zf = 5 this is 1.25. The _34 of 1 copies view z into w, so z = 1 gives (1.25
    // - 1.25) / 1 = 0 and z = 5 gives (6.25 - 1.25) / 5 = 1. zn and zf must differ.
    const float depthScale = zf / (zf - zn);
    *pOut = D3DXMATRIX(xScale, 0.0f, 0.0f, 0.0f,
                       0.0f, yScale, 0.0f, 0.0f,
                       0.0f, 0.0f, depthScale, 1.0f,
                       0.0f, 0.0f, -zn * depthScale, 0.0f);
    return pOut;
}

// The view volume is centred on the z axis: with w = 8, x = 4 maps to 1. Depth is linear and w
// stays 1: with zn = 1 and zf = 5, z maps to 0.25z - 0.25, so 1 gives 0 and 5 gives 1.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* pOut, float w, float h, float zn, float zf) {
    *pOut = D3DXMATRIX(2.0f / w, 0.0f, 0.0f, 0.0f,
                       0.0f, 2.0f / h, 0.0f, 0.0f,
                       0.0f, 0.0f, 1.0f / (zf - zn), 0.0f,
                       0.0f, 0.0f, zn / (zn - zf), 1.0f);
    return pOut;
}

// The axes form the columns of the rotation part, and the last row moves the eye to the origin. An
// eye at (0, 0, -5) looking at the origin gets _43 = 5, so the target lies at depth 5.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp) {
    const D3DXVECTOR3 eye = *pEye;
    const D3DXVECTOR3 forward = *pAt - eye;
    D3DXVECTOR3 zAxis, xAxis, yAxis;
    D3DXVec3Normalize(&zAxis, &forward);
    D3DXVec3Cross(&xAxis, pUp, &zAxis);
    // pUp need not be unit length or perpendicular to the view direction, so the cross product
    // needs normalising. It must not be parallel to that direction: a zero cross product leaves
    // the x and y axes zero and flattens the view.
    D3DXVec3Normalize(&xAxis, &xAxis);
    // Already unit length, being the cross product of two perpendicular unit vectors.
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    *pOut = D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0.0f,
                       xAxis.y, yAxis.y, zAxis.y, 0.0f,
                       xAxis.z, yAxis.z, zAxis.z, 0.0f,
                       -D3DXVec3Dot(&xAxis, &eye), -D3DXVec3Dot(&yAxis, &eye), -D3DXVec3Dot(&zAxis, &eye), 1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* pOut, const D3DXVECTOR3* pScalingCenter,
                                     const D3DXQUATERNION* pScalingRotation, const D3DXVECTOR3* pScaling,
                                     const D3DXVECTOR3* pRotationCenter, const D3DXQUATERNION* pRotation,
                                     const D3DXVECTOR3* pTranslation) {
    const D3DXVECTOR3 scalingCenter = pScalingCenter ? *pScalingCenter : kOrigin;
    const D3DXMATRIX scalingRotation = rotation(pScalingRotation ? *pScalingRotation : kNoRotation);
    const D3DXVECTOR3 rotationCenter = pRotationCenter ? *pRotationCenter : kOrigin;

    // Factors apply left to right: move the centre to the origin, turn the scaling axes onto x, y,
    // z, scale, then undo both steps. With centre x = 1 and factor 2, x = 3 goes to 2, 4 and
    // finally 5. Under uniform scaling the scaling rotation cancels out.
    const D3DXMATRIX scalingPart = translation(-scalingCenter) * transposed(scalingRotation) *
                                   scaling(pScaling ? *pScaling : kUnitScale) * scalingRotation *
                                   translation(scalingCenter);
    // The rotation centre stays fixed and is applied to already scaled points. A quarter turn
    // about z with centre (1, 0, 0) takes (2, 0, 0) to (1, 1, 0). Translation is multiplied on
    // last, so it is neither scaled nor turned.
    const D3DXMATRIX rotationPart = translation(-rotationCenter) * rotation(pRotation ? *pRotation : kNoRotation) *
                                    translation(rotationCenter);
    *pOut = scalingPart * rotationPart * translation(pTranslation ? *pTranslation : kOrigin);
    return pOut;
}

D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* pOut, const D3DXVECTOR2* pScalingCenter, float ScalingRotation,
                                       const D3DXVECTOR2* pScaling, const D3DXVECTOR2* pRotationCenter,
                                       float Rotation, const D3DXVECTOR2* pTranslation) {
    // Lifts a 2-D argument to 3-D with the given z; null becomes (0, 0, z), which is neutral for
    // centres and translations only.
    const auto inPlane = [](const D3DXVECTOR2* v, float z) {
        return v ? D3DXVECTOR3(v->x, v->y, z) : D3DXVECTOR3(0.0f, 0.0f, z);
    };
    const D3DXVECTOR3 scalingCenter = inPlane(pScalingCenter, 0.0f);
    // Null needs its own case here, as inPlane would return (0, 0, 1) and collapse x and y to
    // zero.
    const D3DXVECTOR3 scalingFactors = pScaling ? inPlane(pScaling, 1.0f) : kUnitScale;
    const D3DXVECTOR3 rotationCenter = inPlane(pRotationCenter, 0.0f);
    const D3DXVECTOR3 translationVector = inPlane(pTranslation, 0.0f);
    const D3DXQUATERNION scalingRotation = rotationAboutZ(ScalingRotation);
    const D3DXQUATERNION planeRotation = rotationAboutZ(Rotation);
    return D3DXMatrixTransformation(pOut, &scalingCenter, &scalingRotation, &scalingFactors, &rotationCenter,
                                    &planeRotation, &translationVector);
}
