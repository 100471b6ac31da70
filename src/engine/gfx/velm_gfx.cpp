/*
 * Runs the graphics side of the program through seven scene graphs: terrain, opaque, transparent,
 * water, dynamic, particle and debug. Init sets up the core, creates the device and brings up the
 * singletons, and the destructor takes them down again. Static units are added to lists and built
 * into their graphs on request. Each frame, CullDynamicUnits and CullParticleUnits rebuild the
 * per-frame graphs and counters. RenderFrame then draws the graphs in a fixed order: an optional
 * depth pre-pass, opaque work nearest first, water with its mirrored maps, then blended work
 * farthest first. Free functions forward device loss and reset to whichever singletons exist, and
 * save screenshots.
 */
#include "engine/gfx/velm_gfx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/gfx/atmosphere_manager.h"
#include "engine/gfx/font_table.h"
#include "engine/gfx/fx_manager.h"
#include "engine/gfx/gfx_core.h"
#include "engine/gfx/gfx_skybox.h"
#include "engine/gfx/gui_manager.h"
#include "engine/gfx/lights_manager.h"
#include "engine/gfx/mesh_cache.h"
#include "engine/gfx/particle_sys_registry.h"
#include "engine/gfx/renderer.h"
#include "engine/gfx/scene_graph_mgr.h"
#include "engine/gfx/texture_cache.h"
#include "engine/gfx/water_manager.h"
#include "platform/dxut/dxut_device.h"

namespace velm {
namespace gfx {
namespace {

// Numbers the screenshots of one run from 0; a failed save still uses up its number.
unsigned s_screenshotNumber = 0;

constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;
// This is the mask used when SetSpatialPartition gets 0. It covers the opaque, transparent,
// terrain and water graphs, and leaves out the dynamic, particle and debug graphs.
constexpr std::uint32_t kDefaultPartitionMask = kOpaqueGraph | kTransparentGraph | kTerrainGraph | kWaterGraph;

// Each call makes a separate graph with its own implementation. The destructor deletes every one
// of them.
CSceneGraphMgr* NewGraph() { return new CSceneGraphMgr(new CDefaultSceneGraphMgrImp()); }

// Appends without clearing, so callers can gather the attachments of many units into one list.
void AppendAttached(const IGfxUnit& unit, std::vector<IGfxUnit*>* list) {
    for (IGfxUnit* attached : unit.GetAttachedUnits()) {
        list->push_back(attached);
    }
}

// Nulling after Release makes a second call a no-op. Init relies on this when it is run again.
template <typename T>
void ReleaseAndNull(T** object) {
    if (*object != nullptr) {
        (*object)->Release();
        *object = nullptr;
    }
}

// A unit that is not an IGfxUnit becomes nullptr, with a message, and the Add overloads then drop
// it. A null unit gives null silently.
IGfxUnit* AsGfxUnit(ISceneUnit* unit, const char* list) {
    auto* gfxUnit = dynamic_cast<IGfxUnit*>(unit);
    if (gfxUnit == nullptr && unit != nullptr) {
        std::fprintf(stderr, "Graphics: a %s unit that is no graphics unit is not drawn\n", list);
    }
    return gfxUnit;
}

} // namespace

// Maps 0..1 to 0..255 with rounding. For example, 0.5 gives 127.5 + 0.5 = 128 after truncation.
// Values above 1 give 255, and values at or below 0 give 0.
std::uint32_t ColourChannel(float c) {
    if (c > 1.0f) {
        return 255;
    }
    if (c <= 0.0f) {
        return 0;
    }
    return static_cast<std::uint32_t>(c * 255.0f + 0.5f);
}

CVelmGfx::CVelmGfx()
    : m_terrainGraph(NewGraph()),
      m_opaqueGraph(NewGraph()),
      m_transparentGraph(NewGraph()),
      m_waterGraph(NewGraph()),
      m_dynamicGraph(NewGraph()),
      m_particleGraph(NewGraph()),
      m_debugGraph(NewGraph()) {}

// The graphs are deleted first, then the line, then the singletons in the order given below.
CVelmGfx::~CVelmGfx() {
    for (CSceneGraphMgr* graph : {m_terrainGraph, m_opaqueGraph, m_transparentGraph, m_waterGraph, m_dynamicGraph,
                                  m_particleGraph, m_debugGraph}) {
        delete graph;
    }
    ReleaseAndNull(&m_line);
    // The skybox's textures go back to the cache before it closes.
    m_skyBox.reset();
    // Graphics shuts down with its object: the renderer, effects, water targets and caches
    // first, then the core and the device itself.
    if (GFXCore::Exists()) {
        // Clearing the listener first means no frame begin can reach Renderer::Instance once the
        // renderer is destroyed just below.
        GFXCore::Instance().SetFrameBeginListener(nullptr);
    }
    ParticleSysRegistry::Destroy();
    FontTable::Destroy();
    Renderer::Destroy();
    FXManager::Destroy();
    WaterManager::Destroy();
    MeshCache::Destroy();
    TextureCache::Destroy();
    GFXCore::Destroy();
    platform::DXUTDestroyDevice();
}

// The new skybox is constructed first. The old one, if any, is destroyed when the unique_ptr is
// reassigned.
void CVelmGfx::CreateSkyBox(float scalar, const std::array<std::string, 6>& textureNames) {
    m_skyBox = std::make_unique<CGFXSkyBox>();
    m_skyBox->Create(scalar, textureNames);
}

// Copies info into m_settings. It then sets the core's screen options either from the defaults
// (800 x 600, windowed, antialiased, solid) or from info.
HRESULT CVelmGfx::Init(const SVelmGfxInitInfo& info) {
    m_settings = info;
    CGFXCore& core = GFXCore::Instance();
    if (info.m_useDefault) {
        core.SetFullScreen(false);
        core.SetScreenSize(kDefaultWidth, kDefaultHeight);
        core.SetFullSceneAntialiasing(TRUE);
        core.SetFillMode(D3DFILL_SOLID);
    } else {
        core.SetFullScreen(info.m_fullScreen);
        core.SetScreenSize(info.m_screenWidth, info.m_screenHeight);
        core.SetFullSceneAntialiasing(info.m_enableFullSceneAA ? TRUE : FALSE);
        core.SetFillMode(info.m_enableWireFrame ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
    }
    // The directories are set before anything below loads effects or other files.
    SGfxDirectories::s_texture = info.m_textureDirectory;
    SGfxDirectories::s_mesh = info.m_meshDirectory;
    SGfxDirectories::s_effect = info.m_effectDirectory;
    // The device comes first. The singletons are then created, in this order, by their first
    // Instance call.
    core.CreateDevice();
    Renderer::Instance();
    FXManager::Instance();
    MeshCache::Instance();
    TextureCache::Instance();
    LightsManager::Instance();
    AtmosphereManager::Instance();
    WaterManager::Instance();
    FontTable::Instance().Init();
    ParticleSysRegistry::Instance().Init();
    // From here on, every frame begin calls Renderer::Begin.
    core.SetFrameBeginListener([] { Renderer::Instance().Begin(); });
    FXManager::Instance().LoadEffects(info.m_fxFiles);
    CAtmosphereManager& atmosphere = AtmosphereManager::Instance();
    atmosphere.m_r = info.m_r;
    atmosphere.m_g = info.m_g;
    atmosphere.m_b = info.m_b;
    atmosphere.m_a = info.m_a;
    atmosphere.m_fogStart = info.m_fogStart;
    atmosphere.m_fogEnd = info.m_fogEnd;
    atmosphere.m_fogDensity = info.m_fogDensity;
    for (const SLightRecord& light : info.m_lights) {
        LightsManager::Instance().SetLight(light.m_light, light.m_index);
    }
    // A repeated Init releases the previous line before making a new one. Init's result is only
    // CreateLine's HRESULT.
    ReleaseAndNull(&m_line);
    return core.CreateLine(&m_line);
}

// Does nothing until the particle registry exists.
void CVelmGfx::Update(double time, float elapsed) {
    if (ParticleSysRegistry::Exists()) {
        ParticleSysRegistry::Instance().Update(time, elapsed);
    }
}

// A graph is drawn only when its bit is set in m_renderFlags. Every pass below goes through this
// check.
void CVelmGfx::RenderGraph(CSceneGraphMgr& graph, std::uint32_t flag) {
    if ((m_renderFlags & flag) != 0) {
        graph->Render();
    }
}

void CVelmGfx::RenderFrame(double time, float elapsed) {
    CGFXCore& core = GFXCore::Instance();
    // Without a device, nothing is drawn and no counters are touched.
    if (core.GetDevice() == nullptr) {
        return;
    }
    CRenderer& renderer = Renderer::Instance();
    CFXManager& fx = FXManager::Instance();
    CWaterManager& water = WaterManager::Instance();
    core.SetFrameTime(time, elapsed);
    D3DXMATRIX viewProjection;
    // The view-projection is computed only when kVisualDebug is set, since only DrawDebugLines
    // uses it, at the frame's end.
    if ((m_renderFlags & kVisualDebug) != 0) {
        D3DXMatrixMultiply(&viewProjection, &core.GetViewMatrix(), &core.GetProjectionMatrix());
    }
    // The renderer gets the water's reflection, refraction and environment maps before the frame
    // begins. These are the maps that RenderWaterMaps below redraws.
    renderer.SetWaterMaps({water.GetReflectionTexture().GetTexture(), water.GetRefractionTexture().GetTexture(),
                           water.GetEnvironmentCube()});
    core.BeginFrame();

    // With kPreDepth, every enabled graph is drawn once with the pre-Z effect forced through
    // m_override. When scene-graph optimisation is on, m_reuseVisibility lets the colour passes
    // reuse this pass's culling. It is cleared again at the frame's end.
    if ((m_renderFlags & kPreDepth) != 0) {
        fx.m_override = true;
        fx.SelectPreZ(0);
        RenderGraph(*m_terrainGraph, kRenderTerrain);
        RenderGraph(*m_opaqueGraph, kRenderOpaque);
        RenderGraph(*m_dynamicGraph, kRenderDynamic);
        RenderGraph(*m_waterGraph, kRenderWater);
        RenderGraph(*m_transparentGraph, kRenderTransparent);
        RenderGraph(*m_particleGraph, kRenderParticle);
        fx.m_override = false;
        if (core.m_sceneGraphOptimisation) {
            core.m_reuseVisibility = true;
        }
    }

    // This runs only when water is drawn and there was no pre-depth pass, since that pass already
    // laid the water's depth.
    if ((m_renderFlags & (kRenderWater | kPreDepth)) == kRenderWater) {
        RenderOpaqueWaterDepth();
    }
    // Opaque graphs are drawn nearest first, so later pixels fail the depth test.
    renderer.m_depthOrder = CRenderer::kNearestFirst;
    RenderGraph(*m_terrainGraph, kRenderTerrain);
    RenderGraph(*m_opaqueGraph, kRenderOpaque);
    if (core.m_drawDebugMeshes) {
        (*m_debugGraph)->Render();
    }

    // The water graph runs once with the visibility-test ops before NeedsReflection is asked. It
    // then gets the default ops back for its colour pass. The ops are swapped every frame, even
    // when water is off.
    ACSceneGraphMgrImp& waterGraph = *m_waterGraph->GetImp();
    waterGraph.SetGeometryNodeOp(new CWaterVisibilityTestGeometryNodeOp());
    waterGraph.SetEffectNodeOp(new CWaterVisibilityTestEffectNodeOp());
    waterGraph.SetBatchNodeOp(new CWaterVisibilityTestBatchNodeOp());
    if ((m_renderFlags & kRenderWater) != 0) {
        waterGraph.Render();
        if (water.NeedsReflection()) {
            RenderWaterMaps();
        }
    }
    waterGraph.SetGeometryNodeOp(new CDefaultGeometryNodeOp());
    waterGraph.SetEffectNodeOp(new CDefaultEffectNodeOp());
    waterGraph.SetBatchNodeOp(new CDefaultBatchNodeOp());
    // This runs only when both water and dynamic units are drawn and no pre-depth pass has already
    // laid their depth.
    if ((m_renderFlags & (kRenderWater | kRenderDynamic | kPreDepth)) == (kRenderWater | kRenderDynamic)) {
        RenderDynamicDepth();
    }
    RenderGraph(*m_waterGraph, kRenderWater);

    RenderGraph(*m_dynamicGraph, kRenderDynamic);
    // Transparent and particle graphs are drawn farthest first, so each blends over what lies
    // behind it.
    renderer.m_depthOrder = CRenderer::kFarthestFirst;
    RenderGraph(*m_transparentGraph, kRenderTransparent);
    RenderGraph(*m_particleGraph, kRenderParticle);

    // RenderFrame clears m_screenUnits below, so SetScreenUnits must be called before every frame
    // for them to show.
    if ((m_renderFlags & kRenderScreenUnits) != 0) {
        for (IScreenUnit* unit : m_screenUnits) {
            unit->Render(time, elapsed);
        }
    }
    if ((m_renderFlags & kVisualDebug) != 0) {
        DrawDebugLines(viewProjection);
    }
    core.EndScene();
    m_screenUnits.clear();

    // The pre-depth pass's visibility belongs to this frame; the next one culls anew even when
    // nobody sets the view in between.
    core.m_reuseVisibility = false;
    // These are the counts the renderer has gathered since CullDynamicUnits reset them. The two
    // depth-only helpers restore the counts, so they add nothing.
    m_drawnObjects = renderer.m_drawnUnits;
    m_drawnFaces = renderer.m_drawnFaces;
    if ((m_renderFlags & kVisualDebug) != 0) {
        m_debugLines.clear();
    }
    water.ClearVisibleWater();
}

void CVelmGfx::DrawDebugLines(const D3DXMATRIX& viewProjection) {
    // With no line object (CreateLine failed, or Init was never called), the debug lines are
    // skipped.
    if (m_line == nullptr) {
        return;
    }
    for (const SGfxDebugLine& line : m_debugLines) {
        // Packs the colour as A, R, G, B bytes from high to low. For example, a = 1, r = 1, g =
        // 0.5, b = 0 gives 0xFF, 0xFF, 0x80, 0x00, which is 0xFFFF8000.
        const D3DCOLOR colour = ColourChannel(line.a) << 24 | ColourChannel(line.r) << 16 | ColourChannel(line.g) << 8 |
                                ColourChannel(line.b);
        m_line->DrawTransform(line.vertices, line.count, &viewProjection, colour);
    }
}

// The river bed under planar water is hidden by it in the frame, yet the terrain is drawn first:
// with the water's depth laid beforehand (same programs, so the same depth) the bed's pixels fail
// the depth test instead of being shaded and then covered. Nothing shows, so nothing is counted.
void CVelmGfx::RenderOpaqueWaterDepth() {
    CGFXCore& core = GFXCore::Instance();
    CRenderer& renderer = Renderer::Instance();
    // The counts are saved here and written back at the end, so this pass adds nothing to them.
    const std::uint32_t units = renderer.m_drawnUnits;
    const std::uint32_t faces = renderer.m_drawnFaces;
    ACSceneGraphMgrImp& waterGraph = *m_waterGraph->GetImp();
    waterGraph.SetGeometryNodeOp(new COpaqueWaterDepthGeometryNodeOp());
    waterGraph.SetEffectNodeOp(new CDefaultEffectNodeOp());
    waterGraph.SetBatchNodeOp(new CDefaultBatchNodeOp());
    // Nearest first, like the opaque pass this depth has to match.
    renderer.m_depthOrder = CRenderer::kNearestFirst;
    DWORD channels = 0xF;
    // The current colour-write mask is read so it can be put back. With writes set to 0, only
    // depth is written.
    core.GetDevice()->GetRenderState(D3DRS_COLORWRITEENABLE, &channels);
    core.SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    waterGraph.Render();
    core.SetRenderState(D3DRS_COLORWRITEENABLE, channels);
    // Only the geometry op needs putting back, since the effect and batch ops set above are
    // already the defaults.
    waterGraph.SetGeometryNodeOp(new CDefaultGeometryNodeOp());
    renderer.m_drawnUnits = units;
    renderer.m_drawnFaces = faces;
}

// The river is blended over what lies below it and is the frame's costliest program; the racers
// are drawn after it, so that the river shows over their parts under its surface. Their depth alone,
// laid first with the programs of the depth pass (whose positions match the colour programs' to the
// bit), makes the river's pixels behind a racer fail the depth test instead of being shaded and then
// covered; under the surface the river is nearer still and blends over the bed as before. The
// picture is the same: the racers' colour pass meets the same depth and passes where it did. The
// skybox, drawn with them, lies behind everything and would hide nothing: its faces, which span the
// whole view, are left out of this pass.
void CVelmGfx::RenderDynamicDepth() {
    CFXManager& fx = FXManager::Instance();
    CRenderer& renderer = Renderer::Instance();
    const std::uint32_t units = renderer.m_drawnUnits;
    const std::uint32_t faces = renderer.m_drawnFaces;
    // Each face's own skipped state is saved, so a face the caller had already skipped stays
    // skipped afterwards.
    std::array<std::uint8_t, CGFXSkyBox::kFaceCount> skipped{};
    // The faces are touched only when all six exist. Otherwise none is skipped, and none is
    // restored.
    const bool sky = m_skyBox != nullptr && m_skyBox->HasAllFaces();
    for (int face = 0; sky && face < CGFXSkyBox::kFaceCount; ++face) {
        C3DQuad* quad = m_skyBox->GetFace(static_cast<CGFXSkyBox::EFace>(face));
        skipped[static_cast<std::size_t>(face)] = quad->IsSkipped();
        quad->SetSkipped(1);
    }
    // The same forced pre-Z effect as RenderFrame's pre-depth pass, which gives the same depth as
    // the colour programs.
    fx.m_override = true;
    fx.SelectPreZ(0);
    renderer.m_depthOrder = CRenderer::kNearestFirst;
    RenderGraph(*m_dynamicGraph, kRenderDynamic);
    fx.m_override = false;
    for (int face = 0; sky && face < CGFXSkyBox::kFaceCount; ++face) {
        m_skyBox->GetFace(static_cast<CGFXSkyBox::EFace>(face))->SetSkipped(skipped[static_cast<std::size_t>(face)]);
    }
    renderer.m_drawnUnits = units;
    renderer.m_drawnFaces = faces;
}

// Draws the scene without water, screen units or debug meshes into whatever target is current.
// Before that it clears colour to 0 and depth to 1. RenderWaterMaps calls it once for each map.
void CVelmGfx::RenderMirrorGraphs() {
    CGFXCore& core = GFXCore::Instance();
    CRenderer& renderer = Renderer::Instance();
    core.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f);
    renderer.m_depthOrder = CRenderer::kNearestFirst;
    RenderGraph(*m_terrainGraph, kRenderTerrain);
    RenderGraph(*m_opaqueGraph, kRenderOpaque);
    RenderGraph(*m_dynamicGraph, kRenderDynamic);
    renderer.m_depthOrder = CRenderer::kFarthestFirst;
    RenderGraph(*m_transparentGraph, kRenderTransparent);
    RenderGraph(*m_particleGraph, kRenderParticle);
}

// Draws the scene twice: mirrored into the reflection map, then unmirrored into the refraction
// map. Both passes are clipped at the water plane. Afterwards the frame's target, depth surface,
// view, light, culling and clipping are put back.
void CVelmGfx::RenderWaterMaps() {
    CGFXCore& core = GFXCore::Instance();
    CWaterManager& water = WaterManager::Instance();
    D3DXPLANE plane;
    D3DXMATRIX reflection;
    // Only a planar unit has a plane to mirror in; without one there is nothing to draw. Without
    // the targets (not made, or lost) the mirrored scene would land in the frame itself: the
    // water then draws without reflection.
    if (!water.GetReflectionMatrix(&plane, &reflection) || water.GetReflectionTexture().GetTexture() == nullptr ||
        water.GetRefractionTexture().GetTexture() == nullptr || water.GetReflectionDepthSurface() == nullptr ||
        water.GetRefractionDepthSurface() == nullptr) {
        return;
    }
    // Copies are kept so the view can be restored for the refraction pass and used for the clip
    // plane.
    const D3DXMATRIX view = core.GetViewMatrix();
    const D3DXMATRIX projection = core.GetProjectionMatrix();
    IDirect3DSurface9* savedTarget = nullptr;
    IDirect3DSurface9* savedDepth = nullptr;
    // The frame's target and depth surface are saved here, set back at the end, and then released.
    core.GetRenderTarget(0, &savedTarget);
    core.GetDepthStencilSurface(&savedDepth);

    D3DXMATRIX mirroredView;
    // Reflection first, then view: with D3DX's row vectors, points are mirrored in the plane
    // before the camera sees them.
    D3DXMatrixMultiply(&mirroredView, &reflection, &view);
    core.SetViewMatrix(mirroredView);

    // The plane in clip space, negated so that the kept side is the one the pass shows.
    D3DXMATRIX viewProjection;
    // The plane is moved into clip space using the inverse transpose of the unmirrored
    // view-projection. Planes transform this way, and with programmable shaders Direct3D 9 takes
    // clip planes in clip space.
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &viewProjection);
    D3DXMATRIX inverseTranspose;
    D3DXMatrixTranspose(&inverseTranspose, &inverse);
    D3DXPLANE normalised;
    D3DXPlaneNormalize(&normalised, &plane);
    D3DXPLANE clip;
    D3DXPlaneTransform(&clip, &normalised, &inverseTranspose);
    clip = D3DXPLANE(-clip.a, -clip.b, -clip.c, -clip.d);
    core.SetClipPlane(1, clip);
    // The value 2 sets bit 1 alone, enabling only clip plane 1, the one set just above.
    core.SetRenderState(D3DRS_CLIPPLANEENABLE, 2);

    IDirect3DSurface9* reflectionSurface = water.GetReflectionSurface();
    core.SetRenderTarget(0, reflectionSurface);
    core.SetDepthStencilSurface(water.GetReflectionDepthSurface());
    // Mirroring reverses triangle winding, so culling flips to clockwise for the reflection and
    // back to counter-clockwise for refraction.
    core.SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);

    CLightsManager& lights = LightsManager::Instance();
    // The light's position is mirrored along with the scene for the reflection pass. The saved
    // light is restored before refraction.
    const D3DLIGHT9 savedLight = lights.GetLight();
    D3DLIGHT9 mirroredLight = savedLight;
    D3DXVECTOR3 position(savedLight.Position.x, savedLight.Position.y, savedLight.Position.z);
    D3DXVec3TransformCoord(&position, &position, &reflection);
    mirroredLight.Position = {position.x, position.y, position.z};
    lights.SetLight(mirroredLight, 0);
    // The shared parameters carry the light and the view into every effect.
    Renderer::Instance().Begin();
    RenderMirrorGraphs();

    core.SetClipPlane(1, clip);
    IDirect3DSurface9* refractionSurface = water.GetRefractionSurface();
    core.SetRenderTarget(0, refractionSurface);
    core.SetDepthStencilSurface(water.GetRefractionDepthSurface());
    lights.SetLight(savedLight, 0);
    core.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    core.SetViewMatrix(view);
    // Begin runs again so the restored view and light reach the effects before the refraction
    // draw.
    Renderer::Instance().Begin();
    RenderMirrorGraphs();

    core.SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    // The target is set back only if one was read. The depth surface is set back even when it is
    // null.
    if (savedTarget != nullptr) {
        core.SetRenderTarget(0, savedTarget);
    }
    core.SetDepthStencilSurface(savedDepth);
    // With kSaveReflection or kSaveRefraction, the map is written as a bitmap each time it is
    // drawn, under the same name every time.
    if ((m_renderFlags & kSaveReflection) != 0 && reflectionSurface != nullptr) {
        core.SaveSurfaceToFile("RefMap", D3DXIFF_BMP, reflectionSurface);
    }
    if ((m_renderFlags & kSaveRefraction) != 0 && refractionSurface != nullptr) {
        core.SaveSurfaceToFile("RefracMap", D3DXIFF_BMP, refractionSurface);
    }
    ReleaseAndNull(&reflectionSurface);
    ReleaseAndNull(&refractionSurface);
    ReleaseAndNull(&savedTarget);
    ReleaseAndNull(&savedDepth);
}

// Starts the frame's statistics. The renderer counts and every scene, filtered and drawn count are
// reset. Each non-null dynamic unit counts as a scene unit, and as filtered too if it is always
// visible or its bounding sphere meets the wide frustum. The visible units become the dynamic
// graph.
void CVelmGfx::CullDynamicUnits(const std::vector<IGfxUnit*>& units) {
    CGFXCore& core = GFXCore::Instance();
    CRenderer& renderer = Renderer::Instance();
    renderer.m_drawnUnits = 0;
    renderer.m_drawnFaces = 0;
    m_sceneObjects = m_sceneFaces = m_filteredObjects = m_filteredFaces = m_drawnObjects = m_drawnFaces = 0;
    m_debugMeshes.clear();
    const bool debugMeshes = core.m_drawDebugMeshes;
    std::vector<IGfxUnit*> visible;
    // The 6 extra slots are for the skybox faces appended below.
    visible.reserve(units.size() + 6);
    for (IGfxUnit* unit : units) {
        if (unit == nullptr) {
            continue;
        }
        const std::uint32_t faces = unit->GetFaceCount();
        ++m_sceneObjects;
        m_sceneFaces += faces;
        // Always-visible units skip the sphere test. Every other unit's bounding sphere is taken
        // into view space and tested against the wide frustum.
        if (unit->IsAlwaysVisible() == 0) {
            D3DXMATRIX worldView;
            D3DXMatrixMultiply(&worldView, &unit->GetWorldMatrix(), &core.GetViewMatrix());
            if (!core.GetWideFrustum().TestSphere(unit->GetTransformedBoundingSphere(worldView))) {
                continue;
            }
        }
        visible.push_back(unit);
        // Debug meshes are gathered only from dynamic units that survived culling.
        if (debugMeshes && (m_renderFlags & kDynamicDebugMeshes) != 0) {
            AppendAttached(*unit, &m_debugMeshes);
        }
        ++m_filteredObjects;
        m_filteredFaces += faces;
    }
    // The skybox is added only when it is enabled and all six faces exist. It is first moved to
    // the camera's eye.
    if ((m_renderFlags & kRenderSkybox) != 0 && m_skyBox != nullptr && m_skyBox->HasAllFaces()) {
        const D3DXVECTOR3& eye = core.CameraEye();
        m_skyBox->FollowCamera(eye.x, eye.y, eye.z);
        for (const CGFXSkyBox::EFace face : {CGFXSkyBox::kFront, CGFXSkyBox::kBack, CGFXSkyBox::kLeft,
                                             CGFXSkyBox::kRight, CGFXSkyBox::kUp, CGFXSkyBox::kDown}) {
            visible.push_back(m_skyBox->GetFace(face));
        }
        // Six faces of two triangles each, so 6 objects and 12 faces.
        m_sceneObjects += 6;
        m_filteredObjects += 6;
        m_sceneFaces += 12;
        m_filteredFaces += 12;
    }
    // Static units count as both scene and filtered. Their totals were tallied when they were
    // added, and they are not culled here.
    const std::uint32_t staticObjects = m_terrainObjects + m_waterObjects + m_levelObjects;
    const std::uint32_t staticFaces = m_terrainFaces + m_waterFaces + m_levelFaces;
    m_sceneObjects += staticObjects;
    m_filteredObjects += staticObjects;
    m_sceneFaces += staticFaces;
    m_filteredFaces += staticFaces;
    (*m_dynamicGraph)->Build(visible);
    // m_debugMeshes already holds the dynamic units' attachments. Each static list enabled by its
    // flag adds the attachments of all its units, without culling. Then come the particle
    // attachments from the last CullParticleUnits call.
    if (debugMeshes) {
        const std::pair<const std::vector<IGfxUnit*>*, std::uint32_t> lists[] = {
            {&m_waterUnits, kWaterDebugMeshes},
            {&m_terrainUnits, kTerrainDebugMeshes},
            {&m_opaqueUnits, kOpaqueDebugMeshes},
            {&m_transparentUnits, kTransparentDebugMeshes},
        };
        for (const auto& [list, flag] : lists) {
            if ((m_renderFlags & flag) == 0) {
                continue;
            }
            for (IGfxUnit* unit : *list) {
                AppendAttached(*unit, &m_debugMeshes);
            }
        }
        m_debugMeshes.insert(m_debugMeshes.end(), m_particleDebugMeshes.begin(), m_particleDebugMeshes.end());
        (*m_debugGraph)->Build(m_debugMeshes);
    }
}

// Takes the list by value and sorts it by z order. It lasts one frame, since RenderFrame clears
// it.
void CVelmGfx::SetScreenUnits(std::vector<IScreenUnit*> units) {
    m_screenUnits = std::move(units);
    SortByZOrder(&m_screenUnits);
}

// Same as the dynamic cull but with its own counters. It has no always-visible exception and does
// not reset the renderer counts.
void CVelmGfx::CullParticleUnits(const std::vector<IGfxUnit*>& units) {
    CGFXCore& core = GFXCore::Instance();
    m_particleSceneObjects = m_particleSceneFaces = m_particleFilteredObjects = m_particleFilteredFaces = 0;
    m_particleDebugMeshes.clear();
    // Particle debug meshes need both the global debug switch and kParticleDebugMeshes. They are
    // merged into the debug graph only by the next CullDynamicUnits.
    const bool debugMeshes = core.m_drawDebugMeshes && (m_renderFlags & kParticleDebugMeshes) != 0;
    std::vector<IGfxUnit*> visible;
    visible.reserve(units.size());
    for (IGfxUnit* unit : units) {
        if (unit == nullptr) {
            continue;
        }
        const std::uint32_t faces = unit->GetFaceCount();
        ++m_particleSceneObjects;
        m_particleSceneFaces += faces;
        D3DXMATRIX worldView;
        D3DXMatrixMultiply(&worldView, &unit->GetWorldMatrix(), &core.GetViewMatrix());
        if (!core.GetWideFrustum().TestSphere(unit->GetTransformedBoundingSphere(worldView))) {
            continue;
        }
        visible.push_back(unit);
        if (debugMeshes) {
            AppendAttached(*unit, &m_particleDebugMeshes);
        }
        ++m_particleFilteredObjects;
        m_particleFilteredFaces += faces;
    }
    (*m_particleGraph)->Build(visible);
}

// Null units are ignored. The unit is counted at once, but the graph changes only at
// BuildTerrainSceneGraph.
void CVelmGfx::AddTerrainUnit(IGfxUnit* unit) {
    if (unit == nullptr) {
        return;
    }
    m_terrainUnits.push_back(unit);
    ++m_terrainObjects;
    m_terrainFaces += unit->GetFaceCount();
}

void CVelmGfx::AddWaterUnit(IGfxUnit* unit) {
    if (unit == nullptr) {
        return;
    }
    m_waterUnits.push_back(unit);
    ++m_waterObjects;
    m_waterFaces += unit->GetFaceCount();
}

// A scene unit that is not an IGfxUnit arrives as null and is dropped by the overload above.
void CVelmGfx::AddTerrainUnit(ISceneUnit* unit) { AddTerrainUnit(AsGfxUnit(unit, "terrain")); }

void CVelmGfx::AddWaterUnit(ISceneUnit* unit) { AddWaterUnit(AsGfxUnit(unit, "water")); }

// Opaque and transparent units share the level counters.
void CVelmGfx::AddOpaqueUnit(IGfxUnit* unit) {
    if (unit == nullptr) {
        return;
    }
    m_opaqueUnits.push_back(unit);
    ++m_levelObjects;
    m_levelFaces += unit->GetFaceCount();
}

void CVelmGfx::AddTransparentUnit(IGfxUnit* unit) {
    if (unit == nullptr) {
        return;
    }
    m_transparentUnits.push_back(unit);
    ++m_levelObjects;
    m_levelFaces += unit->GetFaceCount();
}

// An empty list leaves the graph as it was. ClearTerrainUnits is what empties it.
void CVelmGfx::BuildTerrainSceneGraph() {
    if (!m_terrainUnits.empty()) {
        (*m_terrainGraph)->Build(m_terrainUnits);
    }
}

void CVelmGfx::BuildWaterSceneGraph() {
    if (!m_waterUnits.empty()) {
        (*m_waterGraph)->Build(m_waterUnits);
    }
}

// Removes the first match from each of the two lists. A unit found in both is removed from both
// but counted off once.
void CVelmGfx::RemoveLevelUnit(IGfxUnit* unit) {
    bool found = false;
    for (std::vector<IGfxUnit*>* list : {&m_opaqueUnits, &m_transparentUnits}) {
        const auto at = std::find(list->begin(), list->end(), unit);
        if (at != list->end()) {
            list->erase(at);
            found = true;
        }
    }
    if (!found) {
        return;
    }
    --m_levelObjects;
    const std::uint32_t faces = unit->GetFaceCount();
    // Subtraction stops at 0 instead of wrapping around. For example, 10 faces minus 12 gives 0.
    m_levelFaces = m_levelFaces > faces ? m_levelFaces - faces : 0;
    // Both level graphs are rebuilt at once, for every removal.
    BuildLevelSceneGraphs();
}

void CVelmGfx::BuildLevelSceneGraphs() {
    (*m_opaqueGraph)->Build(m_opaqueUnits);
    (*m_transparentGraph)->Build(m_transparentUnits);
}

void CVelmGfx::ClearTerrainUnits() {
    (*m_terrainGraph)->Clear();
    // Swapping with an empty vector frees the storage that clear would keep.
    std::vector<IGfxUnit*>().swap(m_terrainUnits);
    m_terrainObjects = 0;
    m_terrainFaces = 0;
}

void CVelmGfx::ClearWaterUnits() {
    (*m_waterGraph)->Clear();
    std::vector<IGfxUnit*>().swap(m_waterUnits);
    m_waterObjects = 0;
    m_waterFaces = 0;
}

void CVelmGfx::ClearLevelSceneGraphs() {
    (*m_opaqueGraph)->Clear();
    (*m_transparentGraph)->Clear();
    std::vector<IGfxUnit*>().swap(m_opaqueUnits);
    std::vector<IGfxUnit*>().swap(m_transparentUnits);
    m_levelObjects = 0;
    m_levelFaces = 0;
}

// Lays a grid of box cells, each with an enclosing sphere, from the min corner and cell size. The
// grid is handed to each graph whose bit is in mask; a mask of 0 picks the default graphs.
void CVelmGfx::SetSpatialPartition(float minX, float minY, float minZ, float maxX, float maxY, float maxZ, float sizeX,
                                   float sizeY, float sizeZ, std::uint32_t mask) {
    const common::CVector3 min(minX, minY, minZ);
    const common::CVector3 size(sizeX, sizeY, sizeZ);
    // A zero or negative size, or a box inside out, lays no cells instead of dividing by zero.
    auto cellsAlong = [](float low, float high, float step) {
        if (!(step > 0.0f) || !(high > low)) {
            return 0;
        }
        // Counts whole cells only, so for low 0, high 10 and step 3 there are floor(10 / 3) = 3
        // cells covering 0 to 9, and the last unit gets no cell.
        const float count = std::floor((high - low) / step);
        return count < 1.0f ? 0 : (count > 65536.0f ? 65536 : static_cast<int>(count));
    };
    const int nx = cellsAlong(minX, maxX, sizeX);
    const int ny = cellsAlong(minY, maxY, sizeY);
    const int nz = cellsAlong(minZ, maxZ, sizeZ);
    std::vector<SSpatialCell> cells;
    // More than 65536 cells in total gives an empty grid, which the graphs still receive.
    if (static_cast<long long>(nx) * ny * nz <= 65536) {
        cells.reserve(static_cast<std::size_t>(nx) * ny * nz);
        // Half the cell's diagonal, so the sphere encloses the box.
        const float radius = size.Length() * 0.5f;
        // Cells are ordered with y varying fastest, then x, then z.
        for (int z = 0; z < nz; ++z) {
            for (int x = 0; x < nx; ++x) {
                for (int y = 0; y < ny; ++y) {
                    const common::CVector3 corner(min.x + x * size.x, min.y + y * size.y, min.z + z * size.z);
                    cells.push_back(
                        {common::CSphere(corner + size * 0.5f, radius), common::CAABB(corner, corner + size)});
                }
            }
        }
    } else {
        std::fprintf(stderr, "Graphics: a spatial partition of more than 65536 cells is refused\n");
    }
    if (mask == 0) {
        mask = kDefaultPartitionMask;
    }
    const std::pair<CSceneGraphMgr*, std::uint32_t> graphs[] = {
        {m_dynamicGraph, kDynamicGraph}, {m_particleGraph, kParticleGraph},
        {m_opaqueGraph, kOpaqueGraph},   {m_transparentGraph, kTransparentGraph},
        {m_terrainGraph, kTerrainGraph}, {m_waterGraph, kWaterGraph},
        {m_debugGraph, kDebugGraph},
    };
    for (const auto& [graph, bit] : graphs) {
        if ((mask & bit) != 0) {
            (*graph)->SetSpatialPartition(cells);
        }
    }
}

// Each singleton is told only if it exists. The core goes first, then effects, water and the
// renderer.
void OnLostDevice() {
    if (GFXCore::Exists()) {
        GFXCore::Instance().OnLostDevice();
    }
    if (FXManager::Exists()) {
        FXManager::Instance().OnLostDevice();
    }
    if (WaterManager::Exists()) {
        WaterManager::Instance().OnLostDevice();
    }
    if (Renderer::Exists()) {
        Renderer::Instance().OnLostDevice();
    }
}

// A reset needs a device. The core is reset before the others, in the same order as loss.
void OnResetDevice() {
    if (!GFXCore::Exists() || GFXCore::Instance().GetDevice() == nullptr) {
        return;
    }
    GFXCore::Instance().OnResetDevice();
    if (FXManager::Exists()) {
        FXManager::Instance().OnResetDevice();
    }
    if (WaterManager::Exists()) {
        WaterManager::Instance().OnResetDevice();
    }
    if (Renderer::Exists()) {
        Renderer::Instance().OnResetDevice();
    }
}

std::uint32_t GetScreenWidth() {
    return GFXCore::Exists() ? static_cast<std::uint32_t>(GFXCore::Instance().GetScreenWidth()) : 0;
}

std::uint32_t GetScreenHeight() {
    return GFXCore::Exists() ? static_cast<std::uint32_t>(GFXCore::Instance().GetScreenHeight()) : 0;
}

// The name is taken relative to the texture directory set by Init.
void SetWaterEnvironmentMap(const std::string& fileName) {
    WaterManager::Instance().LoadEnvironmentMap(SGfxDirectories::s_texture + fileName);
}

// The number advances before anything can fail. For example, if the first save fails, the second
// is still named VelmScrshot_1.png.
bool SaveScreenshot() {
    const std::string fileName = "VelmScrshot_" + std::to_string(s_screenshotNumber) + ".png";
    ++s_screenshotNumber;
    if (!GFXCore::Exists()) {
        return false;
    }
    CGFXCore& core = GFXCore::Instance();
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(core.GetBackBuffer(&backBuffer))) {
        return false;
    }
    const HRESULT result = core.SaveSurfaceToFile(fileName, D3DXIFF_PNG, backBuffer);
    // The back buffer is released after saving, whether or not the save worked.
    backBuffer->Release();
    return SUCCEEDED(result);
}

} // namespace gfx
} // namespace velm
