/*
 * Builds the banks' terrain unit. CreateGeometry checks the grid size, reads the height map into
 * m_heights and scales it by amplitude. It then lays vertices centred on the origin, adds each
 * height into the physics grid, computes frames through a temporary D3DX mesh, hands the arrays to
 * the unit and lays the coarse far cover. SortByBlend, run once the blend map (slot 1) is loaded,
 * reads that texture to class the triangles and publishes m_blend through m_geometry.blend. Unload
 * drops the arrays and that pointer together.
 */
#include "engine/gfx/gfx_terrain.h"

#include <cstdio>
#include <cstring>

#include "engine/gfx/gfx_core.h"
#include "engine/gfx/gfx_water.h"
#include "engine/gfx/texture_cache.h"
#include "engine/phy/height_map.h"

namespace velm {
namespace gfx {

void CGfxTerrain::Prepare() {
    const SUnitGeometry& geometry = GetGeometry();
    // Faces are indexCount / 3: a 33 x 33 grid has 32 x 32 cells, two triangles each, so 6144
    // indices give 2048 faces.
    FillRenderRecord(geometry.vertexCount, geometry.indexCount / 3,
                     GetMaterial() != nullptr ? &GetMaterial()->MatD3D : nullptr);
    m_renderData.terrainBlend = GetTexture(1);
}

void CGfxTerrain::Unload() {
    CGfxUnit::Unload();
    m_blend = CTerrainBlend();
    // The pointer referred to m_blend, which was just reset; left set, the renderer would read
    // emptied classes.
    m_geometry.blend = nullptr;
    // Swapping with an empty vector frees the capacity too, which clear would keep.
    std::vector<float>().swap(m_heights);
    std::vector<std::uint16_t>().swap(m_farIndices);
}

bool CGfxTerrain::IsDrawableGrid(std::uint32_t vertPerRow, std::uint32_t vertPerCol) {
    return vertPerRow >= 2 && vertPerCol >= 2 &&
           static_cast<std::uint64_t>(vertPerRow) * vertPerCol <= kMaxWaterVertices;
}

bool CGfxTerrain::CreateGeometry(const SGfxUnitLoadInfo& info, const std::string& heightMapFile,
                                 std::uint32_t vertPerRow, std::uint32_t vertPerCol, float cellSpacing, float amplitude,
                                 phy::CGrid2D* heightGrid) {
    // Unloading first means a rejected size leaves the unit empty rather than holding the previous
    // terrain.
    Unload();
    SetEffectFileName(info.effectFileName);
    SetMeshFileName(info.meshFileName);
    SetTechniqueName(info.techniqueName);
    const std::uint32_t p = vertPerRow;
    const std::uint32_t q = vertPerCol;
    const std::uint64_t count = static_cast<std::uint64_t>(p) * q;
    if (!IsDrawableGrid(p, q)) {
        std::fprintf(stderr, "Terrain %s: %u x %u vertices make no mesh; the unit stays empty\n", heightMapFile.c_str(),
                     p, q);
        return false;
    }
    if (heightGrid != nullptr && (heightGrid->GetColumns() != p || heightGrid->GetRows() != q)) {
        std::fprintf(stderr, "Terrain %s: a height grid of %u x %u for %u x %u vertices; the unit stays empty\n",
                     heightMapFile.c_str(), heightGrid->GetColumns(), heightGrid->GetRows(), p, q);
        return false;
    }
    // Zeros stand when there is no device or the read fails, so the ground is flat rather than
    // undefined.
    m_heights.assign(static_cast<std::size_t>(count), 0.0f);
    if (GFXCore::Exists() && GFXCore::Instance().GetDevice() != nullptr &&
        !GFXCore::Instance().ReadHeightMap(heightMapFile, m_heights.data(), p, q)) {
        std::fprintf(stderr, "Terrain height map %s gives no heights; the terrain is flat\n", heightMapFile.c_str());
    }
    // Centres the grid: p = 5 with spacing 2 gives width 8 and columns at x = -4, -2, 0, 2, 4.
    const float width = static_cast<float>(p - 1) * cellSpacing;
    const float depth = static_cast<float>(q - 1) * cellSpacing;
    std::vector<SMeshVertex> vertices(static_cast<std::size_t>(count), SMeshVertex{});
    for (std::uint32_t r = 0; r < q; ++r) {
        for (std::uint32_t c = 0; c < p; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * p + c;
            m_heights[i] *= amplitude;
            SMeshVertex& vertex = vertices[i];
            vertex.position = D3DXVECTOR3(-width / 2.0f + static_cast<float>(c) * cellSpacing, m_heights[i],
                                          depth / 2.0f - static_cast<float>(r) * cellSpacing);
            vertex.normal = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
            // u and v run from 0 to 1; p - 1 and q - 1 are at least 1 by the size check.
            vertex.u = static_cast<float>(c) / static_cast<float>(p - 1);
            vertex.v = static_cast<float>(r) / static_cast<float>(q - 1);
            // Physics row 0 is the -z edge: with q = 5, drawn row 0 (z = +depth / 2) lands in grid
            // row 4. Heights are added to what the grid holds.
            if (heightGrid != nullptr) {
                (*heightGrid)(c, q - 1 - r) += m_heights[i];
            }
        }
    }
    std::vector<std::uint16_t> indices = GridIndices(p, q, 1);
    // Runs before SetOwnGeometry because it rewrites the vertices in place.
    ComputeFrames(vertices, indices);
    SetOwnGeometry(std::move(vertices), std::move(indices));
    LayFarCover(p, q);
    return true;
}

std::vector<std::uint16_t> CGfxTerrain::GridIndices(std::uint32_t vertPerRow, std::uint32_t vertPerCol,
                                                    std::uint32_t step) {
    std::vector<std::uint16_t> indices;
    indices.reserve(static_cast<std::size_t>((vertPerRow - 1) / step) * ((vertPerCol - 1) / step) * 6);
    // Each quad's top-left a, its right neighbour a1 and the vertices below (b, b1) give triangles
    // a, a1, b and b, a1, b1. With p = 5 and step 2, columns 0 and 2 start quads.
    for (std::uint32_t r = 0; r + step < vertPerCol; r += step) {
        for (std::uint32_t c = 0; c + step < vertPerRow; c += step) {
            const auto a = static_cast<std::uint16_t>(r * vertPerRow + c);
            const auto b = static_cast<std::uint16_t>((r + step) * vertPerRow + c);
            const auto a1 = static_cast<std::uint16_t>(a + step);
            const auto b1 = static_cast<std::uint16_t>(b + step);
            indices.insert(indices.end(), {a, a1, b, b, a1, b1});
        }
    }
    return indices;
}

void CGfxTerrain::LayFarCover(std::uint32_t vertPerRow, std::uint32_t vertPerCol) {
    // A step-2 grid covers every cell only when both sides have an even cell count: 33 vertices
    // (32 cells) qualify, 32 do not.
    if ((vertPerRow - 1) % 2 != 0 || (vertPerCol - 1) % 2 != 0) {
        return;
    }
    m_farIndices = GridIndices(vertPerRow, vertPerCol, 2);
    // A run is two grid rows: 2 x (p - 1) cells x 2 triangles = 4(p - 1); the coarse row covers it
    // with (p - 1) / 2 quads, that is p - 1 triangles.
    m_geometry.trianglesPerRun = 4 * (vertPerRow - 1);
    m_geometry.farIndices = m_farIndices.data();
    m_geometry.farIndexCount = static_cast<std::uint32_t>(m_farIndices.size());
    m_geometry.farTrianglesPerRun = vertPerRow - 1;
}

void CGfxTerrain::SortByBlend() {
    // Cleared first, so any early return leaves every triangle drawn with all three bases.
    m_geometry.blend = nullptr;
    const CTextureRef* map = GetTexture(1);
    IDirect3DTexture9* texture = map != nullptr ? map->GetTexture() : nullptr;
    if (texture == nullptr || m_geometry.vertices == nullptr || m_geometry.indices == nullptr) {
        return;
    }
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    // Only the two 32-bit formats are read; any other, or a failed lock, leaves the blend unset.
    if (FAILED(texture->GetLevelDesc(0, &desc)) || (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8) ||
        FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
        return;
    }
    const bool built =
        locked.Pitch > 0 && m_blend.Build(static_cast<const std::uint8_t*>(locked.pBits), desc.Width, desc.Height,
                                          static_cast<std::uint32_t>(locked.Pitch), m_geometry.vertices,
                                          m_geometry.vertexCount, m_geometry.indices, m_geometry.indexCount);
    // The texture is unlocked whether or not Build succeeded.
    texture->UnlockRect(0);
    if (built) {
        m_geometry.blend = &m_blend;
    }
}

void CGfxTerrain::ComputeFrames(std::vector<SMeshVertex>& vertices, const std::vector<std::uint16_t>& indices) {
    // Without a device the vertices keep the straight-up normals laid by CreateGeometry.
    if (!GFXCore::Exists() || GFXCore::Instance().GetDevice() == nullptr) {
        return;
    }
    CGFXCore& core = GFXCore::Instance();
    ID3DXMesh* mesh = nullptr;
    const auto faces = static_cast<DWORD>(indices.size() / 3);
    if (FAILED(core.CreateMesh(faces, static_cast<DWORD>(vertices.size()), D3DXMESH_MANAGED, nullptr, &mesh)) ||
        mesh == nullptr) {
        return;
    }
    const std::size_t vertexBytes = vertices.size() * sizeof(SMeshVertex);
    const std::size_t indexBytes = indices.size() * sizeof(std::uint16_t);
    void* data = nullptr;
    if (SUCCEEDED(core.LockMeshVertexBuffer(mesh, 0, &data)) && data != nullptr) {
        std::memcpy(data, vertices.data(), vertexBytes);
        core.UnlockMeshVertexBuffer(mesh);
    }
    data = nullptr;
    if (SUCCEEDED(core.LockMeshIndexBuffer(mesh, 0, &data)) && data != nullptr) {
        std::memcpy(data, indices.data(), indexBytes);
        core.UnlockMeshIndexBuffer(mesh);
    }
    core.ComputeNormals(mesh, nullptr);
    core.ComputeTangent(mesh, 0, 0, 0, 0, nullptr);
    data = nullptr;
    // The mesh's vertices, now holding computed normals and tangents, are copied back over the
    // laid ones.
    if (SUCCEEDED(core.LockMeshVertexBuffer(mesh, D3DLOCK_READONLY, &data)) && data != nullptr) {
        std::memcpy(vertices.data(), data, vertexBytes);
        core.UnlockMeshVertexBuffer(mesh);
    }
    mesh->Release();
}

} // namespace gfx
} // namespace velm
