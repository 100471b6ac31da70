#include "engine/gfx/terrain_blend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/gfx/mesh_hierarchy.h"

namespace {

using velm::gfx::CTerrainBlend;
using velm::gfx::SMeshVertex;

// A blend map of side x side texels, B G R A, from a function of the column and row giving R G B.
template <typename Texel>
std::vector<std::uint8_t> Map(int side, Texel texel) {
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(side * side) * 4, 255);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const auto [r, g, b] = texel(x, y);
            std::uint8_t* at = &bgra[static_cast<std::size_t>(y * side + x) * 4];
            at[0] = static_cast<std::uint8_t>(b);
            at[1] = static_cast<std::uint8_t>(g);
            at[2] = static_cast<std::uint8_t>(r);
        }
    }
    return bgra;
}

struct SGrid {
    std::vector<SMeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

// side x side vertices a metre apart on the ground, u and v running 0 to 1 across them, two
// triangles a cell as the terrain lays them.
SGrid Grid(int side) {
    SGrid grid;
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            SMeshVertex vertex{};
            vertex.position = D3DXVECTOR3(static_cast<float>(c), 0.0f, static_cast<float>(-r));
            vertex.u = static_cast<float>(c) / static_cast<float>(side - 1);
            vertex.v = static_cast<float>(r) / static_cast<float>(side - 1);
            grid.vertices.push_back(vertex);
        }
    }
    for (int r = 0; r + 1 < side; ++r) {
        for (int c = 0; c + 1 < side; ++c) {
            const auto a = static_cast<std::uint16_t>(r * side + c);
            const auto b = static_cast<std::uint16_t>((r + 1) * side + c);
            grid.indices.insert(grid.indices.end(),
                                {a, static_cast<std::uint16_t>(a + 1), b, b, static_cast<std::uint16_t>(a + 1),
                                 static_cast<std::uint16_t>(b + 1)});
        }
    }
    return grid;
}

// The triangle of the grid's cell at column c, row r (the first of its two).
std::uint32_t CellTriangle(int side, int c, int r) { return static_cast<std::uint32_t>((r * (side - 1) + c) * 2); }

TEST(TerrainBlend, ASetOfBasesIsDrawnByTheProgramThatReadsNoFewer) {
    EXPECT_EQ(CTerrainBlend::DrawnClass(2, 2), 2) << "one base in every texel: that base alone";
    EXPECT_EQ(CTerrainBlend::DrawnClass(4, 4), 4);
    EXPECT_EQ(CTerrainBlend::DrawnClass(2, 0), 3) << "one base, but some texels weigh nothing: the first too";
    EXPECT_EQ(CTerrainBlend::DrawnClass(1, 0), 1) << "the first base or nothing: the first either way";
    EXPECT_EQ(CTerrainBlend::DrawnClass(0, 0), 1) << "no weight anywhere falls back to the first base";
    EXPECT_EQ(CTerrainBlend::DrawnClass(3, 0), 3);
    EXPECT_EQ(CTerrainBlend::DrawnClass(4, 0), 5);
    EXPECT_EQ(CTerrainBlend::DrawnClass(6, 0), CTerrainBlend::kAllBases) << "no program for the second and third";
    EXPECT_EQ(CTerrainBlend::DrawnClass(7, 7), CTerrainBlend::kAllBases);
}

// A 64-texel map over a 33 x 33 grid (two texels a cell): the second base alone in a stripe of
// columns 20 to 43, blended with the first on either side over a few texels, nothing at all in
// the bottom rows, the third base in a corner.
TEST(TerrainBlend, EachTriangleKnowsTheBasesItsFilteredTexelsNameAtEachLevel) {
    constexpr int kSide = 33;
    const auto texel = [](int x, int y) {
        if (y >= 56) {
            return std::make_tuple(0, 0, 0);
        }
        if (x >= 56 && y < 8) {
            return std::make_tuple(0, 128, 127);
        }
        if (x >= 20 && x < 44) {
            return std::make_tuple(0, 255, 0);
        }
        if (x >= 16 && x < 48) {
            return std::make_tuple(128, 127, 0);
        }
        return std::make_tuple(255, 0, 0);
    };
    const std::vector<std::uint8_t> map = Map(64, texel);
    const SGrid grid = Grid(kSide);
    CTerrainBlend blend;
    ASSERT_TRUE(blend.Build(map.data(), 64, 64, 64 * 4, grid.vertices.data(),
                            static_cast<std::uint32_t>(grid.vertices.size()), grid.indices.data(),
                            static_cast<std::uint32_t>(grid.indices.size())));
    ASSERT_EQ(blend.GetTriangleCount(), static_cast<std::uint32_t>(grid.indices.size() / 3));
    // Cell 16 covers texels 32 and 33 (and reads 31 to 34): deep in the stripe at every level up
    // to where a texel spans it all.
    EXPECT_EQ(blend.ClassAt(CellTriangle(kSide, 16, 10), 0), 2);
    EXPECT_EQ(blend.ClassAt(CellTriangle(kSide, 16, 10), 2), 2) << "level 2 texels of 4 still lie inside";
    EXPECT_EQ(blend.ClassAt(CellTriangle(kSide, 16, 10), 4), 3) << "a level 4 texel of 16 reaches the blend";
    // Cell 10 reads texels 19 to 22: the stripe's edge.
    EXPECT_EQ(blend.ClassAt(CellTriangle(kSide, 10, 10), 0), 3);
    EXPECT_EQ(blend.ClassAt(CellTriangle(kSide, 2, 10), 0), 1) << "the first base alone";
    EXPECT_EQ(blend.ClassAt(CellTriangle(kSide, 2, 30), 0), 1) << "nothing named falls back to the first";
    EXPECT_EQ(blend.ClassAt(CellTriangle(kSide, 16, 28), 0), 3) << "the stripe over empty texels";
    EXPECT_EQ(blend.ClassAt(CellTriangle(kSide, 16, 30), 0), 1) << "empty texels alone";
    EXPECT_EQ(blend.ClassAt(CellTriangle(kSide, 30, 1), 0), CTerrainBlend::kAllBases)
        << "the second and third have no program of their own";
    // The sampler repeats: the first column's cell also reads the last column's texels.
    EXPECT_EQ(blend.ClassAt(CellTriangle(kSide, 0, 2), 0), CTerrainBlend::kAllBases);
}

// A triangle inside a wide band of one base keeps that class down to the levels where the band
// is still wider than a texel, but the last levels mix the map's every base: a triangle whose level
// cannot be told (seen edge on, or behind the eye) is drawn with the class of every level.
TEST(TerrainBlend, ATriangleWhoseLevelCannotBeToldTakesItsClassOverEveryLevel) {
    constexpr int kSide = 33;
    const std::vector<std::uint8_t> map =
        Map(64, [](int x, int) { return x < 48 ? std::make_tuple(0, 255, 0) : std::make_tuple(0, 0, 255); });
    const SGrid grid = Grid(kSide);
    CTerrainBlend blend;
    ASSERT_TRUE(blend.Build(map.data(), 64, 64, 64 * 4, grid.vertices.data(),
                            static_cast<std::uint32_t>(grid.vertices.size()), grid.indices.data(),
                            static_cast<std::uint32_t>(grid.indices.size())));
    EXPECT_EQ(blend.GetLevelCount(), 7u) << "64 x 64 down to 1 x 1";
    const std::uint32_t inside = CellTriangle(kSide, 10, 10);
    EXPECT_EQ(blend.ClassAt(inside, 3), 2) << "level 3, texels of 8: still inside the band";
    EXPECT_EQ(blend.ClassAt(inside, 6), CTerrainBlend::kAllBases) << "the last level mixes both";
    EXPECT_EQ(blend.ClassAt(inside, 40), blend.ClassAt(inside, 6)) << "past the last level, the last";
    // Seen from beside the ground at its own height, the cell is edge on: its level is unknown.
    CTerrainBlend::SView seen;
    D3DXMATRIX look;
    D3DXMATRIX projection;
    const D3DXVECTOR3 eye(-5.0f, 0.0f, -10.0f);
    const D3DXVECTOR3 at(10.0f, 0.0f, -10.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&look, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.9f, 4.0f / 3.0f, 0.5f, 500.0f);
    D3DXMatrixMultiply(&seen.worldViewProjection, &look, &projection);
    seen.width = 1024.0f;
    seen.height = 768.0f;
    const SMeshVertex* corners = &grid.vertices[0];
    const std::uint16_t* cell = &grid.indices[inside * 3];
    EXPECT_EQ(blend.LevelBound(seen, corners[cell[0]], corners[cell[1]], corners[cell[2]]),
              CTerrainBlend::kUnknownLevel);
    std::array<std::vector<std::uint16_t>, CTerrainBlend::kClasses> lists;
    blend.Sort(seen, grid.vertices.data(), grid.indices.data(), {{inside * 3, 3, 0, 0}}, &lists);
    EXPECT_EQ(lists[CTerrainBlend::kAllBases].size(), 3u) << "drawn with every base";
    EXPECT_TRUE(lists[2].empty());
}

TEST(TerrainBlend, AMapOrAGeometryThatCannotBeReadGivesNoClasses) {
    const SGrid grid = Grid(3);
    const std::vector<std::uint8_t> map(16 * 4, 0);
    CTerrainBlend blend;
    EXPECT_FALSE(blend.Build(nullptr, 2, 2, 8, grid.vertices.data(), 9, grid.indices.data(), 24));
    EXPECT_FALSE(blend.Build(map.data(), 2, 2, 4, grid.vertices.data(), 9, grid.indices.data(), 24))
        << "a pitch shorter than a row";
    EXPECT_FALSE(blend.Build(map.data(), 0, 2, 8, grid.vertices.data(), 9, grid.indices.data(), 24));
    EXPECT_FALSE(blend.IsBuilt());
    // An index past the vertices leaves that triangle to the whole blend.
    std::vector<std::uint16_t> indices = grid.indices;
    indices[0] = 40;
    ASSERT_TRUE(blend.Build(map.data(), 2, 2, 8, grid.vertices.data(), 9, indices.data(), 24));
    EXPECT_EQ(blend.ClassAt(0, 0), CTerrainBlend::kAllBases);
    EXPECT_EQ(blend.ClassAt(1, 0), 1);
    // Sorted, it goes to the whole blend without its corners being read.
    CTerrainBlend::SView seen;
    D3DXMatrixIdentity(&seen.worldViewProjection);
    seen.width = 64.0f;
    seen.height = 48.0f;
    std::array<std::vector<std::uint16_t>, CTerrainBlend::kClasses> lists;
    blend.Sort(seen, grid.vertices.data(), indices.data(), {{0, 3, 0, 0}}, &lists);
    EXPECT_EQ(lists[CTerrainBlend::kAllBases], std::vector<std::uint16_t>({40, indices[1], indices[2]}));
}

// The level the sampler picks on a pixel: log2 of the most top-level texels one pixel step moves
// the blend map's coordinates, found by placing neighbouring pixel centres on the triangle.
struct SProbe {
    D3DXMATRIX worldViewProjection;
    float width;
    float height;
    float texels;

    D3DXVECTOR3 Screen(const SMeshVertex& v) const {
        D3DXVECTOR4 clip;
        D3DXVec3Transform(&clip, &v.position, &worldViewProjection);
        return D3DXVECTOR3(0.5f * width * clip.x / clip.w, 0.5f * height * clip.y / clip.w, 1.0f / clip.w);
    }

    // The texture coordinates at screen point (x, y) of the plane of the triangle.
    void At(const SMeshVertex* corners[3], const D3DXVECTOR3 s[3], double x, double y, double* u, double* v) const {
        const double area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[1].y - s[0].y) * (s[2].x - s[0].x);
        const double b1 = ((x - s[0].x) * (s[2].y - s[0].y) - (y - s[0].y) * (s[2].x - s[0].x)) / area;
        const double b2 = ((s[1].x - s[0].x) * (y - s[0].y) - (s[1].y - s[0].y) * (x - s[0].x)) / area;
        const double b[3] = {1.0 - b1 - b2, b1, b2};
        double q = 0.0;
        double uq = 0.0;
        double vq = 0.0;
        for (int i = 0; i < 3; ++i) {
            q += b[i] * s[i].z;
            uq += b[i] * s[i].z * corners[i]->u;
            vq += b[i] * s[i].z * corners[i]->v;
        }
        *u = uq / q;
        *v = vq / q;
    }
};

TEST(TerrainBlend, TheLevelBoundIsNeverBelowTheLevelAPixelOfTheTriangleIsSampledAt) {
    constexpr int kSide = 65;
    const SGrid grid = Grid(kSide);
    const std::vector<std::uint8_t> map = Map(128, [](int, int) { return std::make_tuple(255, 0, 0); });
    CTerrainBlend blend;
    ASSERT_TRUE(blend.Build(map.data(), 128, 128, 128 * 4, grid.vertices.data(),
                            static_cast<std::uint32_t>(grid.vertices.size()), grid.indices.data(),
                            static_cast<std::uint32_t>(grid.indices.size())));
    // Low over the ground and along it, as a racer's camera sees the river bed, then from above.
    const D3DXVECTOR3 eyes[] = {D3DXVECTOR3(32.0f, 1.5f, 4.0f), D3DXVECTOR3(10.0f, 0.4f, -20.0f),
                                D3DXVECTOR3(32.0f, 30.0f, 10.0f)};
    const D3DXVECTOR3 targets[] = {D3DXVECTOR3(32.0f, 0.0f, -64.0f), D3DXVECTOR3(60.0f, -1.0f, -40.0f),
                                   D3DXVECTOR3(32.0f, 0.0f, -32.0f)};
    int checked = 0;
    for (int view = 0; view < 3; ++view) {
        D3DXMATRIX look;
        D3DXMATRIX projection;
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXMatrixLookAtLH(&look, &eyes[view], &targets[view], &up);
        D3DXMatrixPerspectiveFovLH(&projection, 0.9f, 4.0f / 3.0f, 0.5f, 500.0f);
        SProbe probe{};
        D3DXMatrixMultiply(&probe.worldViewProjection, &look, &projection);
        probe.width = 1024.0f;
        probe.height = 768.0f;
        probe.texels = 128.0f;
        CTerrainBlend::SView seen;
        seen.worldViewProjection = probe.worldViewProjection;
        seen.width = probe.width;
        seen.height = probe.height;
        for (std::size_t t = 0; t < grid.indices.size() / 3; t += 7) {
            const SMeshVertex* corners[3] = {&grid.vertices[grid.indices[t * 3]],
                                             &grid.vertices[grid.indices[t * 3 + 1]],
                                             &grid.vertices[grid.indices[t * 3 + 2]]};
            const float bound = blend.LevelBound(seen, *corners[0], *corners[1], *corners[2]);
            D3DXVECTOR3 s[3];
            bool inFront = true;
            for (int i = 0; i < 3; ++i) {
                D3DXVECTOR4 clip;
                D3DXVec3Transform(&clip, &corners[i]->position, &probe.worldViewProjection);
                inFront = inFront && clip.w > 0.5f;
                s[i] = probe.Screen(*corners[i]);
            }
            if (!inFront) {
                continue;
            }
            // Pixels spread over the triangle, each with its quad's neighbours one pixel on.
            for (int k = 0; k < 9; ++k) {
                const double a = (k % 3 + 0.5) / 3.0;
                const double b = (k / 3 + 0.5) / 3.0 * (1.0 - a);
                const double x = s[0].x + a * (s[1].x - s[0].x) + b * (s[2].x - s[0].x);
                const double y = s[0].y + a * (s[1].y - s[0].y) + b * (s[2].y - s[0].y);
                double u0 = 0.0;
                double v0 = 0.0;
                double ux = 0.0;
                double vx = 0.0;
                double uy = 0.0;
                double vy = 0.0;
                probe.At(corners, s, x, y, &u0, &v0);
                probe.At(corners, s, x + 1.0, y, &ux, &vx);
                probe.At(corners, s, x, y + 1.0, &uy, &vy);
                const double rate = probe.texels * std::max(std::hypot(ux - u0, vx - v0), std::hypot(uy - u0, vy - v0));
                if (rate <= 0.0) {
                    continue;
                }
                EXPECT_GE(bound, std::log2(rate)) << "view " << view << " triangle " << t;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 1000);
    // A corner behind the eye leaves the level unknown.
    SMeshVertex behind{};
    behind.position = D3DXVECTOR3(32.0f, 0.0f, 40.0f);
    CTerrainBlend::SView seen;
    D3DXMATRIX look;
    D3DXMATRIX projection;
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&look, &eyes[0], &targets[0], &up);
    D3DXMatrixPerspectiveFovLH(&projection, 0.9f, 4.0f / 3.0f, 0.5f, 500.0f);
    D3DXMatrixMultiply(&seen.worldViewProjection, &look, &projection);
    seen.width = 1024.0f;
    seen.height = 768.0f;
    EXPECT_EQ(blend.LevelBound(seen, behind, grid.vertices[0], grid.vertices[1]), CTerrainBlend::kUnknownLevel);
}

} // namespace
