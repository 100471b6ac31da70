// velm::gfx::CTerrainBlend: which of a terrain's three base textures each of its triangles can
// show, read from the blend map the terrain program samples. The program weighs three filtered
// lookups by a fourth, the blend map's; where every blend texel a pixel's filter reads names one
// base alone, the other weights are exactly zero and the colour is that base's lookup itself, and
// where one base is zero throughout, its lookup adds exactly nothing. The renderer draws such
// triangles with programs that leave those lookups out, the same picture with fewer texel reads
// (the banks and the river bed fill most of a race frame on a software renderer).
//
// Which texels a pixel reads depends on the mip level the sampler picks, so each triangle keeps
// its class for the levels from the top down to each level of the map, and every frame a bound on
// the level the triangle can be sampled at, from where its corners fall on the screen, picks one;
// a triangle whose level cannot be told takes its class over every level. Main thread only.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "engine/gfx/geometry_chunks.h"
#include "engine/gfx/render_data.h"

namespace velm {
namespace gfx {

class CTerrainBlend {
public:
    // A class is the set of bases a triangle's pixels may weigh: bit 0 the first, bit 1 the
    // second, bit 2 the third. Drawn are the single bases, the first with the second, the first
    // with the third, and all three (any other set, and whatever cannot be told).
    static constexpr std::uint32_t kClasses = 8;
    static constexpr std::uint8_t kAllBases = 7;
    // What LevelBound gives when the level cannot be told: past any map's last level.
    static constexpr float kUnknownLevel = 64.0f;

    // What a draw is seen through: the unit's world x view x projection and the viewport in pixels.
    struct SView {
        D3DXMATRIX worldViewProjection;
        float width = 0.0f;
        float height = 0.0f;
    };

    CTerrainBlend() = default;

    // Classes of the triangles of indices (over vertices, whose u and v place them on the blend
    // map) from the blend map's top level (B G R A bytes, rows pitch bytes apart); false, and
    // nothing kept, when the map or the geometry cannot be read.
    bool Build(const std::uint8_t* bgra, std::uint32_t width, std::uint32_t height, std::uint32_t pitch,
               const SMeshVertex* vertices, std::uint32_t vertexCount, const std::uint16_t* indices,
               std::uint32_t indexCount);
    bool IsBuilt() const { return !m_classes.empty(); }
    std::uint32_t GetTriangleCount() const {
        return m_levels > 0 ? static_cast<std::uint32_t>(m_classes.size() / m_levels) : 0;
    }
    // The levels of the blend map, from its top one to 1 x 1.
    std::uint32_t GetLevelCount() const { return m_levels; }
    // The class of a triangle whose pixels are sampled no further down than level (the last level
    // for any further).
    std::uint8_t ClassAt(std::uint32_t triangle, std::uint32_t level) const {
        return m_classes[static_cast<std::size_t>(triangle) * m_levels + std::min(level, m_levels - 1)];
    }

    // The lowest level the blend map may be sampled at on the triangle's pixels, with room for
    // rounding; kUnknownLevel when it cannot be told (a corner at or behind the eye, a triangle
    // seen edge on).
    float LevelBound(const SView& view, const SMeshVertex& a, const SMeshVertex& b, const SMeshVertex& c) const;

    // Sorts the triangles of the ranges (indices of the geometry the classes were built for) into
    // one index list a class, in their order; the lists are cleared first.
    void Sort(const SView& view, const SMeshVertex* vertices, const std::uint16_t* indices,
              const std::vector<SIndexRange>& ranges, std::array<std::vector<std::uint16_t>, kClasses>* lists) const;

    // The class the drawing programs have for a set of bases that may be weighed: a single base,
    // the first with the second or the third, or all three.
    static std::uint8_t DrawnClass(std::uint8_t present, std::uint8_t full);

private:
    // A corner on the screen: pixels from the centre and 1 / w; q is not above 0 when the corner
    // lies at or behind the eye.
    struct SScreen {
        float x;
        float y;
        float q;
    };
    static SScreen Project(const SView& view, const D3DXVECTOR3& position);
    float LevelBound(const SScreen (&screen)[3], const SMeshVertex* const (&corners)[3]) const;

    std::uint32_t m_vertexCount = 0;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint32_t m_levels = 0;
    std::vector<std::uint8_t> m_classes;   // m_levels a triangle
    std::vector<std::uint8_t> m_sameClass; // 1 where the class is one at every level
    // Sort's corners on the screen, kept so that a draw does not allocate them anew.
    mutable std::vector<SScreen> m_screen;
};

} // namespace gfx
} // namespace velm
