/*
 * Drives the Direct3D 9 interface of platform/d3d9 over an offscreen OpenGL context and checks the
 * pixels read back from a 64x64 back buffer. The GlRender fixture skips every test when no
 * offscreen context can be made. Its DrawQuad creates an effect, texture, buffers and declaration
 * for one full-screen quad, draws it and releases them, and At picks one pixel from the BGRA
 * read-back. GlStream adds long-lived dynamic buffers and an effect pass opened in SetUp. Its
 * tests write quads into vertex slots, draw them by base vertex, and must end with Finish, which
 * closes the pass and scene before reading pixels. Colours are checked within 6 per channel.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/test_support.h"
#include "support/engine_vertex.h"

namespace {

using tk_test::CDeviceHolder;

using SVertex = tktest::SEngineVertex;

// Only position, the first texture coordinate and colour are read from each SVertex, at these byte
// offsets in stream 0; they must stay in step with the SVertex layout.
const D3DVERTEXELEMENT9 kElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 56, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
    D3DDECL_END(),
};

// Width and height of the back buffer; At and every pixel position in the checks assume it.
constexpr UINT kSize = 64;

// Plain ints, so EXPECT_NEAR can compare channels with a tolerance.
struct SPixel {
    int r;
    int g;
    int b;
};

// The read-back holds 4 bytes per pixel in B, G, R, A order; for example, (16, 16) starts at byte
// (16·64 + 16)·4 = 4160. There is no bounds check, so x and y must be below kSize.
SPixel At(const std::vector<std::uint8_t>& bgra, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4;
    return {bgra[i + 2], bgra[i + 1], bgra[i + 0]};
}

// A tolerance of 6 per channel absorbs rounding from blending and filtering.
void ExpectNear(const SPixel& pixel, const SPixel& expected, const char* where) {
    EXPECT_NEAR(pixel.r, expected.r, 6) << where;
    EXPECT_NEAR(pixel.g, expected.g, 6) << where;
    EXPECT_NEAR(pixel.b, expected.b, 6) << where;
}

class GlRender : public ::testing::Test {
protected:
    // Skipping here keeps the test body from running without a device.
    void SetUp() override {
        std::string reason;
        if (!m_device.MakeGl(kSize, kSize, &reason)) {
            GTEST_SKIP() << "no offscreen OpenGL: " << reason;
        }
    }

    // Draws a screen-wide quad at depth z through the "Blend" technique of quad.fx, the left
    // half only when the clip plane is on; with the given texture, or one red on top and green
    // below.
    void DrawQuad(float z, bool clip, const char* technique = "Blend", int onlyPass = -1,
                  IDirect3DTexture9* given = nullptr) {
        ID3DXEffect* effect = nullptr;
        ASSERT_EQ(D3DXCreateEffectFromFileA(m_device.Get(), tk_test::DataPath("quad.fx").c_str(), nullptr, nullptr, 0,
                                            nullptr, &effect, nullptr),
                  D3D_OK);
        IDirect3DTexture9* texture = given;
        if (texture != nullptr) {
            // AddRef lets the single Release at the end balance a caller's texture just as it does
            // the created one.
            texture->AddRef();
        } else {
            // An 8×8 texture: rows 0–3 are red and rows 4–7 green, all with alpha 128, written as
            // B, G, R, A bytes.
            ASSERT_EQ(m_device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
            D3DLOCKED_RECT locked;
            ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
            for (int y = 0; y < 8; ++y) {
                auto* row = static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch;
                for (int x = 0; x < 8; ++x) {
                    const bool top = y < 4;
                    row[x * 4 + 0] = 0;
                    row[x * 4 + 1] = top ? 0 : 255;
                    row[x * 4 + 2] = top ? 255 : 0;
                    // Alpha 128 is about 0.502, so blending gives about 128 of the texture colour
                    // and 127 of the blue clear.
                    row[x * 4 + 3] = 128;
                }
            }
            texture->UnlockRect(0);
        }
        // Texture v = 0 sits at the top (y = 1), so the red rows appear at the top of the screen.
        const SVertex corners[4] = {
            {{-1, 1, z}, {}, {0, 0}, {}, {}, 0xFFFFFFFF},
            {{1, 1, z}, {}, {1, 0}, {}, {}, 0xFFFFFFFF},
            {{1, -1, z}, {}, {1, 1}, {}, {}, 0xFFFFFFFF},
            {{-1, -1, z}, {}, {0, 1}, {}, {}, 0xFFFFFFFF},
        };
        const WORD order[6] = {0, 1, 2, 0, 2, 3}; // clockwise on screen: front faces
        IDirect3DVertexBuffer9* vertices = nullptr;
        IDirect3DIndexBuffer9* indices = nullptr;
        IDirect3DVertexDeclaration9* declaration = nullptr;
        m_device->CreateVertexBuffer(sizeof(corners), D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vertices, nullptr);
        m_device->CreateIndexBuffer(sizeof(order), D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices,
                                    nullptr);
        m_device->CreateVertexDeclaration(kElements, &declaration);
        void* data = nullptr;
        vertices->Lock(0, 0, &data, D3DLOCK_DISCARD);
        std::memcpy(data, corners, sizeof(corners));
        vertices->Unlock();
        indices->Lock(0, 0, &data, D3DLOCK_DISCARD);
        std::memcpy(data, order, sizeof(order));
        indices->Unlock();

        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        // An identity transform passes the clip-space corners through unchanged.
        effect->SetMatrix(effect->GetParameterBySemantic(nullptr, "WORLDVIEWPROJECTION"), &identity);
        effect->SetTexture(effect->GetParameterByName(nullptr, "g_Texture1"), texture);
        effect->SetTechnique(technique);
        // Plane 0 is set only for the default mask of 1; a test that changes m_clipMask sets its
        // own planes first.
        if (m_clipMask == 1) {
            // Direct3D keeps points whose plane dot product is at least 0; here that is -x ≥ 0,
            // the left half.
            const float keepLeft[4] = {-1.0f, 0.0f, 0.0f, 0.0f};
            m_device->SetClipPlane(0, keepLeft);
        }
        // CLIPPLANEENABLE is a bit mask of plane indices.
        m_device->SetRenderState(D3DRS_CLIPPLANEENABLE, clip ? m_clipMask : 0);
        m_device->SetVertexDeclaration(declaration);
        m_device->SetStreamSource(0, vertices, 0, sizeof(SVertex));
        m_device->SetIndices(indices);
        m_device->BeginScene();
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
        UINT passes = 0;
        effect->Begin(&passes, 0);
        for (UINT pass = 0; pass < passes; ++pass) {
            // onlyPass lets a test run one pass of a technique with several; -1 runs them all.
            if (onlyPass >= 0 && pass != static_cast<UINT>(onlyPass)) {
                continue;
            }
            effect->BeginPass(pass);
            effect->CommitChanges();
            // Base vertex 0, four vertices, and two triangles from six indices.
            EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
            effect->EndPass();
        }
        effect->End();
        m_device->EndScene();
        // Clipping is disabled again, so the next draw is not cut.
        m_device->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
        effect->Release();
        texture->Release();
        vertices->Release();
        indices->Release();
        declaration->Release();
    }

    std::vector<std::uint8_t> BackBuffer() {
        std::vector<std::uint8_t> bgra = m_device.ReadBackBuffer();
        EXPECT_FALSE(bgra.empty());
        return bgra;
    }

    CDeviceHolder m_device;
    // The mask passed to D3DRS_CLIPPLANEENABLE when clip is true; 1 enables plane 0.
    DWORD m_clipMask = 1;
};

TEST_F(GlRender, TexturedQuadIsBlendedUprightAndCutByTheClipPlane) {
    DrawQuad(0.5f, true);
    const std::vector<std::uint8_t> pixels = BackBuffer();
    // 64 × 64 pixels of 4 bytes.
    ASSERT_EQ(pixels.size(), kSize * kSize * 4);
    // Texture alpha 128 over the blue clear: half texture, half blue.
    ExpectNear(At(pixels, 16, 16), {128, 0, 127}, "top left: red texture rows on top");
    ExpectNear(At(pixels, 16, 48), {0, 128, 127}, "bottom left: green texture rows below");
    // The right half has x > 0 and is removed by the plane that keeps the left half, so the blue
    // clear shows.
    ExpectNear(At(pixels, 48, 16), {0, 0, 255}, "top right: clipped away");
    ExpectNear(At(pixels, 48, 48), {0, 0, 255}, "bottom right: clipped away");
}

// The reflection pass uses plane 1 alone: the program gets the enabled planes and nothing of
// plane 0, which here would keep nothing.
TEST_F(GlRender, OnlyEnabledClipPlanesCutAndTheNextDrawDropsThem) {
    // With w = 1 every point gives -1 < 0, so this plane would keep nothing.
    const float keepNothing[4] = {0.0f, 0.0f, 0.0f, -1.0f};
    m_device->SetClipPlane(1, keepNothing);
    // The plane is only stored; with clip false the enable mask is 0, and the whole quad is drawn.
    DrawQuad(0.5f, false);
    ExpectNear(At(BackBuffer(), 48, 16), {128, 0, 127}, "no plane enabled");
    const float keepLeft[4] = {-1.0f, 0.0f, 0.0f, 0.0f};
    m_device->SetClipPlane(1, keepLeft);
    m_device->SetClipPlane(0, keepNothing);
    // Mask 2 enables plane 1 alone, and DrawQuad leaves plane 0 as set here because the mask is
    // not 1.
    m_clipMask = 2;
    DrawQuad(0.5f, true);
    const std::vector<std::uint8_t> pixels = BackBuffer();
    ExpectNear(At(pixels, 16, 16), {128, 0, 127}, "plane 1 keeps the left");
    ExpectNear(At(pixels, 48, 16), {0, 0, 255}, "and cuts the right");
}

TEST_F(GlRender, DepthBelowZeroIsClippedAsDirect3DDoes) {
    // With w = 1, z = -0.1 falls outside Direct3D's range of 0 ≤ z ≤ w, unlike OpenGL's -w ≤ z ≤
    // w, so the quad is dropped.
    DrawQuad(-0.1f, false);
    ExpectNear(At(BackBuffer(), 16, 16), {0, 0, 255}, "z < 0 lies before the near plane");
    // z = 0.99 lies in range, in front of the cleared depth of 1.
    DrawQuad(0.99f, false);
    ExpectNear(At(BackBuffer(), 48, 16), {128, 0, 127}, "z just below 1 is drawn");
}

TEST_F(GlRender, SavedPngReadsBackWithTheSamePixelsUpright) {
    DrawQuad(0.5f, true);
    const std::vector<std::uint8_t> pixels = BackBuffer();
    const std::string file = ::testing::TempDir() + "gl_render_backbuffer.png";
    ASSERT_TRUE(platform::d3d9::SaveBackBufferPng(m_device.Get(), file.c_str()));
    int width = 0;
    int height = 0;
    int channels = 0;
    // Asking for 4 channels makes stb_image return R, G, B, A, whatever the file stores.
    stbi_uc* png = stbi_load(file.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(width, static_cast<int>(kSize));
    ASSERT_EQ(height, static_cast<int>(kSize));
    int mismatches = 0;
    for (std::size_t i = 0; i < kSize * kSize; ++i) {
        // PNG bytes run R, G, B, A while the read-back runs B, G, R, A, so bytes 0 and 2 swap
        // places; alpha in the file must be 255.
        mismatches += png[i * 4 + 0] != pixels[i * 4 + 2] || png[i * 4 + 1] != pixels[i * 4 + 1] ||
                      png[i * 4 + 2] != pixels[i * 4 + 0] || png[i * 4 + 3] != 255;
    }
    EXPECT_EQ(mismatches, 0);
    // Checks orientation directly: pixel (16, 16) lies in the red top half.
    EXPECT_GT(png[(16 * kSize + 16) * 4 + 0], 100) << "the red rows are at the top of the file";
    stbi_image_free(png);
    // Deletes the temporary file; reached only when the asserts above pass.
    std::remove(file.c_str());
}

TEST_F(GlRender, GlslCompileErrorIsLoggedWithFileAndLine) {
    ::testing::internal::CaptureStderr();
    // A non-null sentinel, so the check below shows that a failing create writes nullptr.
    ID3DXEffect* effect = reinterpret_cast<ID3DXEffect*>(1);
    ID3DXBuffer* errors = nullptr;
    const HRESULT result = D3DXCreateEffectFromFileA(m_device.Get(), tk_test::DataPath("bad_glsl.fx").c_str(), nullptr,
                                                     nullptr, 0, nullptr, &effect, &errors);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(FAILED(result));
    EXPECT_EQ(effect, nullptr);
    EXPECT_NE(log.find("bad_glsl.fx:17:"), std::string::npos) << log;
    // The same location must also come back in the error buffer.
    ASSERT_NE(errors, nullptr);
    EXPECT_NE(std::string(static_cast<const char*>(errors->GetBufferPointer())).find("bad_glsl.fx:17:"),
              std::string::npos);
    errors->Release();
}

TEST_F(GlRender, CapsPassTheEngineRequirements) {
    D3DCAPS9 caps;
    m_device->GetDeviceCaps(&caps);
    EXPECT_GE(caps.MaxTextureWidth, 1024u);
    EXPECT_GE(caps.PixelShaderVersion, D3DPS_VERSION(2, 0));
    EXPECT_FALSE(m_device->IsNull());
}

// A configured screen size once reached the driver unchecked and smashed its stack.
TEST_F(GlRender, OversizedBackBufferIsRefusedAndTheDeviceRecovers) {
    // Each dimension in turn is oversized while the other stays normal.
    for (const auto& [width, height] : {std::pair<UINT, UINT>{99999999u, 768u}, {768u, 99999999u}}) {
        D3DPRESENT_PARAMETERS huge = tk_test::Parameters(width, height);
        ::testing::internal::CaptureStderr();
        // The refused Reset reports a lost device instead of going ahead.
        EXPECT_EQ(m_device->Reset(&huge), D3DERR_DEVICELOST);
        const std::string log = ::testing::internal::GetCapturedStderr();
        // The log must name the requested size and the reason.
        EXPECT_NE(log.find("99999999"), std::string::npos) << log;
        EXPECT_NE(log.find("exceeds the largest texture"), std::string::npos) << log;
        D3DPRESENT_PARAMETERS usual = tk_test::Parameters(kSize, kSize);
        // A reset to a normal size must bring the device back to drawing.
        ASSERT_EQ(m_device->Reset(&usual), D3D_OK);
        m_device->BeginScene();
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
        m_device->EndScene();
        // The green clear must reach the back buffer after the recovery.
        ExpectNear(At(BackBuffer(), 5, 5), {0, 255, 0}, "after the refused reset");
    }
}

// The renderer's pattern: one pair of buffers, relocked with discard for every draw.
TEST_F(GlRender, EveryDiscardedLockDrawsItsOwnGeometry) {
    // TK_SOURCE_DIR locates the source tree; without it, a path relative to the working directory
    // is used.
    const char* root = std::getenv("TK_SOURCE_DIR");
    const std::string path = std::string(root != nullptr ? root : "../../../..") + "/data/files/fx/DeviceBench.fx";
    ID3DXEffect* effect = nullptr;
    ASSERT_EQ(D3DXCreateEffectFromFileA(m_device.Get(), path.c_str(), nullptr, nullptr, 0, nullptr, &effect, nullptr),
              D3D_OK);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The matrix is set by name here, whereas DrawQuad looks it up by semantic.
    effect->SetMatrix("WorldViewProjection", &identity);
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    // Room for 1000 vertices and 1000 indices; each draw uses only the first 4 and 6.
    m_device->CreateVertexBuffer(1000 * sizeof(SVertex), D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vertices, nullptr);
    m_device->CreateIndexBuffer(1000 * 2, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices, nullptr);
    m_device->CreateVertexDeclaration(kElements, &declaration);
    m_device->SetVertexDeclaration(declaration);
    m_device->SetStreamSource(0, vertices, 0, sizeof(SVertex));
    m_device->SetIndices(indices);
    m_device->BeginScene();
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    UINT passes = 0;
    effect->Begin(&passes, 0);
    effect->BeginPass(0);
    const struct {
        float left;
        D3DCOLOR colour;
    } quads[] = {{-1.0f, 0xFFFF0000}, {0.0f, 0xFF00FF00}};
    for (const auto& quad : quads) {
        const SVertex corners[4] = {
            {{quad.left, 1, 0.5f}, {}, {}, {}, {}, quad.colour},
            {{quad.left + 1, 1, 0.5f}, {}, {}, {}, {}, quad.colour},
            {{quad.left + 1, -1, 0.5f}, {}, {}, {}, {}, quad.colour},
            {{quad.left, -1, 0.5f}, {}, {}, {}, {}, quad.colour},
        };
        const WORD order[6] = {0, 1, 2, 0, 2, 3};
        void* data = nullptr;
        // Each discard lock of the same buffer must give the next draw its own data without
        // changing what the previous draw read.
        vertices->Lock(0, 0, &data, D3DLOCK_DISCARD);
        std::memcpy(data, corners, sizeof(corners));
        vertices->Unlock();
        indices->Lock(0, 0, &data, D3DLOCK_DISCARD);
        std::memcpy(data, order, sizeof(order));
        indices->Unlock();
        // CommitChanges runs before each draw inside the pass.
        effect->CommitChanges();
        EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    }
    effect->EndPass();
    effect->End();
    m_device->EndScene();
    const std::vector<std::uint8_t> pixels = BackBuffer();
    ExpectNear(At(pixels, 16, 32), {255, 0, 0}, "first draw");
    ExpectNear(At(pixels, 48, 32), {0, 255, 0}, "second draw from the relocked buffers");
    effect->Release();
    vertices->Release();
    indices->Release();
    declaration->Release();
}

// The renderer's buffers, streamed through the vertex-colour effect: each quad is four vertices
// at a slot of the vertex buffer and the six indices at the start of the index buffer.
class GlStream : public GlRender {
protected:
    // Vertex slots in the streaming buffer; StreamQuadAtTheEnd writes at slot kVertices - 4 =
    // 16380.
    static constexpr UINT kVertices = 16384;

    void SetUp() override {
        // The base SetUp may skip; nothing is then created, and TearDown finds every pointer null.
        GlRender::SetUp();
        if (IsSkipped()) {
            return;
        }
        const char* root = std::getenv("TK_SOURCE_DIR");
        const std::string path = std::string(root != nullptr ? root : "../../../..") + "/data/files/fx/DeviceBench.fx";
        ASSERT_EQ(
            D3DXCreateEffectFromFileA(m_device.Get(), path.c_str(), nullptr, nullptr, 0, nullptr, &m_effect, nullptr),
            D3D_OK);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        m_effect->SetMatrix("WorldViewProjection", &identity);
        // Write-only dynamic buffers, as the renderer uses.
        m_device->CreateVertexBuffer(kVertices * sizeof(SVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                     D3DPOOL_DEFAULT, &m_vertices, nullptr);
        m_device->CreateIndexBuffer(98304 * 2, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                    &m_indices, nullptr);
        m_device->CreateVertexDeclaration(kElements, &m_declaration);
        m_device->SetVertexDeclaration(m_declaration);
        m_device->SetStreamSource(0, m_vertices, 0, sizeof(SVertex));
        m_device->SetIndices(m_indices);
        m_device->BeginScene();
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        UINT passes = 0;
        m_effect->Begin(&passes, 0);
        // The scene and pass stay open through the test body until Finish closes them.
        m_effect->BeginPass(0);
    }

    void TearDown() override {
        // The null checks let TearDown run after a skipped or failed SetUp.
        for (platform::d3d9::CRefCounted* object :
             std::initializer_list<platform::d3d9::CRefCounted*>{m_effect, m_vertices, m_indices, m_declaration}) {
            if (object != nullptr) {
                object->Release();
            }
        }
    }

    // Writes a quad over x from left to right (clip space), y from -1 to 1, at vertex slot `slot`.
    void WriteQuad(UINT slot, float left, float right, D3DCOLOR colour, DWORD flags) {
        const SVertex corners[4] = {
            {{left, 1, 0.5f}, {}, {}, {}, {}, colour},
            {{right, 1, 0.5f}, {}, {}, {}, {}, colour},
            {{right, -1, 0.5f}, {}, {}, {}, {}, colour},
            {{left, -1, 0.5f}, {}, {}, {}, {}, colour},
        };
        void* data = nullptr;
        // Offset and size are in bytes: slot · sizeof(SVertex) for four vertices; flags choose a
        // discard, no-overwrite or plain lock.
        ASSERT_EQ(m_vertices->Lock(slot * sizeof(SVertex), sizeof(corners), &data, flags), D3D_OK);
        std::memcpy(data, corners, sizeof(corners));
        m_vertices->Unlock();
    }

    // Indices 0–3 are relative, and Draw's base vertex picks the slot, so one set of indices
    // serves every quad.
    void WriteIndices() {
        const WORD order[6] = {0, 1, 2, 0, 2, 3};
        void* data = nullptr;
        m_indices->Lock(0, 0, &data, D3DLOCK_DISCARD);
        std::memcpy(data, order, sizeof(order));
        m_indices->Unlock();
    }

    void Draw(UINT slot) {
        m_effect->CommitChanges();
        // A BaseVertexIndex equal to slot shifts indices 0..3 to vertices slot..slot+3.
        EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, static_cast<INT>(slot), 0, 4, 0, 2), D3D_OK);
    }

    // One quad of a stream: the buffer renewed, the quad written at its end, drawn from there.
    void StreamQuadAtTheEnd(float left, float right, D3DCOLOR colour) {
        void* data = nullptr;
        // An empty discard lock renews the whole buffer before the quad is written.
        m_vertices->Lock(0, 0, &data, D3DLOCK_DISCARD);
        m_vertices->Unlock();
        // The no-overwrite lock after the discard writes into the last four slots of the renewed
        // buffer.
        WriteQuad(kVertices - 4, left, right, colour, D3DLOCK_NOOVERWRITE);
        WriteIndices();
        Draw(kVertices - 4);
    }

    // Must be called once for each scene and pass opened; it also returns the read-back.
    std::vector<std::uint8_t> Finish() {
        m_effect->EndPass();
        m_effect->End();
        m_device->EndScene();
        return BackBuffer();
    }

    ID3DXEffect* m_effect = nullptr;
    IDirect3DVertexBuffer9* m_vertices = nullptr;
    IDirect3DIndexBuffer9* m_indices = nullptr;
    IDirect3DVertexDeclaration9* m_declaration = nullptr;
};

TEST_F(GlStream, NoOverwriteAddsToWhatEarlierDrawsReadAndPlainLocksKeepTheRest) {
    // Quads a quarter of the screen wide: x from -1 to -0.5 covers pixels 0–15, and each later
    // slot the next 16 columns; the checks sample their middles.
    WriteQuad(0, -1.0f, -0.5f, 0xFFFF0000, D3DLOCK_DISCARD);
    WriteIndices();
    Draw(0);
    // No-overwrite promises that slot 0, read by the earlier draw, is untouched.
    WriteQuad(4, -0.5f, 0.0f, 0xFF00FF00, D3DLOCK_NOOVERWRITE);
    Draw(4);
    // Without a flag the buffer keeps every byte not written: slot 0 still holds the red quad.
    WriteQuad(8, 0.0f, 0.5f, 0xFF0000FF, 0);
    Draw(8);
    const SVertex moved[4] = {
        {{0.5f, 1, 0.5f}, {}, {}, {}, {}, 0xFFFF0000},
        {{1.0f, 1, 0.5f}, {}, {}, {}, {}, 0xFFFF0000},
        {{1.0f, -1, 0.5f}, {}, {}, {}, {}, 0xFFFF0000},
        {{0.5f, -1, 0.5f}, {}, {}, {}, {}, 0xFFFF0000},
    };
    void* data = nullptr;
    // A plain lock of slot 12 alone, written red at x from 0.5 to 1.
    m_vertices->Lock(12 * sizeof(SVertex), sizeof(moved), &data, 0);
    std::memcpy(data, moved, sizeof(moved));
    m_vertices->Unlock();
    Draw(12);
    const std::vector<std::uint8_t> pixels = Finish();
    ExpectNear(At(pixels, 8, 32), {255, 0, 0}, "first draw");
    ExpectNear(At(pixels, 24, 32), {0, 255, 0}, "drawn after a no-overwrite lock");
    ExpectNear(At(pixels, 40, 32), {0, 0, 255}, "drawn after a plain lock");
    ExpectNear(At(pixels, 56, 32), {255, 0, 0}, "kept bytes read after a plain lock");
}

// Programs are sent only the values that changed: a matrix changed between two draws of a
// pass moves the second, and putting the first back moves the third back.
TEST_F(GlStream, AValueChangedInAPassReachesTheNextDraw) {
    WriteQuad(0, -1.0f, -0.5f, 0xFFFF0000, D3DLOCK_DISCARD);
    // Both quads span x from -1 to -0.5; only the matrix sets them apart.
    WriteQuad(4, -1.0f, -0.5f, 0xFF00FF00, D3DLOCK_NOOVERWRITE);
    WriteIndices();
    D3DXMATRIX moved;
    // D3DX matrices act on row vectors, so this translation adds 1 to x: the green quad moves to
    // 0..0.5, pixels 32–47.
    D3DXMatrixTranslation(&moved, 1.0f, 0.0f, 0.0f);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    Draw(0);
    // A parameter changed inside the pass; the CommitChanges in Draw must send it.
    m_effect->SetMatrix("WorldViewProjection", &moved);
    Draw(4);
    m_effect->SetMatrix("WorldViewProjection", &identity);
    // The blue quad at x from -0.5 to 0 is drawn with the identity, covering pixels 16–31.
    WriteQuad(8, -0.5f, 0.0f, 0xFF0000FF, D3DLOCK_NOOVERWRITE);
    Draw(8);
    const std::vector<std::uint8_t> pixels = Finish();
    ExpectNear(At(pixels, 8, 32), {255, 0, 0}, "first quad where it was written");
    ExpectNear(At(pixels, 40, 32), {0, 255, 0}, "second quad moved right");
    ExpectNear(At(pixels, 24, 32), {0, 0, 255}, "third quad back in place");
}

// Each quad sits at the end of the buffer, so every discard takes a whole buffer's room and the
// ring runs round several times, each lap writing over what the draws of the last one read.
TEST_F(GlStream, DiscardsThatRunTheRingRoundDrawTheirOwnGeometry) {
    constexpr int kQuads = 32;
    constexpr int kLaps = 3;
    for (int draw = 0; draw < kQuads * kLaps; ++draw) {
        const int quad = draw % kQuads;
        // Each of the 32 quads is 2/32 = 0.0625 wide in clip space and 2 pixels on screen; quad 5
        // starts at -0.6875.
        const float left = -1.0f + 2.0f * static_cast<float>(quad) / kQuads;
        // Earlier laps draw blue under the last: a draw reading another lap's vertices shows.
        const bool last = draw >= kQuads * (kLaps - 1);
        // Blue in laps 0 and 1; in the last lap, red for even quads and green for odd ones.
        const D3DCOLOR colour = !last ? 0xFF0000FF : quad % 2 == 0 ? 0xFFFF0000 : 0xFF00FF00;
        StreamQuadAtTheEnd(left, left + 2.0f / kQuads, colour);
    }
    const std::vector<std::uint8_t> pixels = Finish();
    for (int quad = 0; quad < kQuads; ++quad) {
        const SPixel expected = quad % 2 == 0 ? SPixel{255, 0, 0} : SPixel{0, 255, 0};
        // Column quad·2 is the first column of each quad.
        ExpectNear(At(pixels, quad * 2, 32), expected, ("quad " + std::to_string(quad)).c_str());
    }
}

// Frames that each stream their quads through the same buffers, presented in turn: a part of the
// ring is written again only once the frame that wrote it is done, so every frame shows its own.
TEST_F(GlStream, EachPresentedFrameDrawsItsOwnStreamedGeometry) {
    constexpr int kQuads = 16;
    constexpr int kFrames = 6;
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int quad = 0; quad < kQuads; ++quad) {
            const float left = -1.0f + 2.0f * static_cast<float>(quad) / kQuads;
            // The alternation shifts with each frame, so a frame that shows the last frame's
            // geometry gets the wrong colour.
            const D3DCOLOR colour = (quad + frame) % 2 == 0 ? 0xFFFF0000 : 0xFF00FF00;
            StreamQuadAtTheEnd(left, left + 2.0f / kQuads, colour);
        }
        const std::vector<std::uint8_t> pixels = Finish();
        for (int quad = 0; quad < kQuads; ++quad) {
            const SPixel expected = (quad + frame) % 2 == 0 ? SPixel{255, 0, 0} : SPixel{0, 255, 0};
            const std::string where = "frame " + std::to_string(frame) + " quad " + std::to_string(quad);
            // quad·4 + 2 lies in the middle of each 4-pixel quad.
            ExpectNear(At(pixels, quad * 4 + 2, 32), expected, where.c_str());
        }
        // Every frame but the last is presented, and a new scene and pass are opened to replace
        // the ones Finish closed.
        if (frame + 1 < kFrames) {
            m_device->Present(nullptr, nullptr, nullptr, nullptr);
            m_device->BeginScene();
            m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
            UINT passes = 0;
            m_effect->Begin(&passes, 0);
            m_effect->BeginPass(0);
        }
    }
}

// A texture of one colour, with a chain of levels when more than one is asked for.
IDirect3DTexture9* SolidTexture(IDirect3DDevice9* device, UINT size, UINT levels, D3DCOLOR colour) {
    IDirect3DTexture9* texture = nullptr;
    // Returns null when creation fails; the caller asserts on it.
    if (device->CreateTexture(size, size, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr) != D3D_OK) {
        return nullptr;
    }
    D3DLOCKED_RECT locked;
    // Only level 0 is written here.
    if (texture->LockRect(0, &locked, nullptr, 0) == D3D_OK) {
        for (UINT y = 0; y < size; ++y) {
            auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
            // Each row starts at its pitch, which may exceed size·4; each D3DCOLOR is 4 bytes.
            std::fill(row, row + size, colour);
        }
        texture->UnlockRect(0);
    }
    return texture;
}

// Draws bind a texture only when its unit holds another: a texture made after one was freed
// (whose name it may take), or another bound to the same unit, is the one drawn. A large texture
// with levels, drawn small, reads the levels built from its pixels.
TEST_F(GlRender, EachDrawSamplesTheTextureItWasGiven) {
    const struct {
        UINT size;
        UINT levels;
        D3DCOLOR colour;
        SPixel expected;
    } cases[] = {
        {8, 1, 0xFFFF0000, {255, 0, 0}},     {8, 1, 0xFF00FF00, {0, 255, 0}},   {8, 1, 0xFF0000FF, {0, 0, 255}},
        {256, 9, 0xFFFFFF00, {255, 255, 0}}, {8, 1, 0xFF00FFFF, {0, 255, 255}},
    };
    for (const auto& entry : cases) {
        IDirect3DTexture9* texture = SolidTexture(m_device.Get(), entry.size, entry.levels, entry.colour);
        ASSERT_NE(texture, nullptr);
        // Pass 0 of the Opaque technique with the given texture; DrawQuad takes its own reference.
        DrawQuad(0.5f, false, "Opaque", 0, texture);
        // Released right after the draw, so the next texture may be created under the freed name.
        texture->Release();
        const std::vector<std::uint8_t> pixels = BackBuffer();
        // The centre pixel, away from any edge.
        ExpectNear(At(pixels, 32, 32), entry.expected, ("texture of size " + std::to_string(entry.size)).c_str());
    }
}

// The levels below the top are built from the pixels given, and each reaches its own level of
// the GL texture; a texture not yet written reads as zeros, as a fresh Direct3D texture does.
TEST_F(GlRender, LowerLevelsHoldTheAveragesOfTheLevelAbove) {
    IDirect3DTexture9* texture = nullptr;
    // A level count of 0 asks for the full chain, 4×2, 2×1 and 1×1, which makes three levels.
    ASSERT_EQ(m_device->CreateTexture(4, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 3u);
    // Read from the GL texture itself: a surface read goes through a framebuffer of the top level.
    const auto levelPixels = [&](GLint level) {
        // Saves and restores the GL binding, so the read leaves the context's texture state as the
        // device left it.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture->GetHandle()));
        // Sized (4 >> level) by (2 >> level), each at least 1: 32, 8 and 4 bytes for levels 0, 1
        // and 2.
        std::vector<std::uint8_t> bgra(static_cast<std::size_t>(std::max(4 >> level, 1)) * std::max(2 >> level, 1) * 4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
        return bgra;
    };
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    std::vector<std::uint8_t> fresh;
    // A fresh texture reads back as 32 zero bytes.
    EXPECT_TRUE(m_device->ReadSurface(surface, &fresh, nullptr, nullptr));
    surface->Release();
    EXPECT_EQ(fresh, std::vector<std::uint8_t>(4 * 2 * 4, 0));
    EXPECT_EQ(levelPixels(0), fresh);
    // The B, G, R, A bytes of a 4×2 top level, as two rows of four pixels.
    std::vector<std::uint8_t> top = {
        0,   0,   0,   255, 20,  40,  60,  255, 255, 255, 255, 255, 255, 255, 255, 255,
        100, 100, 100, 255, 120, 140, 160, 255, 0,   0,   0,   0,   255, 255, 255, 255,
    };
    const std::vector<std::uint8_t> given = top;
    // SetPixels takes the vector by move, so a copy is kept in given.
    texture->SetPixels(std::move(top));
    EXPECT_EQ(levelPixels(0), given);
    // Level 1 pixel 0 averages the 2×2 block: (0, 20, 100, 120) → 60, (0, 40, 100, 140) → 70, (0,
    // 60, 100, 160) → 80, alpha 255.
    EXPECT_EQ(levelPixels(1), (std::vector<std::uint8_t>{60, 70, 80, 255, 192, 192, 192, 192}));
    // Level 2 averages the two level-1 pixels: (60+192)/2 = 126, (70+192)/2 = 131, (80+192)/2 =
    // 136, (255+192)/2 = 223.5 → 224.
    EXPECT_EQ(levelPixels(2), (std::vector<std::uint8_t>{126, 131, 136, 224}));
    texture->Release();
}

TEST_F(GlRender, ViewportsCountFromTheTopLeftAndBoundClears) {
    m_device->BeginScene();
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // X, Y, width, height, MinZ and MaxZ: the top-left 32 × 32 quadrant, counted from the top.
    const D3DVIEWPORT9 topLeft = {0, 0, kSize / 2, kSize / 2, 0.0f, 1.0f};
    m_device->SetViewport(&topLeft);
    // A Clear with no rectangles covers only the current viewport.
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    m_device->EndScene();
    const std::vector<std::uint8_t> pixels = BackBuffer();
    ExpectNear(At(pixels, 8, 8), {255, 0, 0}, "inside the viewport");
    // (8, 48) lies below row 32, and (48, 8) lies right of column 32.
    ExpectNear(At(pixels, 8, 48), {0, 0, 0}, "below it");
    ExpectNear(At(pixels, 48, 8), {0, 0, 0}, "right of it");
}

TEST_F(GlRender, AlphaTestStatesDiscardAsDirect3DDoes) {
    // Runs pass 0 alone.
    DrawQuad(0.5f, false, "AlphaTested", 0);
    ExpectNear(At(BackBuffer(), 16, 16), {0, 0, 255}, "alpha 128 is not greater than 200");
    // Runs pass 1 alone; the red top is written at full strength.
    DrawQuad(0.5f, false, "AlphaTested", 1);
    ExpectNear(At(BackBuffer(), 16, 16), {255, 0, 0}, "alpha 128 passes 100, drawn without blending");
}

// Direct3D 9 puts pixel centres on whole screen coordinates: a quad from x = -0.5 to 0.5 covers
// column 0 exactly, and one from 0.5 to 1.5 column 1.
TEST_F(GlRender, PixelCentresSitOnWholeScreenCoordinates) {
    const char* root = std::getenv("TK_SOURCE_DIR");
    const std::string path = std::string(root != nullptr ? root : "../../../..") + "/data/files/fx/DeviceBench.fx";
    ID3DXEffect* effect = nullptr;
    ASSERT_EQ(D3DXCreateEffectFromFileA(m_device.Get(), path.c_str(), nullptr, nullptr, 0, nullptr, &effect, nullptr),
              D3D_OK);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    effect->SetMatrix("WorldViewProjection", &identity);
    // Maps screen x to clip x, 0 → -1 and 64 → 1; so -0.5 → -1.015625 and 0.5 → -0.984375.
    const auto ndc = [](float screenX) { return screenX / (kSize / 2.0f) - 1.0f; };
    const float left = ndc(-0.5f);
    const float right = ndc(0.5f);
    const SVertex corners[4] = {
        {{left, 1, 0.5f}, {}, {}, {}, {}, 0xFFFFFFFF},
        {{right, 1, 0.5f}, {}, {}, {}, {}, 0xFFFFFFFF},
        {{right, -1, 0.5f}, {}, {}, {}, {}, 0xFFFFFFFF},
        {{left, -1, 0.5f}, {}, {}, {}, {}, 0xFFFFFFFF},
    };
    const WORD order[6] = {0, 1, 2, 0, 2, 3};
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    // Static managed buffers filled with plain locks, unlike the dynamic ones elsewhere.
    m_device->CreateVertexBuffer(sizeof(corners), 0, 0, D3DPOOL_MANAGED, &vertices, nullptr);
    m_device->CreateIndexBuffer(sizeof(order), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr);
    m_device->CreateVertexDeclaration(kElements, &declaration);
    void* data = nullptr;
    vertices->Lock(0, 0, &data, 0);
    std::memcpy(data, corners, sizeof(corners));
    vertices->Unlock();
    indices->Lock(0, 0, &data, 0);
    std::memcpy(data, order, sizeof(order));
    indices->Unlock();
    m_device->SetVertexDeclaration(declaration);
    m_device->SetStreamSource(0, vertices, 0, sizeof(SVertex));
    m_device->SetIndices(indices);
    m_device->BeginScene();
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    UINT passes = 0;
    effect->Begin(&passes, 0);
    effect->BeginPass(0);
    m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
    effect->EndPass();
    effect->End();
    m_device->EndScene();
    const std::vector<std::uint8_t> pixels = BackBuffer();
    // The centre of column 0 sits at x = 0 and is covered; column 1's centre at x = 1 is not.
    ExpectNear(At(pixels, 0, 10), {255, 255, 255}, "column 0 is covered");
    ExpectNear(At(pixels, 1, 10), {0, 0, 0}, "column 1 is not");
    effect->Release();
    vertices->Release();
    indices->Release();
    declaration->Release();
}

} // namespace
