/*
 * Builds a terrain from its description: a graphics unit with geometry, transform and five
 * textures, and a physics height map filled from the heights that the unit's geometry writes. The
 * second constructor takes a unit and a height map made elsewhere. With either constructor the
 * terrain deletes its unit when it is destroyed.
 */
#include "engine/gfx/terrain.h"

#include "engine/gfx/gfx_terrain.h"
#include "engine/gfx/scene_unit.h"
#include "engine/phy/height_map.h"

namespace velm {

CTerrain::CTerrain(const STerrainInfo& info, std::uint32_t id) : m_id(id) {
    // The samples are allocated only for a grid that can be drawn; the unit says why another fails.
    const bool drawable = gfx::CGfxTerrain::IsDrawableGrid(info.vertPerRow, info.vertPerCol);
    phy::CGrid2D heights(drawable ? info.vertPerRow : 0, drawable ? info.vertPerCol : 0, info.position.y);
    // m_terrainUnit and m_unit point to the same object, and only m_unit is deleted.
    m_terrainUnit = new gfx::CGfxTerrain();
    m_unit = m_terrainUnit;
    // CreateGeometry writes its samples into heights, and the height map below is built from them.
    // drawn records whether that call succeeded.
    const bool drawn =
        m_terrainUnit->CreateGeometry({"Terrain.fx", "", "RenderTerrain"}, info.heightMap, info.vertPerRow,
                                      info.vertPerCol, info.cellSpacing, info.amplitude, &heights);
    m_terrainUnit->SetScale(info.scale.x, info.scale.y, info.scale.z, false);
    m_terrainUnit->SetRotationAxis(D3DXVECTOR3(info.rotationAxis.x, info.rotationAxis.y, info.rotationAxis.z), false);
    m_terrainUnit->SetRotationAngle(info.rotationAngle, false);
    m_terrainUnit->SetPosition(info.position.x, info.position.y, info.position.z, true);
    m_terrainUnit->LoadTexture(info.base1, 4);
    m_terrainUnit->LoadTexture(info.base2, 5);
    m_terrainUnit->LoadTexture(info.base3, 0);
    m_terrainUnit->LoadTexture(info.blendMap, 1);
    m_terrainUnit->LoadTexture(info.specularMap, 6);
    m_terrainUnit->SortByBlend();
    // Ground that is not drawn would hold bodies up in mid-air: an undrawable grid gives none.
    const std::uint32_t columns = drawn ? info.vertPerRow : 0;
    const std::uint32_t rows = drawn ? info.vertPerCol : 0;
    // If the geometry failed, the height map is 0 x 0 whatever heights holds, so physics has no
    // ground here.
    m_heightMap =
        std::make_shared<phy::CHeightMap>(columns, rows, info.cellSpacing, info.cellSpacing, heights, info.position);
}

CTerrain::CTerrain(std::uint32_t id, ISceneUnit* unit, std::shared_ptr<phy::CHeightMap> heightMap)
    : m_unit(unit), m_heightMap(std::move(heightMap)), m_id(id) {}

// The unit is owned in both cases: a unit handed to the second constructor is also deleted here.
CTerrain::~CTerrain() { delete m_unit; }

} // namespace velm
