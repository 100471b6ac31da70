#include "engine/gfx/terrain_blend.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/mesh_hierarchy.h"

namespace velm {
namespace gfx {
namespace {

// A level of the blend map seen as sets of bases: per texel, the bases some pixel of the top level
// under it names (present) and those all of them name (full). A filtered read of texels that all
// lack a base gives it exactly zero; of texels that all have it, more than zero.
struct SLevel {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> present;
    std::vector<std::uint8_t> full;
};

SLevel TopLevel(const std::uint8_t* bgra, std::uint32_t width, std::uint32_t height, std::uint32_t pitch) {
    SLevel level{width, height, {}, {}};
    level.present.resize(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = bgra + static_cast<std::size_t>(y) * pitch;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* texel = row + static_cast<std::size_t>(x) * 4;
            level.present[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>((texel[2] != 0 ? 1 : 0) | (texel[1] != 0 ? 2 : 0) | (texel[0] != 0 ? 4 : 0));
        }
    }
    level.full = level.present;
    return level;
}

// The texels of the level above that a texel of the next level is filtered from: the two nearest
// its centre along each side, one more each way for an odd size, whose halving leaves remainders.
void Sources(std::uint32_t at, std::uint32_t from, std::uint32_t to, std::uint32_t* first, std::uint32_t* last) {
    const std::uint32_t widen = from % 2 != 0 ? 1 : 0;
    const std::uint64_t low = static_cast<std::uint64_t>(at) * from / to;
    const std::uint64_t high = (static_cast<std::uint64_t>(at + 1) * from + to - 1) / to;
    *first = static_cast<std::uint32_t>(low >= widen ? low - widen : 0);
    *last = static_cast<std::uint32_t>(std::min<std::uint64_t>(high + widen, from) - 1);
}

SLevel NextLevel(const SLevel& above) {
    SLevel level;
    level.width = std::max(1u, above.width / 2);
    level.height = std::max(1u, above.height / 2);
    const std::size_t count = static_cast<std::size_t>(level.width) * level.height;
    level.present.assign(count, 0);
    level.full.assign(count, CTerrainBlend::kAllBases);
    for (std::uint32_t y = 0; y < level.height; ++y) {
        std::uint32_t top = 0;
        std::uint32_t bottom = 0;
        Sources(y, above.height, level.height, &top, &bottom);
        for (std::uint32_t x = 0; x < level.width; ++x) {
            std::uint32_t left = 0;
            std::uint32_t right = 0;
            Sources(x, above.width, level.width, &left, &right);
            std::uint8_t& present = level.present[static_cast<std::size_t>(y) * level.width + x];
            std::uint8_t& full = level.full[static_cast<std::size_t>(y) * level.width + x];
            for (std::uint32_t sy = top; sy <= bottom; ++sy) {
                for (std::uint32_t sx = left; sx <= right; ++sx) {
                    const std::size_t i = static_cast<std::size_t>(sy) * above.width + sx;
                    present = static_cast<std::uint8_t>(present | above.present[i]);
                    full = static_cast<std::uint8_t>(full & above.full[i]);
                }
            }
        }
    }
    return level;
}

// The texels a linear filter reads for coordinates from `low` to `high` on a side of `size`
// texels, a hair wider for rounding; as a first texel and a count, at most the whole side.
void Footprint(float low, float high, std::uint32_t size, long long* first, long long* count) {
    const auto n = static_cast<double>(size);
    const auto from = static_cast<long long>(std::floor(static_cast<double>(low) * n - 0.5 - 1e-3));
    const auto to = static_cast<long long>(std::floor(static_cast<double>(high) * n - 0.5 + 1e-3)) + 1;
    *first = from;
    *count = std::min<long long>(to - from + 1, size);
}

// The bases a footprint of the level may weigh and those every texel of it has; repeated, as the
// terrain's sampler repeats.
void Read(const SLevel& level, float u0, float u1, float v0, float v1, std::uint8_t* present, std::uint8_t* full) {
    long long x0 = 0;
    long long columns = 0;
    long long y0 = 0;
    long long rows = 0;
    Footprint(u0, u1, level.width, &x0, &columns);
    Footprint(v0, v1, level.height, &y0, &rows);
    const auto width = static_cast<long long>(level.width);
    const auto height = static_cast<long long>(level.height);
    for (long long y = y0; y < y0 + rows; ++y) {
        const long long row = ((y % height) + height) % height;
        for (long long x = x0; x < x0 + columns; ++x) {
            const long long column = ((x % width) + width) % width;
            const auto i = static_cast<std::size_t>(row * width + column);
            *present = static_cast<std::uint8_t>(*present | level.present[i]);
            *full = static_cast<std::uint8_t>(*full & level.full[i]);
        }
    }
}

} // namespace

std::uint8_t CTerrainBlend::DrawnClass(std::uint8_t present, std::uint8_t full) {
    // No weight at all falls back to the first base alone, as the program does.
    if (present == 0) {
        return 1;
    }
    const bool single = (present & (present - 1)) == 0;
    if (single && (full & present) == present) {
        return present;
    }
    // Weights that may all round to nothing fall back to the first base too.
    const auto mixed = static_cast<std::uint8_t>(present | 1);
    return mixed == 1 || mixed == 3 || mixed == 5 ? mixed : kAllBases;
}

bool CTerrainBlend::Build(const std::uint8_t* bgra, std::uint32_t width, std::uint32_t height, std::uint32_t pitch,
                          const SMeshVertex* vertices, std::uint32_t vertexCount, const std::uint16_t* indices,
                          std::uint32_t indexCount) {
    m_classes.clear();
    m_sameClass.clear();
    m_levels = 0;
    if (bgra == nullptr || width == 0 || height == 0 || pitch < width * 4 || vertices == nullptr ||
        indices == nullptr || indexCount < 3) {
        return false;
    }
    std::vector<SLevel> levels;
    levels.push_back(TopLevel(bgra, width, height, pitch));
    while (levels.back().width > 1 || levels.back().height > 1) {
        levels.push_back(NextLevel(levels.back()));
    }
    const auto count = static_cast<std::uint32_t>(levels.size());
    const std::uint32_t triangles = indexCount / 3;
    std::vector<std::uint8_t> classes(static_cast<std::size_t>(triangles) * count, kAllBases);
    std::vector<std::uint8_t> same(triangles, 0);
    for (std::uint32_t t = 0; t < triangles; ++t) {
        float u0 = 0.0f;
        float u1 = 0.0f;
        float v0 = 0.0f;
        float v1 = 0.0f;
        bool readable = true;
        for (std::uint32_t corner = 0; corner < 3; ++corner) {
            const std::uint16_t index = indices[t * 3 + corner];
            if (index >= vertexCount || !std::isfinite(vertices[index].u) || !std::isfinite(vertices[index].v) ||
                std::fabs(vertices[index].u) > 1e6f || std::fabs(vertices[index].v) > 1e6f) {
                readable = false;
                break;
            }
            const SMeshVertex& vertex = vertices[index];
            u0 = corner == 0 ? vertex.u : std::min(u0, vertex.u);
            u1 = corner == 0 ? vertex.u : std::max(u1, vertex.u);
            v0 = corner == 0 ? vertex.v : std::min(v0, vertex.v);
            v1 = corner == 0 ? vertex.v : std::max(v1, vertex.v);
        }
        if (!readable) {
            same[t] = 1; // all three bases at every level, and its corners are never looked at
            continue;
        }
        std::uint8_t present = 0;
        std::uint8_t full = kAllBases;
        for (std::uint32_t level = 0; level < count; ++level) {
            Read(levels[level], u0, u1, v0, v1, &present, &full);
            classes[static_cast<std::size_t>(t) * count + level] = DrawnClass(present, full);
        }
        same[t] =
            classes[static_cast<std::size_t>(t) * count] == classes[static_cast<std::size_t>(t) * count + count - 1]
                ? 1
                : 0;
    }
    m_vertexCount = vertexCount;
    m_width = width;
    m_height = height;
    m_levels = count;
    m_classes = std::move(classes);
    m_sameClass = std::move(same);
    return true;
}

// The sampler picks the level from how many top-level texels one pixel step crosses, taken on the
// quad of pixels around each pixel. Over a triangle seen in perspective that rate is
// |A' - t Q'| / Q along each screen axis, with Q (1/w) and A (t/w) varying linearly on the screen:
// at most its largest numerator at a corner over the least Q, here lowered by what a pixel and a
// half beyond the triangle takes off, for the quad's other pixels. One level more for rounding.
CTerrainBlend::SScreen CTerrainBlend::Project(const SView& view, const D3DXVECTOR3& p) {
    const D3DXMATRIX& m = view.worldViewProjection;
    const float x = p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41;
    const float y = p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42;
    const float w = p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44;
    if (!(w > 1e-4f)) {
        return {0.0f, 0.0f, 0.0f};
    }
    const float q = 1.0f / w;
    return {0.5f * view.width * x * q, 0.5f * view.height * y * q, q};
}

float CTerrainBlend::LevelBound(const SView& view, const SMeshVertex& a, const SMeshVertex& b,
                                const SMeshVertex& c) const {
    const SScreen screen[3] = {Project(view, a.position), Project(view, b.position), Project(view, c.position)};
    return LevelBound(screen, {&a, &b, &c});
}

float CTerrainBlend::LevelBound(const SScreen (&screen)[3], const SMeshVertex* const (&corners)[3]) const {
    constexpr float kUnknown = kUnknownLevel;
    if (!(screen[0].q > 0.0f && screen[1].q > 0.0f && screen[2].q > 0.0f)) {
        return kUnknown;
    }
    const float e1x = screen[1].x - screen[0].x;
    const float e1y = screen[1].y - screen[0].y;
    const float e2x = screen[2].x - screen[0].x;
    const float e2y = screen[2].y - screen[0].y;
    const float area = e1x * e2y - e1y * e2x;
    if (!std::isfinite(area) || std::fabs(area) < 1e-6f) {
        return kUnknown;
    }
    // The rates of change along x and y of a value given at the three corners.
    const auto gradient = [&](float f0, float f1, float f2, float* dx, float* dy) {
        *dx = ((f1 - f0) * e2y - (f2 - f0) * e1y) / area;
        *dy = ((f2 - f0) * e1x - (f1 - f0) * e2x) / area;
    };
    float qx = 0.0f;
    float qy = 0.0f;
    gradient(screen[0].q, screen[1].q, screen[2].q, &qx, &qy);
    float tex[3][2];
    for (int i = 0; i < 3; ++i) {
        tex[i][0] = corners[i]->u * static_cast<float>(m_width);
        tex[i][1] = corners[i]->v * static_cast<float>(m_height);
    }
    float most[2][2] = {{0.0f, 0.0f}, {0.0f, 0.0f}}; // [screen axis][texture axis]
    for (int axis = 0; axis < 2; ++axis) {
        float ax = 0.0f;
        float ay = 0.0f;
        gradient(tex[0][axis] * screen[0].q, tex[1][axis] * screen[1].q, tex[2][axis] * screen[2].q, &ax, &ay);
        for (int i = 0; i < 3; ++i) {
            most[0][axis] = std::max(most[0][axis], std::fabs(ax - tex[i][axis] * qx));
            most[1][axis] = std::max(most[1][axis], std::fabs(ay - tex[i][axis] * qy));
        }
    }
    const float least = std::min({screen[0].q, screen[1].q, screen[2].q}) - 3.0f * std::hypot(qx, qy);
    if (!(least > 0.0f)) {
        return kUnknown;
    }
    const float rate = std::max(std::hypot(most[0][0], most[0][1]), std::hypot(most[1][0], most[1][1])) / least;
    if (!std::isfinite(rate)) {
        return kUnknown;
    }
    return rate > 0.0f ? std::log2(rate) + 1.0f : -kUnknown;
}

void CTerrainBlend::Sort(const SView& view, const SMeshVertex* vertices, const std::uint16_t* indices,
                         const std::vector<SIndexRange>& ranges,
                         std::array<std::vector<std::uint16_t>, kClasses>* lists) const {
    for (std::vector<std::uint16_t>& list : *lists) {
        list.clear();
    }
    const std::uint32_t triangles = GetTriangleCount();
    // Each corner is shared by several triangles: put on the screen once.
    m_screen.resize(m_vertexCount);
    for (std::uint32_t i = 0; i < m_vertexCount; ++i) {
        m_screen[i] = Project(view, vertices[i].position);
    }
    for (const SIndexRange& range : ranges) {
        for (std::uint32_t first = range.firstIndex; first + 3 <= range.firstIndex + range.indexCount; first += 3) {
            const std::uint32_t t = first / 3;
            std::uint8_t drawn = kAllBases;
            if (t < triangles) {
                if (m_sameClass[t] != 0) {
                    drawn = ClassAt(t, 0);
                } else {
                    const std::uint16_t* corner = indices + first;
                    const float bound = LevelBound({m_screen[corner[0]], m_screen[corner[1]], m_screen[corner[2]]},
                                                   {&vertices[corner[0]], &vertices[corner[1]], &vertices[corner[2]]});
                    // A pixel sampled at level l reads levels floor(l) and the one below it.
                    const float deepest = bound <= 0.0f ? 0.0f : std::floor(bound) + 1.0f;
                    drawn = ClassAt(t, static_cast<std::uint32_t>(std::min(deepest, static_cast<float>(m_levels))));
                }
            }
            std::vector<std::uint16_t>& list = (*lists)[drawn];
            list.insert(list.end(), indices + first, indices + first + 3);
        }
    }
}

} // namespace gfx
} // namespace velm
