/*
 * Checks the scalar, vector, quaternion, matrix, frustum, bounding-volume, cone and triangle
 * helpers of libs/common against hand-worked values. Most cases aim at edge inputs: zero-length
 * vectors, zero quaternions, singular or tiny matrices, degenerate frustums, and points lying
 * exactly on a boundary. Two local helpers compare vectors and 3x3 matrices element by element
 * within kTol, so a failure names the component, or the row and column. The test cases share no
 * state.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "libs/common/frustum.h"
#include "libs/common/geometry.h"
#include "libs/common/math_util.h"
#include "libs/common/matrix3.h"
#include "libs/common/quaternion.h"
#include "libs/common/triangle.h"
#include "libs/common/vector3.h"

using common::CAABB;
using common::CFrustum;
using common::CMatrix3;
using common::CQuaternion;
using common::CSphere;
using common::CTriangle;
using common::CVector3;

namespace {

// Absolute tolerance behind ExpectVec and ExpectMatrixNear, sized for float rounding in rotations
// and inverses.
constexpr float kTol = 1e-5f;

// Compares each component separately, so a failure reports which axis is off.
void ExpectVec(const CVector3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, kTol);
    EXPECT_NEAR(v.y, y, kTol);
    EXPECT_NEAR(v.z, z, kTol);
}

// Streams the row and column into the failure message; relies on operator() taking (row, column).
void ExpectMatrixNear(const CMatrix3& a, const CMatrix3& b) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(a(r, c), b(r, c), kTol) << r << "," << c;
        }
    }
}

} // namespace

TEST(MathScalar, ConstantsAndClamp) {
    std::uint32_t bits;
    // memcpy reads the float's raw bits without a pointer cast, so the constant is pinned exactly
    // rather than within a tolerance.
    std::memcpy(&bits, &common::FLOAT_EPSILON, sizeof(bits));
    EXPECT_EQ(bits, 0x34000000u);

    struct {
        float value, low, high, expected;
    } const cases[] = {{5, 0, 1, 1}, {-1, 0, 1, 0}, {0.5f, 0, 1, 0.5f}, {0, 0, 1, 0}, {1, 0, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(common::Clamp(c.value, c.low, c.high), c.expected) << c.value;
    }
    // A NaN value comes back as the low bound, not as NaN.
    EXPECT_EQ(common::Clamp(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f), 0.0f);
    // The reference is pi times a 1/180 factor times 180, so EXPECT_FLOAT_EQ, which allows 4 ulps,
    // holds for that order of multiplication.
    EXPECT_FLOAT_EQ(common::DegToRad(180.0f), 3.1415927f * 0.0055555557f * 180.0f);
    // The round trip rounds twice at a magnitude near 57, so the tolerance is widened to 1e-4.
    EXPECT_NEAR(common::RadToDeg(common::DegToRad(57.0f)), 57.0f, 1e-4f);
}

TEST(MathVector, ZeroLengthInputsGiveZeroNotNaN) {
    CVector3 zero;
    // Normalizing a zero vector must leave it zero instead of dividing by a zero length.
    zero.Normalize();
    ExpectVec(zero, 0, 0, 0);
    // A length of 1e-5 is still treated as too short to normalize and yields zero, so the cutoff
    // lies above that length.
    ExpectVec(CVector3(1e-5f, 0, 0).GetNormalized(), 0, 0, 0);
    // Projecting onto a zero vector would divide by a squared length of 0; the result must be zero
    // instead.
    ExpectVec(common::ProjectOnto(CVector3(1, 2, 3), CVector3()), 0, 0, 0);
}

TEST(MathVector, Operations) {
    const CVector3 a(1, 2, 3), b(-2, 0.5f, 4);
    // 1 * -2 + 2 * 0.5 + 3 * 4 = 11.
    EXPECT_FLOAT_EQ(a.Dot(b), -2 + 1 + 12);
    // Worked out: (8 - 1.5, -6 - 4, 0.5 + 4) = (6.5, -10, 4.5).
    ExpectVec(a.Cross(b), 2 * 4 - 3 * 0.5f, 3 * -2 - 1 * 4, 1 * 0.5f - 2 * -2);
    ExpectVec(CVector3(3, 0, 4).GetNormalized(), 0.6f, 0, 0.8f);
    // a·b = 4 and |b|² = 4, so the projection is 1·b = (0, 2, 0).
    ExpectVec(common::ProjectOnto(a, CVector3(0, 2, 0)), 0, 2, 0);
    EXPECT_TRUE(a == CVector3(1, 2, 3));
    EXPECT_TRUE(a != b);
    // A write through operator[] on a copy must not reach the original, and index 1 must map to y.
    CVector3 c = a;
    c[1] = 7;
    EXPECT_EQ(c.y, 7);
    EXPECT_EQ(a.y, 2);
}

TEST(MathQuaternion, ConstructorOrderAndDefaults) {
    // Arguments are taken as (x, y, z, w), so this is the identity rotation.
    const CQuaternion q(0, 0, 0, 1);
    EXPECT_EQ(q.w, 1);
    EXPECT_EQ(q.x, 0);
    // A default quaternion is all zeros, w included, so it is not the identity.
    const CQuaternion def;
    EXPECT_EQ(def.w, 0);
    // The identity leaves a vector unchanged.
    ExpectVec(q.Rotate(CVector3(1, 2, 3)), 1, 2, 3);
}

TEST(MathQuaternion, ZeroInputsStayFinite) {
    // Normalizing a zero quaternion must keep it zero rather than produce NaN.
    CQuaternion zero;
    zero.Normalize();
    EXPECT_EQ(zero.LengthSquared(), 0.0f);

    CQuaternion q;
    // A zero axis gives the identity quaternion (w = 1, x = 0), whatever the angle.
    q.FromAxisAngle(CVector3(), 1.0f);
    EXPECT_EQ(q.w, 1.0f);
    EXPECT_EQ(q.x, 0.0f);

    // w a hair past 1 (drift) must not give a NaN angle.
    CVector3 axis(9, 9, 9);
    // Starts from sentinel values, so the checks show that both outputs were written.
    float angle = -1.0f;
    CQuaternion(0, 0, 0, 1.0000001f).ToAxisAngle(axis, angle);
    // With w just above 1 an arccosine is undefined; the angle must come out 0 and the axis zero.
    EXPECT_EQ(angle, 0.0f);
    ExpectVec(axis, 0, 0, 0);
}

TEST(MathQuaternion, AxisAngleRoundTripAndRotation) {
    CQuaternion q;
    // The axis (0, 2, 0) is not unit length; the round trip must normalize it to (0, 1, 0) and
    // keep the angle.
    q.FromAxisAngle(CVector3(0, 2, 0), 1.2f);
    CVector3 axis;
    float angle = 0;
    q.ToAxisAngle(axis, angle);
    EXPECT_NEAR(angle, 1.2f, kTol);
    ExpectVec(axis, 0, 1, 0);

    CQuaternion quarter;
    // A quarter turn about z maps +x to +y.
    quarter.FromAxisAngle(CVector3(0, 0, 1), 3.14159265f / 2);
    ExpectVec(quarter.Rotate(CVector3(1, 0, 0)), 0, 1, 0);
    // The matrix of a quaternion rotates the same way.
    ExpectVec(common::QuaternionToMatrix(quarter) * CVector3(1, 0, 0), 0, 1, 0);

    // A product rotates by its right factor first.
    CQuaternion tilt;
    // An axis off the coordinate axes and an angle that is not a quarter turn make the order of
    // the product matter.
    tilt.FromAxisAngle(CVector3(1, 1, 0), 0.8f);
    const CVector3 v(0.3f, -1.2f, 2.0f);
    const CVector3 both = (quarter * tilt).Rotate(v);
    const CVector3 stepwise = quarter.Rotate(tilt.Rotate(v));
    ExpectVec(both, stepwise.x, stepwise.y, stepwise.z);
    // q v and v q are the products with the pure quaternion (0, v).
    const CQuaternion pure(v.x, v.y, v.z, 0.0f);
    // Mixed products of a quaternion and a CVector3 are checked against the explicit pure
    // quaternion with w = 0.
    const CQuaternion left = tilt * v, right = v * tilt;
    const CQuaternion leftRef = tilt * pure, rightRef = pure * tilt;
    EXPECT_NEAR(left.w, leftRef.w, kTol);
    EXPECT_NEAR(left.z, leftRef.z, kTol);
    EXPECT_NEAR(right.x, rightRef.x, kTol);
    EXPECT_NEAR(right.w, rightRef.w, kTol);
}

TEST(MathMatrix, EulerQuaternionRoundTrip) {
    // The sets span small angles, angles near ±pi and the zero rotation.
    const float angles[][3] = {{0.3f, -0.2f, 1.1f}, {2.9f, 0.1f, -2.5f}, {3.14159f, 0, 0}, {0, 0, 0}};
    for (const auto& a : angles) {
        const CMatrix3 m = common::MatrixFromEuler(a[0], a[1], a[2]);
        CQuaternion q = common::QuaternionFromMatrix(m);
        // Compared as matrices rather than quaternions, since q and -q describe the same rotation.
        ExpectMatrixNear(common::QuaternionToMatrix(q), m);
        // CMatrix3() is the identity here, so the product with the inverse must return it.
        ExpectMatrixNear(m * common::InverseMatrix(m), CMatrix3());
    }
    // Row 0 of the Euler matrix is (cy cz, -cy sz, sy).
    const CMatrix3 m = common::MatrixFromEuler(0.3f, -0.2f, 1.1f);
    // With y = -0.2 this is sin(-0.2), about -0.199.
    EXPECT_NEAR(m(0, 2), std::sin(-0.2f), kTol);
    EXPECT_NEAR(m(0, 1), -std::cos(-0.2f) * std::sin(1.1f), kTol);
}

TEST(MathMatrix, InverseOfSmallOrScaledMatrices) {
    // Small inertia tensors have determinants far below any epsilon and are still invertible.
    const float diagonals[][3] = {{0.001f, 0.002f, 0.004f}, {1e-4f, 1e-4f, 1e-4f}, {250.0f, 0.5f, 3.0f}};
    for (const auto& d : diagonals) {
        CMatrix3 m;
        m.Set(d[0], 0, 0, 0, d[1], 0, 0, 0, d[2]);
        const CMatrix3 inverse = common::InverseMatrix(m);
        for (int i = 0; i < 3; ++i) {
            // For a diagonal matrix each inverse entry is 1/d, so entry times d must be 1.
            EXPECT_NEAR(inverse(i, i) * d[i], 1.0f, kTol) << d[0];
        }
        CMatrix3 scaledRotation = common::MatrixFromEuler(0.4f, -1.0f, 2.0f);
        // Scaling all nine entries by d[0] multiplies the determinant by d[0]³, for example 1e-12
        // when d[0] is 1e-4.
        scaledRotation *= d[0];
        ExpectMatrixNear(scaledRotation * common::InverseMatrix(scaledRotation), CMatrix3());
    }
}

TEST(MathMatrix, DegenerateInputsAreFinite) {
    CMatrix3 singular;
    singular.SetZero();
    // A singular input yields the identity, not infinities.
    ExpectMatrixNear(common::InverseMatrix(singular), CMatrix3());
    CMatrix3 rankTwo;
    // Row 1 is twice row 0, so the determinant is 0 even though no row is zero.
    rankTwo.Set(1, 2, 3, 2, 4, 6, 0, 1, 5);
    ExpectMatrixNear(common::InverseMatrix(rankTwo), CMatrix3());
    // Invertible, but the inverse (1e39) does not fit a float.
    CMatrix3 tiny;
    tiny.Set(1e-39f, 0, 0, 0, 1, 0, 0, 0, 1);
    // Falls back to the identity here as well, as for a singular matrix.
    ExpectMatrixNear(common::InverseMatrix(tiny), CMatrix3());
    // The all-zero default quaternion maps to the identity matrix.
    ExpectMatrixNear(common::QuaternionToMatrix(CQuaternion()), CMatrix3());
    const CQuaternion q = common::QuaternionFromMatrix(singular);
    // Only finiteness is required for a zero matrix, since it holds no rotation to recover.
    EXPECT_TRUE(std::isfinite(q.w) && std::isfinite(q.x));
}

TEST(MathMatrix, OrthonormalizeMakesRotation) {
    CMatrix3 m;
    // Near the identity, with small shears and one stretched axis.
    m.Set(1.0f, 0.1f, 0.0f, 0.05f, 1.0f, 0.2f, 0.0f, -0.1f, 1.1f);
    m.Orthonormalize();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // The sum runs over rows, so this is the dot product of columns i and j; every pair
            // must be orthonormal.
            const float dot = m(0, i) * m(0, j) + m(1, i) * m(1, j) + m(2, i) * m(2, j);
            EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, kTol);
        }
    }
}

TEST(MathFrustum, SphereTests) {
    CFrustum f;
    // Arguments are field of view, aspect, near and far; the cases place the view along +z.
    f.Update(0.7853982f, 1.0f, 1.0f, 100.0f);
    struct {
        CVector3 centre;
        float radius;
        bool visible;
        // Bits of the planes that the sphere crosses; checked only when the sphere is visible.
        unsigned mask;
    } const cases[] = {
        {{0, 0, 50}, 1, true, 0},        {{0, 0, -5}, 1, false, 0}, // behind the eye
        {{0, 0, 150}, 1, false, 0},                                 // beyond far
        {{0, 0, 100}, 2, true, 1u << 1},                            // straddles far
        {{0, 0, 1}, 0, true, 0},                                    // exactly on near with radius 0 is not outside
        {{500, 0, 50}, 1, false, 0},                                // far to the side
    };
    for (const auto& c : cases) {
        unsigned mask = 0;
        EXPECT_EQ(f.TestSphere(CSphere(c.centre, c.radius), &mask), c.visible) << c.centre.x;
        if (c.visible) {
            EXPECT_EQ(mask, c.mask) << c.centre.z;
        }
    }
    for (int i = 2; i < 6; ++i) {
        // Outward side normals lean against the view direction.
        EXPECT_LT(f.GetPlane(i).c, 0.0f);
    }
}

TEST(MathFrustum, DegenerateFrustumCullsOnlyByDepth) {
    struct {
        float fov, aspect, nearZ, farZ;
    } const cases[] = {{0, 1, 1, 100}, {0.78f, 0, 1, 100}, {0.78f, 1, 10, 10}};
    for (const auto& c : cases) {
        CFrustum f;
        f.Update(c.fov, c.aspect, c.nearZ, c.farZ);
        // All six planes must have finite coefficients.
        for (int i = 0; i < 6; ++i) {
            const common::CPlane& p = f.GetPlane(i);
            EXPECT_TRUE(std::isfinite(p.a) && std::isfinite(p.b) && std::isfinite(p.c) && std::isfinite(p.d));
        }
        // Depth culling still works: a sphere behind the eye is culled and one at far is kept.
        EXPECT_FALSE(f.TestSphere(CSphere(CVector3(0, 0, -50), 1)));
        EXPECT_TRUE(f.TestSphere(CSphere(CVector3(0, 0, c.farZ), 1)));
    }
}

TEST(MathGeometry, SphereBoxAndCone) {
    // IsInside asks whether this sphere lies inside the argument: distance 1 plus radius 1 fits
    // within radius 3.
    EXPECT_TRUE(CSphere(CVector3(1, 0, 0), 1).IsInside(CSphere(CVector3(), 3)));
    // 2.5 + 1 = 3.5, which exceeds 3.
    EXPECT_FALSE(CSphere(CVector3(2.5f, 0, 0), 1).IsInside(CSphere(CVector3(), 3)));
    // A big sphere never lies inside a small one, even where the squared gap would allow it.
    EXPECT_FALSE(CSphere(CVector3(), 3).IsInside(CSphere(CVector3(1, 0, 0), 1)));
    EXPECT_FALSE(CSphere(CVector3(), 10).IsInside(CSphere(CVector3(), 1)));
    // Equal spheres count as inside, so the comparison is inclusive.
    EXPECT_TRUE(CSphere(CVector3(), 2).IsInside(CSphere(CVector3(), 2)));

    CAABB box;
    EXPECT_EQ(box.GetVolume(), 0.0f);
    // The first point sets both corners instead of being merged with some initial range.
    box.Extend(CVector3(1, 2, 3));
    ExpectVec(box.GetMin(), 1, 2, 3);
    ExpectVec(box.GetMax(), 1, 2, 3);
    box.Extend(CVector3(-1, 0, 5));
    // Corners (-1, 0, 3) and (1, 2, 5) give 2 × 2 × 2.
    EXPECT_FLOAT_EQ(box.GetVolume(), 2 * 2 * 2);
    EXPECT_TRUE(box.Contains(CVector3(0, 1, 4)));
    // Radius 1 at (0, 1, 4) touches x = ±1, y = 0 and y = 2 exactly, so containment is inclusive;
    // 1.01 crosses those faces.
    EXPECT_TRUE(box.ContainsSphere(CSphere(CVector3(0, 1, 4), 1)));
    EXPECT_FALSE(box.ContainsSphere(CSphere(CVector3(0, 1, 4), 1.01f)));

    float proj = -1;
    const CVector3 apex, axis(0, 0, 1);
    // Arguments are apex, axis, length 10, the limit 0.5, the point, and an optional projection
    // output.
    EXPECT_TRUE(common::IsPointInCone(apex, axis, 10, 0.5f, CVector3(0.1f, 0, 5), &proj));
    // The point lies 5 along the axis, and the reported value is 25, the square of that distance.
    EXPECT_NEAR(proj, 25.0f, 1e-4f);
    // Lies past the length of 10.
    EXPECT_FALSE(common::IsPointInCone(apex, axis, 10, 0.5f, CVector3(0, 0, 11)));
    // A point 45 degrees off the axis falls outside with a limit of 0.5.
    EXPECT_FALSE(common::IsPointInCone(apex, axis, 10, 0.5f, CVector3(5, 0, 5)));
    // On the axis: the cosine rounds to 1 or just past it, never a NaN.
    EXPECT_TRUE(common::IsPointInCone(apex, axis, 10, 0.0f, CVector3(0, 0, 3)));
}

TEST(MathTriangle, ContainsIntersectsAndScales) {
    // The triangle lies in the plane y = 0.
    const CTriangle t(CVector3(0, 0, 0), CVector3(0, 0, 1), CVector3(1, 0, 0));
    // (b - a) × (c - a) = (0, 0, 1) × (1, 0, 0) = (0, 1, 0).
    ExpectVec(t.GetNormal(), 0, 1, 0);
    // Weights of 0.5 and 0.5 give the midpoint of the edge from (0, 0, 1) to (1, 0, 0).
    ExpectVec(t.GetPoint(0.5f, 0.5f), 0.5f, 0, 0.5f);
    // Opposite winding; containment must not depend on it.
    const CTriangle reversed(CVector3(0, 0, 0), CVector3(1, 0, 0), CVector3(0, 0, 1));
    struct {
        CVector3 p;
        bool inside;
    } const cases[] = {
        {{0.2f, 9, 0.2f}, true}, {{0.6f, 0, 0.6f}, false}, {{0, 0, 0.5f}, true}, {{-0.1f, 0, 0.2f}, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(t.ContainsPointXZ(c.p), c.inside) << c.p.x << "," << c.p.z;
        EXPECT_EQ(reversed.ContainsPointXZ(c.p), c.inside) << c.p.x << "," << c.p.z;
    }

    float s = -1;
    CVector3 hit;
    // A vertical segment from y = 1 to y = -1 through (0.2, 0.2) crosses the plane at its halfway
    // point.
    EXPECT_TRUE(t.IntersectSegment(CVector3(0.2f, 1, 0.2f), CVector3(0.2f, -1, 0.2f), s, hit));
    // s is the fraction along the segment, 0.5 here.
    EXPECT_NEAR(s, 0.5f, kTol);
    ExpectVec(hit, 0.2f, 0, 0.2f);
    // The segment ends at y = 0.5, above the plane.
    EXPECT_FALSE(t.IntersectSegment(CVector3(0.2f, 1, 0.2f), CVector3(0.2f, 0.5f, 0.2f), s, hit));
    // A segment lying in the triangle's own plane gives no hit.
    EXPECT_FALSE(t.IntersectSegment(CVector3(0, 0, 0), CVector3(1, 0, 1), s, hit));

    CTriangle slanted(CVector3(0, 0, 0), CVector3(0, 1, 1), CVector3(1, 0, 0));
    // Scaling y by 2 moves (0, 1, 1) to (0, 2, 1), so the normal has to follow.
    slanted.Scale(1, 2, 1);
    const CVector3 n = slanted.GetNormal();
    // The new edge from the origin is (0, 2, 1), so the normal must be perpendicular to it.
    EXPECT_NEAR(n.Dot(CVector3(0, 2, 1)), 0.0f, kTol);
}
