#include "platform/d3d9/gl_buffer.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace d3d9 {
namespace {

// The ring is two halves and a renewal lies in one: leaving a half fences the draws that read it,
// and coming back waits on that fence, which has passed once a half holds more than the draws
// made while the other fills. Storage is kept rather than orphaned, since fresh storage is zeroed
// and faulted in page by page on a software renderer. It starts small, as most buffers stream
// little (a menu's sprites), and doubles whenever coming back would wait, up to the most that a
// few frames of a race stream.
constexpr GLsizeiptr kLeast = 1 << 20;
constexpr GLsizeiptr kMost = 64 << 20;

GLsizeiptr FirstCapacity(GLsizeiptr size) { return std::max<GLsizeiptr>(4 * size, kLeast); }

GLsizeiptr LargestCapacity(GLsizeiptr size) { return size + std::clamp<GLsizeiptr>(size * 31, kLeast, kMost); }

bool HasPassed(GLsync fence) {
    if (fence == nullptr) {
        return true;
    }
    const GLenum status = glClientWaitSync(fence, 0, 0);
    return status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED;
}

// Waits until the draws before the fence have read what they read, then lets the fence go.
void WaitAndDelete(GLsync* fence) {
    if (*fence == nullptr) {
        return;
    }
    constexpr GLuint64 kSecond = 1000000000u;
    GLbitfield flags = GL_SYNC_FLUSH_COMMANDS_BIT;
    for (int tries = 0; tries < 10; ++tries) {
        const GLenum status = glClientWaitSync(*fence, flags, kSecond);
        if (status != GL_TIMEOUT_EXPIRED) {
            break;
        }
        flags = 0;
    }
    glDeleteSync(*fence);
    *fence = nullptr;
}

} // namespace

CGlFrames::~CGlFrames() {
    for (auto& [frame, fence] : m_fences) {
        glDeleteSync(fence);
    }
}

void CGlFrames::WaitFor(std::uint64_t frame) {
    if (IsDone(frame)) {
        return;
    }
    // The draws of that frame may not be fenced yet: a fence now follows them too.
    if (m_fences.empty() || m_fences.back().first < frame) {
        m_fences.emplace_back(m_current - 1, glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    }
    while (!m_fences.empty() && m_done < frame) {
        WaitAndDelete(&m_fences.front().second);
        m_done = m_fences.front().first;
        m_fences.pop_front();
    }
}

// A fence and a look at the fences stop the caller until a driver with an OpenGL thread of its
// own has caught up, and that thread waits for the renderer: done every few frames, so that the
// frames in between go on while the last ones are drawn.
void CGlFrames::End() {
    if (m_current % kFramesPerFence == 0) {
        m_fences.emplace_back(m_current, glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        while (!m_fences.empty() && HasPassed(m_fences.front().second)) {
            glDeleteSync(m_fences.front().second);
            m_done = m_fences.front().first;
            m_fences.pop_front();
        }
    }
    ++m_current;
}

CGlBuffer::CGlBuffer(GLsizeiptr bytes, bool index, bool dynamic, CGlFrames* frames)
    : m_size(bytes), m_dynamic(dynamic), m_alignment(index ? 4 : 64), m_frames(dynamic ? frames : nullptr) {
    glGenBuffers(1, &m_name);
    if (!m_dynamic) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
        glBufferData(GL_COPY_WRITE_BUFFER, m_size, nullptr, GL_STATIC_DRAW);
        m_capacity = m_size;
    }
}

CGlBuffer::~CGlBuffer() {
    for (GLsync& fence : m_fences) {
        if (fence != nullptr) {
            glDeleteSync(fence);
        }
    }
    if (m_mapped != nullptr) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    }
    glDeleteBuffers(1, &m_name);
}

// Fresh storage of that size; draws already made keep the old one.
void CGlBuffer::Allocate(GLsizeiptr capacity) {
    for (GLsync& fence : m_fences) {
        if (fence != nullptr) {
            glDeleteSync(fence);
            fence = nullptr;
        }
    }
    m_halfWritten[0] = m_halfWritten[1] = 0;
    m_capacity = capacity;
    m_base = 0;
    m_written = 0;
    if (m_frames == nullptr || !AllocateMapped(capacity)) {
        glBufferData(GL_COPY_WRITE_BUFFER, m_capacity, nullptr, GL_STREAM_DRAW);
    }
}

// Storage made with glBufferStorage cannot be given again, so a mapped ring takes a new buffer
// each time it grows; the old one lives on in OpenGL until the draws made with it have run.
bool CGlBuffer::AllocateMapped(GLsizeiptr capacity) {
    if (m_mapped != nullptr) {
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
        m_mapped = nullptr;
    }
    glDeleteBuffers(1, &m_name);
    glGenBuffers(1, &m_name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    constexpr GLbitfield kMapped = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glBufferStorage(GL_COPY_WRITE_BUFFER, capacity, nullptr, kMapped);
    m_mapped = static_cast<std::uint8_t*>(glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, capacity, kMapped));
    if (m_mapped != nullptr) {
        return true;
    }
    // Plain storage from here on: the ring works as it does without a mapping.
    m_frames = nullptr;
    glDeleteBuffers(1, &m_name);
    glGenBuffers(1, &m_name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    return false;
}

bool CGlBuffer::FreeHalf(int half) {
    const bool grows = m_capacity < LargestCapacity(m_size);
    if (m_frames != nullptr) {
        const std::uint64_t last = m_halfWritten[half];
        if (m_frames->IsDone(last)) {
            return true;
        }
        if (grows || last >= m_frames->Current()) {
            return false;
        }
        m_frames->WaitFor(last);
        return true;
    }
    if (!HasPassed(m_fences[half]) && grows) {
        return false;
    }
    WaitAndDelete(&m_fences[half]);
    return true;
}

// Where a renewal goes in the ring, noting as it crosses halves what the draws of the half it
// leaves must finish; -1 when the ring must be given fresh storage (first use, no room, or a half
// the draws have not yet let go of).
GLsizeiptr CGlBuffer::PlaceRenewal() {
    if (m_capacity == 0) {
        return -1;
    }
    GLsizeiptr at = (m_written + m_alignment - 1) / m_alignment * m_alignment;
    const GLsizeiptr half = m_capacity / 2;
    if (m_size > half) {
        return at + m_size > m_capacity ? -1 : at;
    }
    if (at < half && at + m_size > half) {
        at = half;
    }
    if (at + m_size > m_capacity) {
        at = 0;
    }
    const int from = m_base >= half ? 1 : 0;
    const int to = at >= half ? 1 : 0;
    if (from != to) {
        if (m_frames == nullptr) {
            if (m_fences[from] != nullptr) {
                glDeleteSync(m_fences[from]);
            }
            m_fences[from] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        }
        if (!FreeHalf(to)) {
            return -1;
        }
    }
    return at;
}

void CGlBuffer::Update(GLsizeiptr offset, GLsizeiptr bytes, const void* data, bool renew) {
    if (!m_dynamic) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
        glBufferSubData(GL_COPY_WRITE_BUFFER, offset, bytes, data);
        return;
    }
    if (renew || m_capacity == 0) {
        GLsizeiptr at = PlaceRenewal();
        if (at < 0) {
            const GLsizeiptr largest = LargestCapacity(m_size);
            glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
            Allocate(m_capacity == 0 ? std::min(FirstCapacity(m_size), largest) : std::min(2 * m_capacity, largest));
            at = 0;
        }
        m_base = at;
        m_written = at;
    }
    const GLintptr at = m_base + offset;
    if (m_mapped != nullptr) {
        std::memcpy(m_mapped + at, data, static_cast<std::size_t>(bytes));
        const GLsizeiptr half = m_capacity / 2;
        for (int which = at < half ? 0 : 1; which <= (at + bytes > half ? 1 : 0); ++which) {
            m_halfWritten[which] = m_frames->Current();
        }
        m_written = std::max<GLsizeiptr>(m_written, at + bytes);
        return;
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, m_name);
    void* mapped = glMapBufferRange(GL_COPY_WRITE_BUFFER, at, bytes,
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (mapped != nullptr) {
        std::memcpy(mapped, data, static_cast<std::size_t>(bytes));
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
    } else {
        glBufferSubData(GL_COPY_WRITE_BUFFER, at, bytes, data);
    }
    m_written = std::max<GLsizeiptr>(m_written, at + bytes);
}

} // namespace d3d9
} // namespace platform
