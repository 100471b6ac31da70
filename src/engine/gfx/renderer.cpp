/*
 * Draws queued units as batches through one effect, using Direct3D 9 buffers and per-unit
 * parameter writes. Begin sets the frame's shared camera, light, fog and time parameters and
 * records the eye and the fog distance. Enqueue collects units; Flush filters and depth-sorts
 * them, sizes the stream buffers through Reserve, then calls DrawUnit on every unit in each pass
 * of the first unit's technique. DrawUnit writes matrices and material, or only matrices under the
 * effect override, then draws either from a unit's fixed buffers or from geometry copied into the
 * stream buffers. Cut fixed geometry goes through DrawSeenRanges, which may switch technique
 * mid-pass for fogged ground or terrain blend classes; problems are logged once per key through
 * Report.
 */
#include "engine/gfx/renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/gfx/atmosphere_manager.h"
#include "engine/gfx/gfx_core.h"
#include "engine/gfx/lights_manager.h"
#include "engine/gfx/texture_cache.h"

namespace velm {
namespace gfx {
namespace {

// Dynamic and write-only because the stream buffers are locked with D3DLOCK_DISCARD, which
// Direct3D 9 allows only on dynamic buffers.
constexpr DWORD kBufferUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
// Written to the ParallaxMapping technique's height-scale handle for every such unit, whatever its
// own data holds.
constexpr float kHeightScale = 0.042f;

// One texture write: which of a unit's texture slots goes to which handle of the effect.
struct STextureBinding {
    std::size_t position; // in the effect's handle list
    std::uint32_t slot;   // of the unit
};

struct STechnique {
    const char* name;
    std::vector<STextureBinding> textures;
};

// Which unit slot each technique binds to which handle position, per batch.
const std::vector<STechnique>& Techniques() {
    // SetBatchTextures searches this in order and uses the first entry with an equal name; a
    // technique not listed gets no texture writes at all. For example ParallaxMapping binds slot 4
    // at handle 9, slot 6 at 10, slot 0 at 11 and slot 1 at 12.
    static const std::vector<STechnique> table = {
        {"TextureMapping", {{9, 4}, {10, 6}}},
        {"RenderTerrain", {{9, 4}, {10, 5}, {11, 0}, {13, 6}}},
        {"NormalMapping", {{9, 4}, {10, 6}, {11, 0}}},
        {"ParallaxMapping", {{9, 4}, {10, 6}, {11, 0}, {12, 1}}},
        {"CartoonShading", {{9, 4}, {10, 6}, {11, 2}}},
        {"RenderSkybox", {{9, 4}}},
        {"RenderPlanarWaveWater", {{29, 0}}},
        {"RenderSplineWater", {{29, 0}}},
        {"RenderPlanarWater", {{29, 0}}},
        {"RenderBillboard", {{9, 4}}},
        {"RenderParticle", {{9, 4}}},
        {"RenderLenFlare", {{9, 4}, {10, 5}, {11, 0}, {12, 1}}},
        {"TextureMappingNoLight", {{9, 4}}},
        {"RenderFlag", {{9, 4}}},
        {"Membrane", {{9, 4}, {10, 2}}},
    };
    return table;
}

// Positions of Water2.fx's list.
enum EWaterHandle : std::size_t {
    // Counted on from 9, so kWave0Freq is 21 and each wave takes four positions; kWave1Freq is 25,
    // the normal map lands at 29 as the technique table expects, and kBumpScale is 34.
    kBumpHeight = 9,
    kReflectionUVDistortion,
    kWaterBlendWeight,
    kHDRMultiplier,
    kTextureScale,
    kBumpSpeed,
    kFresnelBias,
    kFresnelPower,
    kShallowWaterColor,
    kDeepWaterColor,
    kWaveAmp,
    kWaveFreq,
    kWave0Freq,
    kWave1Freq = kWave0Freq + 4,
    kWaterNormalMap = kWave1Freq + 4,
    kReflectionMap,
    kRefractionMap,
    kWaterAlpha,
    kCubeMap,
    kBumpScale,
};

// Extra per-unit positions; the height scale and the lens flare offset both use 13, and
// SetUnitParameters writes only one of them for a given technique.
constexpr std::size_t kTerrainBlend = 12;
constexpr std::size_t kHeightScalePosition = 13;
constexpr std::size_t kLensFlareOffset = 13;

// A unit without a technique name gets a static empty string, so the returned reference stays
// valid and matches none of the technique comparisons.
const std::string& TechniqueOf(const SUnitRenderData& data) {
    static const std::string kNone;
    return data.techniqueName != nullptr ? *data.techniqueName : kNone;
}

// Doubles from the current capacity until it holds needed: 20000 needed from 16384 gives 32768. A
// zero start counts as 1, and a need at or below from returns from unchanged.
std::uint32_t RoundUp(std::uint32_t needed, std::uint32_t from) {
    std::uint32_t capacity = std::max<std::uint32_t>(from, 1);
    while (capacity < needed) {
        capacity *= 2;
    }
    return capacity;
}

// Sends a Direct3D colour as a four-float array in r, g, b, a order.
void SetColour(ID3DXEffect* effect, D3DXHANDLE handle, const D3DCOLORVALUE& colour) {
    const float values[4] = {colour.r, colour.g, colour.b, colour.a};
    effect->SetFloatArray(handle, values, 4);
}

} // namespace

// With no device yet the buffers stay null; Reserve makes them at the first flush.
CRenderer::CRenderer() { CreateBuffers(); }

CRenderer::~CRenderer() { ReleaseBuffers(); }

// Releases first, so it serves both first creation and regrowth; sizes come from the current
// capacities, two bytes per index for the 16-bit format. Default-pool resources must be released
// before a device reset, which OnLostDevice does.
void CRenderer::CreateBuffers() {
    ReleaseBuffers();
    if (!GFXCore::Exists() || GFXCore::Instance().GetDevice() == nullptr) {
        return;
    }
    CGFXCore& core = GFXCore::Instance();
    core.CreateVertexBuffer(m_maxVertices * kVertexStride, kBufferUsage, 0, D3DPOOL_DEFAULT, &m_vertexBuffer);
    core.CreateIndexBuffer(m_maxIndices * 2, kBufferUsage, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &m_indexBuffer);
}

void CRenderer::ReleaseBuffers() {
    if (m_vertexBuffer != nullptr) {
        m_vertexBuffer->Release();
        m_vertexBuffer = nullptr;
    }
    if (m_indexBuffer != nullptr) {
        m_indexBuffer->Release();
        m_indexBuffer = nullptr;
    }
}

// Releases every default-pool resource, the fixed geometry's included, and marks the device lost
// so Flush draws nothing until OnResetDevice.
void CRenderer::OnLostDevice() {
    ReleaseBuffers();
    m_fixed.Release();
    m_lost = true;
}

// Recreates the stream buffers at the capacities reached before the loss; fixed geometry is not
// rebuilt here.
void CRenderer::OnResetDevice() {
    m_lost = false;
    CreateBuffers();
}

// Prints only the first message for each key: the set's insert tells whether the key was new.
void CRenderer::Report(const std::string& key, const std::string& message) {
    if (m_reported.insert(key).second) {
        std::fprintf(stderr, "Renderer: %s\n", message.c_str());
    }
}

// Only growth recreates the buffers; the vertex capacity is capped at kMostVertices, the index
// capacity is not. For example 40000 vertices from 16384 double to 65536, and 100000 indices from
// 98304 double to 196608. A missing buffer is also retried, as after a failed creation.
bool CRenderer::Reserve(std::uint32_t vertices, std::uint32_t indices) {
    if (vertices > m_maxVertices || indices > m_maxIndices) {
        // Grown once for the largest unit seen, then kept: later frames stream without creating.
        m_maxVertices = std::max(m_maxVertices, std::min(RoundUp(vertices, m_maxVertices), kMostVertices));
        m_maxIndices = std::max(m_maxIndices, RoundUp(indices, m_maxIndices));
        CreateBuffers();
    } else if (m_vertexBuffer == nullptr || m_indexBuffer == nullptr) {
        CreateBuffers();
    }
    // Checked after creating, because CreateBuffers can leave the buffers null without any error.
    if (m_vertexBuffer == nullptr || m_indexBuffer == nullptr) {
        Report("no buffers", "the dynamic buffers could not be made; the batch is skipped");
        return false;
    }
    return true;
}

// Returns early without the shared effect or the core. The eye is taken from the inverse view's
// translation row, the camera's world position under Direct3D's row-vector matrices.
void CRenderer::Begin() {
    if (!FXManager::Exists() || FXManager::Instance().GetSharedEffect() == nullptr || !GFXCore::Exists()) {
        return;
    }
    CFXManager& fx = FXManager::Instance();
    ID3DXEffect* effect = fx.GetSharedEffect();
    const HandleList& handles = fx.GetSharedHandles();
    const CGFXCore& core = GFXCore::Instance();
    D3DXMATRIX viewInverse;
    D3DXMatrixInverse(&viewInverse, nullptr, &core.GetViewMatrix());
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, &core.GetViewMatrix(), &core.GetProjectionMatrix());
    effect->SetMatrix(handles[kSharedViewInverse], &viewInverse);
    effect->SetMatrix(handles[kSharedView], &core.GetViewMatrix());
    effect->SetMatrix(handles[kSharedViewProjection], &viewProjection);
    const D3DLIGHT9& light = LightsManager::Instance().GetLight();
    effect->SetInt(handles[kSharedLightType], static_cast<INT>(light.Type));
    const float position[3] = {light.Position.x, light.Position.y, light.Position.z};
    const float direction[3] = {light.Direction.x, light.Direction.y, light.Direction.z};
    // Packs Falloff with the first two attenuation terms into one three-float parameter.
    const float falloff[3] = {light.Falloff, light.Attenuation0, light.Attenuation1};
    effect->SetFloatArray(handles[kSharedLightPos], position, 3);
    effect->SetFloatArray(handles[kSharedLightDir], direction, 3);
    effect->SetFloatArray(handles[kSharedLightFalloff], falloff, 3);
    effect->SetFloat(handles[kSharedLightRange], light.Range);
    SetColour(effect, handles[kSharedLightAmbient], light.Ambient);
    SetColour(effect, handles[kSharedLightDiffuse], light.Diffuse);
    SetColour(effect, handles[kSharedLightSpecular], light.Specular);
    const CAtmosphereManager& fog = AtmosphereManager::Instance();
    effect->SetFloat(handles[kSharedFogStart], fog.m_fogStart);
    effect->SetFloat(handles[kSharedFogEnd], fog.m_fogEnd);
    effect->SetFloat(handles[kSharedFogDensity], fog.m_fogDensity);
    const float colour[4] = {fog.m_r, fog.m_g, fog.m_b, fog.m_a};
    effect->SetFloatArray(handles[kSharedFogColour], colour, 4);
    m_eye = D3DXVECTOR3(viewInverse._41, viewInverse._42, viewInverse._43);
    // Past the end a fog of full strength gives its own colour whatever the density; a little
    // further still, so that rounding in the effect cannot leave a trace of the ground.
    const bool covers = fog.m_fogEnd > fog.m_fogStart && fog.m_a >= 1.0f && std::isfinite(fog.m_fogEnd);
    m_fogWall = covers ? fog.m_fogEnd * 1.001f + 0.01f : -1.0f;
    effect->SetFloat(handles[kSharedTime], static_cast<float>(core.GetFrameTime()));
    effect->SetFloat(handles[kSharedElapsedTime], core.GetElapsedTime());
}

// Units are held by pointer and not owned; Flush dereferences them, so they must outlive the next
// flush. Null is dropped.
void CRenderer::Enqueue(IGfxUnit* unit) {
    if (unit != nullptr) {
        m_queue.push_back(unit);
    }
}

// The report key joins technique and list size, so each pairing of a technique with a short list
// is logged once. SetBatchTextures skips a null handle; the other setters pass it on to the
// effect.
D3DXHANDLE CRenderer::Handle(const HandleList* handles, std::size_t position, const std::string& technique) {
    if (handles != nullptr && position < handles->size()) {
        return (*handles)[position];
    }
    const std::size_t size = handles != nullptr ? handles->size() : 0;
    Report("short " + technique + " " + std::to_string(size),
           "technique \"" + technique + "\" writes handle " + std::to_string(position) + " but its effect has only " +
               std::to_string(size) + "; the write is skipped (is the technique paired with the wrong effect file?)");
    return nullptr;
}

// Writes each listed slot's texture, binding null for a missing one so a texture from an earlier
// batch is not left bound. The return after the first matching entry ends the search; an unlisted
// technique writes nothing.
void CRenderer::SetBatchTextures(const std::string& technique, const UnitTextures& textures, ID3DXEffect* effect,
                                 const HandleList* handles) {
    // Under the override the pre-depth effect stays as it is, whoever calls.
    if (effect == nullptr || (FXManager::Exists() && FXManager::Instance().m_override)) {
        return;
    }
    for (const STechnique& entry : Techniques()) {
        if (technique != entry.name) {
            continue;
        }
        for (const STextureBinding& binding : entry.textures) {
            D3DXHANDLE handle = Handle(handles, binding.position, technique);
            if (handle == nullptr) {
                continue;
            }
            const CTextureRef* reference = textures[static_cast<std::size_t>(TextureSlotIndex(binding.slot))];
            effect->SetTexture(handle, reference != nullptr ? reference->GetTexture() : nullptr);
        }
        return;
    }
}

// Writes world, world-view, the record's own world-view-projection and the inverse transpose of
// world, which carries normals correctly under non-uniform scale.
void CRenderer::SetMatrices(const SUnitRenderData& data, ID3DXEffect* effect, const HandleList* handles) {
    const std::string& technique = TechniqueOf(data);
    D3DXMATRIX worldView;
    D3DXMatrixMultiply(&worldView, &data.world, &data.view);
    D3DXMATRIX inverse;
    D3DXMATRIX inverseTranspose;
    D3DXMatrixInverse(&inverse, nullptr, &data.world);
    D3DXMatrixTranspose(&inverseTranspose, &inverse);
    effect->SetMatrix(Handle(handles, kHandleWorld, technique), &data.world);
    effect->SetMatrix(Handle(handles, kHandleWorldView, technique), &worldView);
    effect->SetMatrix(Handle(handles, kHandleWorldViewProjection, technique), &data.worldViewProjection);
    effect->SetMatrix(Handle(handles, kHandleWorldInverseTranspose, technique), &inverseTranspose);
}

// Without a material the unit is lit as plain white with no specular colour and a specular power
// of 256.
void CRenderer::SetTransformAndMaterial(const SUnitRenderData& data, ID3DXEffect* effect, const HandleList* handles) {
    SetMatrices(data, effect, handles);
    const std::string& technique = TechniqueOf(data);
    const D3DCOLORVALUE white = {1.0f, 1.0f, 1.0f, 1.0f};
    const D3DCOLORVALUE none = {0.0f, 0.0f, 0.0f, 0.0f};
    const D3DMATERIAL9* material = data.material;
    SetColour(effect, Handle(handles, kHandleMaterialAmbient, technique),
              material != nullptr ? material->Ambient : white);
    SetColour(effect, Handle(handles, kHandleMaterialDiffuse, technique),
              material != nullptr ? material->Diffuse : white);
    SetColour(effect, Handle(handles, kHandleMaterialSpecular, technique),
              material != nullptr ? material->Specular : none);
    effect->SetFloat(Handle(handles, kHandleSpecularPower, technique), material != nullptr ? material->Power : 256.0f);
}

// Planar water reads planarWater; the wave and spline techniques read waveWater. A missing
// parameter block leaves the scalar parameters as the effect last held them, while the map
// textures are written in any case.
void CRenderer::SetWaterParameters(const std::string& technique, const SUnitRenderData& data, ID3DXEffect* effect,
                                   const HandleList* handles) {
    // Every write goes through Handle, so a water effect with a shorter list is reported once
    // instead of being indexed past its end.
    auto at = [&](std::size_t position) { return Handle(handles, position, technique); };
    const bool planar = technique == "RenderPlanarWater";
    if (planar) {
        if (const SPlanarWaterParams* water = data.planarWater) {
            effect->SetFloat(at(kBumpScale), water->bumpScale);
            effect->SetFloat(at(kReflectionUVDistortion), water->refUVDistortion);
            effect->SetFloat(at(kFresnelBias), water->fresnelBias);
            effect->SetFloat(at(kFresnelPower), water->fresnelPower);
        }
    } else if (const SWaveWaterParams* water = data.waveWater) {
        effect->SetFloat(at(kBumpHeight), water->bumpHeight);
        effect->SetFloat(at(kReflectionUVDistortion), water->refUVDistortion);
        effect->SetFloat(at(kWaterBlendWeight), water->waterBlendWeight);
        effect->SetFloat(at(kHDRMultiplier), water->hdrMultiplier);
        const float scale[2] = {water->texScaleX, water->texScaleZ};
        const float speed[2] = {water->bumpSpeedX, water->bumpSpeedZ};
        effect->SetFloatArray(at(kTextureScale), scale, 2);
        effect->SetFloatArray(at(kBumpSpeed), speed, 2);
        effect->SetFloat(at(kFresnelBias), water->fresnelBias);
        effect->SetFloat(at(kFresnelPower), water->fresnelPow);
        const float shallow[4] = {water->shallowR, water->shallowG, water->shallowB, water->shallowA};
        effect->SetFloatArray(at(kShallowWaterColor), shallow, 4);
        effect->SetFloat(at(kWaveAmp), water->waveAmp);
        effect->SetFloat(at(kWaveFreq), water->waveFreq);
        // Each wave's five values are frequency, amplitude, phase and a two-float direction; the
        // loop writes them at first, first+1, first+2 and first+3, e.g. 25 to 28 for the second
        // wave.
        const float waves[2][5] = {{water->freq1, water->amp1, water->phase1, water->dirX1, water->dirZ1},
                                   {water->freq2, water->amp2, water->phase2, water->dirX2, water->dirZ2}};
        for (std::size_t wave = 0; wave < 2; ++wave) {
            const std::size_t first = wave == 0 ? kWave0Freq : kWave1Freq;
            effect->SetFloat(at(first), waves[wave][0]);
            effect->SetFloat(at(first + 1), waves[wave][1]);
            effect->SetFloat(at(first + 2), waves[wave][2]);
            effect->SetFloatArray(at(first + 3), &waves[wave][3], 2);
        }
    }
    // Spline water reads a cube map; the other water techniques read the reflection and refraction
    // targets given through SetWaterMaps, which may still be null.
    if (technique == "RenderSplineWater") {
        effect->SetTexture(at(kCubeMap), m_waterMaps.cube);
    } else {
        effect->SetTexture(at(kReflectionMap), m_waterMaps.reflection);
        effect->SetTexture(at(kRefractionMap), m_waterMaps.refraction);
    }
}

// Always writes transform, material and tile factor, then only the extras the named techniques
// read; any other technique gets no more writes.
void CRenderer::SetUnitParameters(const SUnitRenderData& data, ID3DXEffect* effect, const HandleList* handles) {
    if (effect == nullptr) {
        return;
    }
    SetTransformAndMaterial(data, effect, handles);
    const std::string& technique = TechniqueOf(data);
    effect->SetFloat(Handle(handles, kHandleTileFactor, technique), data.tileFactor);
    if (technique == "RenderTerrain") {
        effect->SetTexture(Handle(handles, kTerrainBlend, technique),
                           data.terrainBlend != nullptr ? data.terrainBlend->GetTexture() : nullptr);
    } else if (technique == "ParallaxMapping") {
        effect->SetFloat(Handle(handles, kHeightScalePosition, technique), kHeightScale);
    } else if (technique == "RenderLenFlare") {
        effect->SetFloatArray(Handle(handles, kLensFlareOffset, technique), data.lensFlareOffset, 2);
    } else if (technique == "RenderPlanarWaveWater" || technique == "RenderSplineWater" ||
               technique == "RenderPlanarWater") {
        SetWaterParameters(technique, data, effect, handles);
    }
}

// Any order value other than the two known leaves the queue order as it is. Example: queue A(5),
// B(3), C(5) is reversed to C, B, A, and farthest first gives C, A, B.
void CRenderer::SortByDepth(std::vector<IGfxUnit*>* units) const {
    if (m_depthOrder != kFarthestFirst && m_depthOrder != kNearestFirst) {
        return;
    }
    std::vector<std::pair<float, IGfxUnit*>> keyed;
    keyed.reserve(units->size());
    // Reversed before a stable sort: units of equal depth come out in the reverse of their
    // queue order, as the engine has always drawn them.
    for (auto unit = units->rbegin(); unit != units->rend(); ++unit) {
        // Each unit's depth is read once here rather than at every comparison.
        keyed.emplace_back((*unit)->GetProjectedDepth(), *unit);
    }
    if (m_depthOrder == kFarthestFirst) {
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    } else {
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        (*units)[i] = keyed[i].second;
    }
}

// With matricesOnly the material, tile factor and technique extras stay as the override effect has
// them.
void CRenderer::DrawUnit(const IGfxUnit& unit, const SUnitRenderData& data, ID3DXEffect* effect,
                         const HandleList* handles, bool matricesOnly) {
    CGFXCore& core = GFXCore::Instance();
    if (matricesOnly) {
        // The pre-depth pass needs this unit's own matrices, or it draws with the last ones set.
        SetMatrices(data, effect, handles);
    } else {
        SetUnitParameters(data, effect, handles);
    }
    effect->CommitChanges();
    // Wireframe is set only for units reporting 1, and the core's fill mode is restored after
    // every draw so it never carries over to the next unit.
    if (unit.IsWireframe() == 1) {
        core.SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    }
    const SUnitGeometry& geometry = *data.geometry;
    // Never draw more than the arrays hold: the counts of the record may be stale.
    const std::uint32_t vertexCount = std::min(data.vertexCount, geometry.vertexCount);
    // Example: a record of 500 faces over 900 indices draws 300 faces.
    const std::uint32_t faceCount = std::min(data.faceCount, geometry.indexCount / 3);
    // The statistic counts the record's faces, before the clamp and before any culling.
    m_drawnFaces += data.faceCount;
    IDirect3DVertexBuffer9* vertexBuffer = m_vertexBuffer;
    IDirect3DIndexBuffer9* indexBuffer = m_indexBuffer;
    const CGeometryChunks* chunks = nullptr;
    // Fixed geometry draws from its own buffers, and only it can be split into chunks, only while
    // m_cutOutOfView is set.
    if (const CFixedGeometry::SBuffers* fixed = m_fixed.Find(geometry)) {
        vertexBuffer = fixed->vertices;
        indexBuffer = fixed->indices;
        chunks = m_cutOutOfView && fixed->chunks.IsCut() ? &fixed->chunks : nullptr;
    } else {
        void* target = nullptr;
        // Only the written range is locked: a discard drops the rest of the buffer all the same.
        const UINT vertexBytes = geometry.vertexCount * kVertexStride;
        const UINT indexBytes = geometry.indexCount * 2;
        // Empty arrays skip the lock, as a size of zero would lock the whole buffer in Direct3D 9.
        if (vertexBytes > 0 && SUCCEEDED(m_vertexBuffer->Lock(0, vertexBytes, &target, D3DLOCK_DISCARD))) {
            std::memcpy(target, geometry.vertices, vertexBytes);
            m_vertexBuffer->Unlock();
        }
        if (indexBytes > 0 && SUCCEEDED(m_indexBuffer->Lock(0, indexBytes, &target, D3DLOCK_DISCARD))) {
            std::memcpy(target, geometry.indices, indexBytes);
            m_indexBuffer->Unlock();
        }
    }
    m_fixed.Drawn();
    // Rebinding is skipped when consecutive units share a buffer, as streamed units always do;
    // Flush clears both caches before its first unit.
    if (vertexBuffer != m_boundVertices) {
        core.SetStreamSource(0, vertexBuffer, 0, kVertexStride);
        m_boundVertices = vertexBuffer;
    }
    if (indexBuffer != m_boundIndices) {
        core.SetIndices(indexBuffer);
        m_boundIndices = indexBuffer;
    }
    // A false from DrawSeenRanges means it drew nothing, so the unit is drawn whole here; a unit
    // with no faces draws nothing.
    if (faceCount > 0 && (chunks == nullptr || !DrawSeenRanges(data, *chunks, faceCount, effect, matricesOnly))) {
        core.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, vertexCount, 0, faceCount);
    }
    core.SetRenderState(D3DRS_FILLMODE, core.GetFillMode());
}

// Asks the chunks which index ranges may be seen, split into ranges drawn normally and ranges
// wholly past the fog wall, then draws them per blend class for terrain, as listed ranges, or
// leaves a whole draw to the caller when nothing is culled.
bool CRenderer::DrawSeenRanges(const SUnitRenderData& data, const CGeometryChunks& chunks, std::uint32_t faceCount,
                               ID3DXEffect* effect, bool matricesOnly) {
    // Only the unit's own effect has the plain-fog technique; a pass that draws every unit with
    // another one (the pre-depth pass) keeps to it, but lays the depth of the same ground, the far
    // cover where there is one, or the colour pass would fail its depth test there.
    const char* fogged = FoggedTechnique(TechniqueOf(data));
    SChunkView view;
    // The water techniques lift their vertices by the waves; the bound holds at every moment.
    if (const SWaveWaterParams* water = data.waveWater) {
        // Example: amp1 0.5, amp2 -0.3 and waveAmp 1 give a rise of 1.8.
        view.rise = std::fabs(water->amp1) + std::fabs(water->amp2) + std::fabs(water->waveAmp);
    }
    // A NaN or infinite amplitude cannot bound the chunks, so the caller draws the unit whole.
    if (!std::isfinite(view.rise)) {
        return false;
    }
    view.world = data.world;
    D3DXMatrixMultiply(&view.viewProjection, &data.view, &data.projection);
    view.eye = m_eye;
    view.fogWall = fogged != nullptr ? m_fogWall : -1.0f;
    // Chunks are cut within the clamped face count: 300 faces are 900 indices.
    chunks.Visible(view, faceCount * 3, &m_ranges, &m_foggedRanges);
    const CTerrainBlend* blend = data.geometry->blend;
    if (m_sortByBlend && !matricesOnly && blend != nullptr && blend->IsBuilt() &&
        TechniqueOf(data) == "RenderTerrain") {
        // DrawByBlend binds the stream index buffer; the fixed one is bound again so the fogged
        // ranges below and the next unit index the right buffer.
        IDirect3DIndexBuffer9* fixedIndices = m_boundIndices;
        DrawByBlend(data, *blend, effect);
        if (m_boundIndices != fixedIndices) {
            GFXCore::Instance().SetIndices(fixedIndices);
            m_boundIndices = fixedIndices;
        }
    } else if (m_foggedRanges.empty() && m_ranges.size() == 1 && m_ranges[0].indexCount == faceCount * 3) {
        return false; // all of it may be seen: drawn whole, as any other unit
    } else {
        DrawRanges(m_ranges);
    }
    if (matricesOnly) {
        DrawRanges(m_foggedRanges);
    } else if (!m_foggedRanges.empty()) {
        DrawFogged(effect, TechniqueOf(data), fogged);
    }
    return true;
}

// Uses base vertex 0 and the range's own vertex span: lowest 100 and highest 199 give 100
// vertices, and 90 indices give 30 triangles.
void CRenderer::DrawRange(const SIndexRange& range) {
    GFXCore::Instance().DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, range.lowest, range.highest - range.lowest + 1,
                                             range.firstIndex, range.indexCount / 3);
}

void CRenderer::DrawRanges(const std::vector<SIndexRange>& ranges) {
    for (const SIndexRange& range : ranges) {
        DrawRange(range);
    }
}

// Terrain is the only technique with a fogged counterpart.
const char* CRenderer::FoggedTechnique(const std::string& technique) {
    return technique == "RenderTerrain" ? "RenderFoggedTerrain" : nullptr;
}

// Ends the batch's current pass and technique first, as a D3DX effect runs one technique between
// Begin and End. Whatever becomes of the other technique, the batch's technique and pass m_pass
// are begun again, so the EndPass and End that Flush calls later stay paired.
template <typename Draw>
bool CRenderer::DrawWithTechnique(ID3DXEffect* effect, const std::string& technique, const char* other, Draw draw) {
    effect->EndPass();
    effect->End();
    UINT passes = 0;
    const bool begun = SUCCEEDED(effect->SetTechnique(other)) && SUCCEEDED(effect->Begin(&passes, 0));
    const bool drawn = begun && passes > 0 && SUCCEEDED(effect->BeginPass(0));
    if (drawn) {
        draw();
        effect->EndPass();
    }
    if (begun) {
        effect->End();
    }
    effect->SetTechnique(technique.c_str());
    effect->Begin(&passes, 0);
    effect->BeginPass(m_pass);
    return drawn;
}

void CRenderer::DrawFogged(ID3DXEffect* effect, const std::string& technique, const char* fogged) {
    // An effect without the technique draws the ground as it is.
    if (!DrawWithTechnique(effect, technique, fogged, [this] { DrawRanges(m_foggedRanges); })) {
        DrawRanges(m_foggedRanges);
    }
}

// Sorts the seen triangles by blend class into m_classLists, packs the lists into the stream index
// buffer and draws each class with its reduced technique where one exists. Vertices still come
// from the unit's fixed vertex buffer bound in DrawUnit.
void CRenderer::DrawByBlend(const SUnitRenderData& data, const CTerrainBlend& blend, ID3DXEffect* effect) {
    // The techniques of Terrain.fx that read only the bases of a class (bit 0 the first base).
    static const char* const kTechniques[CTerrainBlend::kClasses] = {nullptr,
                                                                     "RenderTerrainBase1",
                                                                     "RenderTerrainBase2",
                                                                     "RenderTerrainBases12",
                                                                     "RenderTerrainBase3",
                                                                     "RenderTerrainBases13",
                                                                     nullptr,
                                                                     nullptr};
    CGFXCore& core = GFXCore::Instance();
    D3DVIEWPORT9 viewport{};
    core.GetDevice()->GetViewport(&viewport);
    CTerrainBlend::SView view;
    view.worldViewProjection = data.worldViewProjection;
    view.width = static_cast<float>(viewport.Width);
    view.height = static_cast<float>(viewport.Height);
    const SUnitGeometry& geometry = *data.geometry;
    blend.Sort(view, geometry.vertices, geometry.indices, m_ranges, &m_classLists);
    std::size_t total = 0;
    for (const std::vector<std::uint16_t>& list : m_classLists) {
        total += list.size();
    }
    void* target = nullptr;
    // Reserve keeps the vertex capacity and grows only the index capacity when total exceeds it.
    // With nothing sorted, no buffer or a failed lock, the seen ranges are drawn with the full
    // technique from the fixed index buffer still bound.
    if (total == 0 || !Reserve(m_maxVertices, static_cast<std::uint32_t>(total)) ||
        FAILED(m_indexBuffer->Lock(0, static_cast<UINT>(total * 2), &target, D3DLOCK_DISCARD))) {
        DrawRanges(m_ranges);
        return;
    }
    // One after another in the stream index buffer, each with the vertices it names.
    std::array<SIndexRange, CTerrainBlend::kClasses> lists{};
    // Example: 120 indices of class 1 and 60 of class 3 are placed at 0 and 120, and each list's
    // lowest and highest vertex bound its draw.
    std::uint32_t at = 0;
    for (std::uint32_t c = 0; c < CTerrainBlend::kClasses; ++c) {
        const std::vector<std::uint16_t>& list = m_classLists[c];
        if (list.empty()) {
            continue;
        }
        std::memcpy(static_cast<std::uint16_t*>(target) + at, list.data(), list.size() * 2);
        const auto [lowest, highest] = std::minmax_element(list.begin(), list.end());
        lists[c] = {at, static_cast<std::uint32_t>(list.size()), *lowest, *highest};
        at += static_cast<std::uint32_t>(list.size());
    }
    m_indexBuffer->Unlock();
    // The stream buffer is bound here; DrawSeenRanges binds the fixed one again afterwards.
    core.SetIndices(m_indexBuffer);
    m_boundIndices = m_indexBuffer;
    const std::string& technique = TechniqueOf(data);
    for (std::uint32_t c = 0; c < CTerrainBlend::kClasses; ++c) {
        if (lists[c].indexCount == 0) {
            continue;
        }
        const SIndexRange& list = lists[c];
        const char* reduced = kTechniques[c];
        // Without the class's technique the whole blend draws it, the same picture.
        if (reduced == nullptr || !DrawWithTechnique(effect, technique, reduced, [&] { DrawRange(list); })) {
            DrawRange(list);
        }
    }
}

// The queue is swapped out first so every later exit leaves it empty, and units queued while
// drawing wait for the next flush.
void CRenderer::Flush() {
    if (m_queue.empty()) {
        return;
    }
    std::vector<IGfxUnit*> queue;
    queue.swap(m_queue);
    CFXManager* fx = FXManager::Exists() ? &FXManager::Instance() : nullptr;
    ID3DXEffect* effect = fx != nullptr ? fx->GetCurrentEffect() : nullptr;
    const HandleList* handles = fx != nullptr ? fx->GetCurrentHandles() : nullptr;
    if (effect == nullptr) {
        const std::string name = fx != nullptr ? fx->GetCurrentName() : std::string();
        Report("no effect " + name,
               "a batch was queued with no current effect (\"" + name + "\" is not loaded); the batch is skipped");
        return;
    }
    // A lost or missing device drops the batch without drawing or reporting.
    if (!GFXCore::Exists() || GFXCore::Instance().GetDevice() == nullptr || m_lost) {
        return;
    }
    // Units too large for 16-bit indices are refused; the rest size the buffers.
    std::vector<IGfxUnit*> drawn;
    std::uint32_t mostVertices = 0;
    std::uint32_t mostIndices = 0;
    for (IGfxUnit* unit : queue) {
        const SUnitGeometry* geometry = unit->GetRenderData().geometry;
        if (geometry == nullptr) {
            continue;
        }
        if (geometry->vertexCount > kMostVertices) {
            char key[32];
            // The key names the unit's address, so each oversized unit is reported once.
            std::snprintf(key, sizeof(key), "large %p", static_cast<const void*>(unit));
            Report(key, "a unit of " + std::to_string(geometry->vertexCount) +
                            " vertices is beyond what 16-bit indices address (65536); it is not drawn");
            continue;
        }
        mostVertices = std::max(mostVertices, geometry->vertexCount);
        mostIndices = std::max(mostIndices, geometry->indexCount);
        drawn.push_back(unit);
    }
    SortByDepth(&drawn);
    if (drawn.empty() || !Reserve(mostVertices, mostIndices)) {
        return;
    }
    // The whole batch draws with the technique of the first unit after sorting, including units
    // that name another.
    const std::string technique = drawn.front()->GetTechniqueName();
    // A failed SetTechnique is reported once per effect and technique, and the batch still draws.
    if (FAILED(effect->SetTechnique(technique.c_str()))) {
        const std::string name = fx != nullptr ? fx->GetCurrentName() : std::string();
        Report("technique " + name + " " + technique, "Failed To Set Technique: " + technique + " (effect \"" + name +
                                                          "\" has none of that name); the batch draws with the "
                                                          "effect's current technique");
    }
    // Set per unit, as a unit of fixed geometry draws from buffers of its own.
    m_boundVertices = nullptr;
    m_boundIndices = nullptr;
    UINT passes = 0;
    effect->Begin(&passes, 0);
    // fx is not null here: a null fx gives a null effect and the early return above.
    const bool matricesOnly = fx->m_override;
    for (UINT pass = 0; pass < passes; ++pass) {
        // Kept for DrawWithTechnique, which resumes this pass after drawing with another
        // technique.
        m_pass = pass;
        effect->BeginPass(pass);
        for (IGfxUnit* unit : drawn) {
            // Render data is fetched again for each unit in each pass.
            const SUnitRenderData data = unit->GetRenderData();
            DrawUnit(*unit, data, effect, handles, matricesOnly);
        }
        effect->EndPass();
    }
    effect->End();
    // Counts each unit once per flush, whatever the number of passes.
    m_drawnUnits += static_cast<std::uint32_t>(drawn.size());
}

} // namespace gfx
} // namespace velm
