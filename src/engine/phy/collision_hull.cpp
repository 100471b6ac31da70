/*
 * Builds a hull's collision data from a box, a cylinder or a triangle list. It makes body-space
 * test points, triangles wound so each cross product points into the shape, and a distance grid
 * over those triangles. Each Build call replaces the points and triangles, rebuilds the grid, then
 * refreshes the world points: the local points rotated by the orientation and moved by the
 * position. Pose setters leave the world points alone, so UpdateWorldTestPoints must run again
 * after a move. Linked hulls are kept as addresses paired with weak pointers, so only links whose
 * hull still lives block a collision.
 */
#include "engine/phy/collision_hull.h"

#include <algorithm>
#include <cmath>

#include "libs/common/math_util.h"

namespace velm::phy {

using common::CTriangle;
using common::CVector3;

namespace {

// Cells per axis of the distance grid: boxes use 5, cylinders and meshes use 10.
constexpr unsigned int kBoxGridCells = 5;
constexpr unsigned int kCurvedGridCells = 10;
constexpr float kTwoPi = 6.2831855f;

// Coordinates that IsZero accepts become exactly 0, so sine and cosine residue at quarter turns
// leaves rim points on the axes.
float SnapToZero(float value) { return common::IsZero(value) ? 0.0f : value; }

// Whether (b - a) x (c - a) points away from `inside`. The raw cross product is used: the
// triangle's unit normal is zero for a very small shape, which would leave the winding unchecked.
bool FacesAway(const CVector3& a, const CVector3& b, const CVector3& c, const CVector3& inside) {
    return (b - a).Cross(c - a).Dot(inside - a) < 0.0f;
}

// Two triangles per quad a-b-c-d, wound so that the cross product points to `inside`.
void AddQuad(std::vector<CTriangle>& out, const CVector3& a, const CVector3& b, const CVector3& c, const CVector3& d,
             const CVector3& inside) {
    // Only the first triangle is tested; the second lies in the same plane, so the same reversal
    // (b with c, then c with d) fits both.
    if (FacesAway(a, b, c, inside)) {
        out.emplace_back(a, c, b);
        out.emplace_back(a, d, c);
    } else {
        out.emplace_back(a, b, c);
        out.emplace_back(a, c, d);
    }
}

void AddTriangleFacing(std::vector<CTriangle>& out, const CVector3& a, const CVector3& b, const CVector3& c,
                       const CVector3& inside) {
    if (FacesAway(a, b, c, inside)) {
        out.emplace_back(a, c, b);
    } else {
        out.emplace_back(a, b, c);
    }
}

} // namespace

CCollisionHull::CCollisionHull(CRigidBody* owner) : m_owner(owner) {}

void CCollisionHull::AddLinkedHull(const std::shared_ptr<const CCollisionHull>& hull) {
    // The race camera is linked to everything made in a race: the dead go before the list grows.
    m_linkedHulls.erase(std::remove_if(m_linkedHulls.begin(), m_linkedHulls.end(),
                                       [](const SLink& link) { return link.alive.expired(); }),
                        m_linkedHulls.end());
    // A null hull only prunes expired links; the address stored beside the weak pointer is what
    // CanCollideWith compares.
    if (hull != nullptr) {
        m_linkedHulls.push_back({hull.get(), hull});
    }
}

// True for an empty list, and an expired link at the same address never blocks.
bool CCollisionHull::CanCollideWith(const CCollisionHull* hull) const {
    return std::none_of(m_linkedHulls.begin(), m_linkedHulls.end(),
                        [hull](const SLink& link) { return link.hull == hull && !link.alive.expired(); });
}

void CCollisionHull::SetOrientation(const common::CQuaternion& orientation) {
    m_orientation = orientation;
    m_inverseOrientation = orientation.GetConjugate();
}

common::CAABB CCollisionHull::GetWorldBox() const {
    const common::CAABB& local = m_grid.GetBox();
    return common::CAABB(local.GetMin() + m_position, local.GetMax() + m_position);
}

void CCollisionHull::UpdateWorldTestPoints() {
    m_worldTestPoints.resize(m_localTestPoints.size());
    for (std::size_t i = 0; i < m_localTestPoints.size(); ++i) {
        m_worldTestPoints[i] = m_position + m_orientation.Rotate(m_localTestPoints[i]);
    }
}

bool CCollisionHull::TestPoint(const CVector3& local, CVector3& normal, float& depth) const {
    return m_grid.TestPoint(local, normal, depth);
}

void CCollisionHull::BuildBox(float x, float y, float z) {
    const float hx = x / 2.0f;
    const float hy = y / 2.0f;
    const float hz = z / 2.0f;
    // Corner index bits: 1 picks +x, 2 picks +z, 4 picks the bottom; for x=2, y=4, z=6, c[3] is
    // (1, 2, 3) and c[4] is (-1, -2, -3).
    m_localTestPoints = {CVector3(-hx, hy, -hz), CVector3(hx, hy, -hz),   CVector3(-hx, hy, hz),
                         CVector3(hx, hy, hz),   CVector3(-hx, -hy, -hz), CVector3(hx, -hy, -hz),
                         CVector3(-hx, -hy, hz), CVector3(hx, -hy, hz)};
    const std::vector<CVector3>& c = m_localTestPoints;
    const CVector3 centre;
    m_triangles.clear();
    AddQuad(m_triangles, c[0], c[1], c[3], c[2], centre); // top
    AddQuad(m_triangles, c[4], c[6], c[7], c[5], centre); // bottom
    AddQuad(m_triangles, c[0], c[4], c[5], c[1], centre); // -z
    AddQuad(m_triangles, c[2], c[3], c[7], c[6], centre); // +z
    AddQuad(m_triangles, c[0], c[2], c[6], c[4], centre); // -x
    AddQuad(m_triangles, c[1], c[5], c[7], c[3], centre); // +x
    const BoxTestPoint functor(x, y, z);
    // The functor is a local passed by address, so it is only valid during this Build call.
    m_grid.Build(kBoxGridCells, kBoxGridCells, kBoxGridCells, m_triangles, &functor);
    UpdateWorldTestPoints();
}

void CCollisionHull::BuildCylinder(float height, float radius, unsigned int layers, unsigned int slices) {
    const float half = height / 2.0f;
    m_localTestPoints.clear();
    std::vector<CVector3> bottomRim;
    std::vector<CVector3> topRim;
    // Slice s sits at angle 2π·s/slices with x = -sin·radius and z = cos·radius; with slices = 4,
    // s = 1 gives x = -radius and z snapped to 0.
    for (unsigned int s = 0; s < slices; ++s) {
        const float a = kTwoPi * static_cast<float>(s) / static_cast<float>(slices);
        const float px = SnapToZero(-std::sin(a) * radius);
        const float pz = SnapToZero(std::cos(a) * radius);
        for (unsigned int l = 0; l < layers; ++l) {
            // Layer l sits at l·height/layers - half, so layers = 2 and height = 4 give y = -2 and
            // 0 before the top rim at 2; layers = 0 leaves only the top rim point.
            m_localTestPoints.emplace_back(px, static_cast<float>(l) * height / static_cast<float>(layers) - half, pz);
        }
        m_localTestPoints.emplace_back(px, half, pz);
        bottomRim.emplace_back(px, -half, pz);
        topRim.emplace_back(px, half, pz);
    }
    // The axis ends follow all slice points, giving slices·(layers + 1) + 2 points; slices = 0
    // gives just these two and no triangles.
    const CVector3 bottomCentre(0.0f, -half, 0.0f);
    const CVector3 topCentre(0.0f, half, 0.0f);
    m_localTestPoints.push_back(bottomCentre);
    m_localTestPoints.push_back(topCentre);

    m_triangles.clear();
    const CVector3 centre;
    for (unsigned int s = 0; s < slices; ++s) {
        const unsigned int next = (s + 1) % slices;
        // With one slice, next equals s and the side quad would be flat, so it is skipped; the cap
        // triangles are still added, each with two equal corners.
        if (slices >= 2) {
            AddQuad(m_triangles, bottomRim[s], topRim[s], topRim[next], bottomRim[next], centre);
        }
        // A cap's own centre lies in its plane, so the opposite centre serves as the inside point.
        AddTriangleFacing(m_triangles, bottomCentre, bottomRim[s], bottomRim[next], topCentre);
        AddTriangleFacing(m_triangles, topCentre, topRim[s], topRim[next], bottomCentre);
    }
    const CylinderTestPoint functor(height, radius);
    m_grid.Build(kCurvedGridCells, kCurvedGridCells, kCurvedGridCells, m_triangles, &functor);
    UpdateWorldTestPoints();
}

void CCollisionHull::BuildMesh(const std::vector<CTriangle>& triangles) {
    m_triangles = triangles;
    m_localTestPoints.clear();
    // Test points are every vertex of every triangle, three per triangle with shared corners
    // repeated; the triangles are stored as given, not rewound.
    m_localTestPoints.reserve(triangles.size() * 3);
    for (const CTriangle& triangle : triangles) {
        for (int v = 0; v < 3; ++v) {
            m_localTestPoints.push_back(triangle[v]);
        }
    }
    m_grid.Build(kCurvedGridCells, kCurvedGridCells, kCurvedGridCells, m_triangles, nullptr);
    UpdateWorldTestPoints();
}

} // namespace velm::phy
