/*
 * Checks how CCollisionHull lays out test points, triangles and its distance grid for box,
 * cylinder and mesh shapes, and whether each shape's TestPoint agrees on inside and outside. Each
 * hull is built with a null argument and used on its own, with no world around it. A posed hull
 * must call UpdateWorldTestPoints before its world points are read. The last test checks that a
 * link to another hull ends when that hull is destroyed.
 */
#include "engine/phy/collision_hull.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "engine/phy/distance_grid.h"

namespace {

using common::CVector3;
using velm::phy::CCollisionHull;

TEST(CollisionHullTest, BoxCornersAndGridLayout) {
    CCollisionHull hull(nullptr);
    // Half extents are 1, 0.5 and 2, so the corners run from (-1, 0.5, -2) to (1, -0.5, 2), and
    // twelve triangles cover the six faces.
    hull.BuildBox(2.0f, 1.0f, 4.0f);
    ASSERT_EQ(hull.GetLocalTestPoints().size(), 8u);
    EXPECT_EQ(hull.GetLocalTestPoints()[0], CVector3(-1.0f, 0.5f, -2.0f));
    EXPECT_EQ(hull.GetLocalTestPoints()[7], CVector3(1.0f, -0.5f, 2.0f));
    EXPECT_EQ(hull.GetTriangles().size(), 12u);
    const velm::phy::CDistanceGrid& grid = hull.GetDistanceGrid();
    // The grid box is the hull's box grown by a tenth, x from -1.1 to 1.1; spacing 0.55 splits
    // that 2.2 into four steps, as 1.1/4 = 0.275 and 4.4/4 = 1.1 do on y and z.
    EXPECT_EQ(grid.GetBox().GetMin(), CVector3(-1.1f, -0.55f, -2.2f));
    EXPECT_EQ(grid.GetSpacing(), CVector3(0.55f, 0.275f, 1.1f));
}

TEST(CollisionHullTest, BoxFunctorAtCubeCentreTakesTheXFace) {
    const velm::phy::BoxTestPoint cube(2.0f, 2.0f, 2.0f);
    CVector3 toSurface;
    bool inside = false;
    // At the centre every face is 1 away, and the expected vector picks the -x face of the tie.
    cube(CVector3(), toSurface, inside);
    EXPECT_TRUE(inside);
    EXPECT_EQ(toSurface, CVector3(-1.0f, 0.0f, 0.0f));
}

TEST(CollisionHullTest, CylinderTestPointCount) {
    CCollisionHull hull(nullptr);
    hull.BuildCylinder(1.0f, 0.5f, 2, 8);
    // These arguments must give 26 test points.
    EXPECT_EQ(hull.GetLocalTestPoints().size(), 8u * 3u + 2u);
    EXPECT_EQ(hull.GetLocalTestPoints()[0], CVector3(0.0f, -0.5f, 0.5f));
}

// The mesh is the box's own surface, whose triangles are wound towards the inside.
TEST(CollisionHullTest, ShapesAgreeInsideAndOutside) {
    CCollisionHull box(nullptr);
    box.BuildBox(1.0f, 1.0f, 1.0f);
    CCollisionHull cylinder(nullptr);
    cylinder.BuildCylinder(1.0f, 0.5f, 2, 16);
    CCollisionHull mesh(nullptr);
    mesh.BuildMesh(box.GetTriangles());
    const CCollisionHull* hulls[] = {&box, &cylinder, &mesh};
    for (const CCollisionHull* hull : hulls) {
        CVector3 normal;
        float depth = 0.0f;
        // A point 0.05 off centre lies inside all three shapes; 0.53 up is past the half height of
        // 0.5, and x = 3 is far outside.
        EXPECT_TRUE(hull->TestPoint(CVector3(0.05f, 0.0f, 0.0f), normal, depth));
        EXPECT_GT(depth, 0.0f);
        EXPECT_FALSE(hull->TestPoint(CVector3(0.0f, 0.53f, 0.0f), normal, depth));
        EXPECT_FALSE(hull->TestPoint(CVector3(3.0f, 0.0f, 0.0f), normal, depth));
        EXPECT_EQ(normal, CVector3(0.0f, 1.0f, 0.0f));
    }
}

// A centimetre box: its triangles are too small for the kit's unit normals, yet the mesh grid
// must still find its inside.
TEST(CollisionHullTest, SmallMeshAgreesWithItsBox) {
    CCollisionHull box(nullptr);
    box.BuildBox(0.01f, 0.01f, 0.01f);
    CCollisionHull mesh(nullptr);
    mesh.BuildMesh(box.GetTriangles());
    const CCollisionHull* hulls[] = {&box, &mesh};
    for (const CCollisionHull* hull : hulls) {
        CVector3 normal;
        float depth = 0.0f;
        // Half size is 0.005, so 0.0005 lies inside and 0.0053 lies above the top face.
        EXPECT_TRUE(hull->TestPoint(CVector3(0.0005f, 0.0f, 0.0f), normal, depth));
        EXPECT_NEAR(normal.Length(), 1.0f, 1e-5f);
        EXPECT_FALSE(hull->TestPoint(CVector3(0.0f, 0.0053f, 0.0f), normal, depth));
    }
}

TEST(CollisionHullTest, EmptyShapesHoldNoPoint) {
    CCollisionHull mesh(nullptr);
    mesh.BuildMesh({});
    CCollisionHull unbuilt(nullptr);
    CVector3 normal;
    float depth = 0.0f;
    EXPECT_FALSE(mesh.TestPoint(CVector3(), normal, depth));
    EXPECT_FALSE(unbuilt.TestPoint(CVector3(), normal, depth));
}

TEST(CollisionHullTest, WorldTestPointsFollowThePose) {
    CCollisionHull hull(nullptr);
    hull.BuildBox(2.0f, 2.0f, 2.0f);
    common::CQuaternion quarterTurn;
    // A quarter turn about y moves only x and z, so only those are compared.
    quarterTurn.FromAxisAngle(CVector3(0.0f, 1.0f, 0.0f), 1.5707964f);
    hull.SetPosition(CVector3(10.0f, 0.0f, 0.0f));
    hull.SetOrientation(quarterTurn);
    hull.UpdateWorldTestPoints();
    const CVector3 expected = CVector3(10.0f, 0.0f, 0.0f) + quarterTurn.Rotate(CVector3(-1.0f, 1.0f, -1.0f));
    EXPECT_NEAR(hull.GetWorldTestPoints()[0].x, expected.x, 1e-5f);
    EXPECT_NEAR(hull.GetWorldTestPoints()[0].z, expected.z, 1e-5f);
}

// An item's hull is linked to its owner's and dies with the item; the next hull may be made in
// the same memory (a mine another racer drops), and the owner must meet that one.
TEST(CollisionHullTest, ALinkEndsWithTheLinkedHullEvenWhenItsMemoryIsReused) {
    CCollisionHull owner(nullptr);
    // Placement new into this buffer gives every hull from inMemory the same address; the deleter
    // only runs the destructor, since the buffer is not heap memory.
    alignas(CCollisionHull) unsigned char memory[sizeof(CCollisionHull)];
    const auto inMemory = [&memory] {
        return std::shared_ptr<CCollisionHull>(new (memory) CCollisionHull(nullptr),
                                               [](CCollisionHull* hull) { hull->~CCollisionHull(); });
    };
    std::shared_ptr<CCollisionHull> item = inMemory();
    owner.AddLinkedHull(item);
    EXPECT_FALSE(owner.CanCollideWith(item.get()));
    item.reset();
    const std::shared_ptr<CCollisionHull> mine = inMemory();
    // The new hull at the old address must collide, so the old link must not carry over to it.
    EXPECT_TRUE(owner.CanCollideWith(mine.get()));
    // Links to the living stay whatever dies around them.
    const auto rock = std::make_shared<CCollisionHull>(nullptr);
    owner.AddLinkedHull(rock);
    // This hull is destroyed as soon as it is linked; its death must not drop the link to rock.
    owner.AddLinkedHull(std::make_shared<CCollisionHull>(nullptr));
    EXPECT_FALSE(owner.CanCollideWith(rock.get()));
    EXPECT_TRUE(owner.CanCollideWith(mine.get()));
}

} // namespace
