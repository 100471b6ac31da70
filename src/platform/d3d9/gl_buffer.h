// A device buffer's OpenGL side. A static buffer updates in place. A dynamic buffer streams
// through a ring: each renewal is placed after everything written before it, so draws already
// made keep their bytes and a write never waits for the draws before it. The ring's storage is
// made at the first renewal, not at creation, and grows only while the draws cannot keep up with
// it. Where the context can keep storage mapped, the ring stays mapped and a write is a copy
// into it, with no call into OpenGL: a driver that runs OpenGL on a thread of its own must
// otherwise stop the caller at every map until that thread has caught up. Needs the device's
// context current; main thread only.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <deque>
#include <utility>

namespace platform {
namespace d3d9 {

// The device's frames: every few are fenced when presented, and a frame is done once every draw
// made up to its end has run. A mapped ring reuses a half only when the frame that last wrote
// there is done.
class CGlFrames {
public:
    static constexpr std::uint64_t kFramesPerFence = 4;

    CGlFrames() = default;
    ~CGlFrames();
    CGlFrames(const CGlFrames&) = delete;
    CGlFrames& operator=(const CGlFrames&) = delete;

    std::uint64_t Current() const { return m_current; }
    // Known done as of the last fenced frame's end; asks OpenGL nothing.
    bool IsDone(std::uint64_t frame) const { return frame <= m_done; }
    // Waits until that frame's draws have run (the frame before the current one at the latest).
    void WaitFor(std::uint64_t frame);
    // Starts the next frame; every kFramesPerFence frames fences the draws made so far and notes
    // which frames are done.
    void End();

private:
    std::uint64_t m_current = 1;
    std::uint64_t m_done = 0;
    std::deque<std::pair<std::uint64_t, GLsync>> m_fences;
};

class CGlBuffer {
public:
    // frames: the device's frames when a dynamic buffer may keep its storage mapped, else null.
    CGlBuffer(GLsizeiptr bytes, bool index, bool dynamic, CGlFrames* frames = nullptr);
    ~CGlBuffer();
    CGlBuffer(const CGlBuffer&) = delete;
    CGlBuffer& operator=(const CGlBuffer&) = delete;

    // Writes bytes at offset from the start of the buffer's current contents; renew first gives it
    // fresh contents (a Direct3D discard).
    void Update(GLsizeiptr offset, GLsizeiptr bytes, const void* data, bool renew);

    // Changes when a mapped ring grows (its storage cannot be resized in place).
    GLuint GetName() const { return m_name; }
    bool IsDynamic() const { return m_dynamic; }
    bool IsMapped() const { return m_mapped != nullptr; }
    // Where the current contents begin in the GL buffer.
    GLsizeiptr GetBase() const { return m_base; }
    GLsizeiptr GetCapacity() const { return m_capacity; }
    // Renewals are placed on multiples of this, so that a vertex stream keeps its attributes.
    void SetAlignment(GLsizeiptr alignment) { m_alignment = alignment; }

private:
    GLsizeiptr PlaceRenewal();
    // Whether the half may be written again, waiting for its draws if it must; false: the ring grows.
    bool FreeHalf(int half);
    void Allocate(GLsizeiptr capacity);
    // Fresh storage kept mapped; false (with plain storage made instead) when it cannot be mapped.
    bool AllocateMapped(GLsizeiptr capacity);

    GLuint m_name = 0;
    GLsizeiptr m_size;
    GLsizeiptr m_capacity = 0;
    bool m_dynamic;
    GLsizeiptr m_base = 0;
    GLsizeiptr m_written = 0;
    GLsizeiptr m_alignment;
    GLsync m_fences[2] = {nullptr, nullptr};
    CGlFrames* m_frames;
    std::uint8_t* m_mapped = nullptr;
    std::uint64_t m_halfWritten[2] = {0, 0}; // the frame that last wrote each half of a mapped ring
};

} // namespace d3d9
} // namespace platform
