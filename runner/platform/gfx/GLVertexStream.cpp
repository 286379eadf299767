#include "platform/gfx/GLVertexStream.h"

#include <algorithm>
#include <cstring>

namespace {
namespace KW_LOCAL {

constexpr size_t kFirstCapacity = size_t{4} << 20;
// Growth stops here; past it a ring that is still in use gets fresh storage of the same size.
constexpr size_t kGrowthLimit = size_t{64} << 20;
// Every write starts on this boundary (the capacity is a multiple of it).
constexpr uint64_t kAlignment = 16;
// One wait for a fence; the wait is repeated until the renderer has finished.
constexpr GLuint64 kWaitNanoseconds = 1000000000;

uint32_t TakeError() {
    uint32_t first = 0;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (first == 0) first = e;
    }
    return first;
}

}  // namespace KW_LOCAL
}  // namespace

void GLVertexStream::Release() {
    for (const Frame& f : m_Frames) glDeleteSync(f.fence);
    m_Frames.clear();
    if (m_Buffer != 0) glDeleteBuffers(1, &m_Buffer);
    m_Buffer = 0;
    m_Capacity = 0;
    m_Head = m_Oldest = 0;
}

bool GLVertexStream::Init() {
    glGenBuffers(1, &m_Buffer);
    return m_Buffer != 0;
}

bool GLVertexStream::Replace(size_t size, uint32_t* errorCode) {
    using namespace KW_LOCAL;
    size = (size + kAlignment - 1) & ~static_cast<size_t>(kAlignment - 1);
    for (const Frame& f : m_Frames) glDeleteSync(f.fence);
    m_Frames.clear();
    TakeError();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_STREAM_DRAW);
    if (const uint32_t code = TakeError(); code != 0) {
        *errorCode = code;
        m_Capacity = 0;
        return false;
    }
    m_Capacity = size;
    m_Head = m_Oldest = 0;
    ++m_Replacements;
    return true;
}

void GLVertexStream::RetireFinishedFrames() {
    while (!m_Frames.empty()) {
        const GLenum state = glClientWaitSync(m_Frames.front().fence, 0, 0);
        if (state != GL_ALREADY_SIGNALED && state != GL_CONDITION_SATISFIED) return;
        m_Oldest = m_Frames.front().end;
        glDeleteSync(m_Frames.front().fence);
        m_Frames.pop_front();
    }
}

bool GLVertexStream::Write(const void* bytes, size_t size, size_t* offset, uint32_t* errorCode) {
    void* mapped = Map(size, offset, errorCode);
    if (mapped == nullptr) return false;
    std::memcpy(mapped, bytes, size);
    return Unmap(errorCode);
}

void* GLVertexStream::Map(size_t size, size_t* offset, uint32_t* errorCode) {
    using namespace KW_LOCAL;
    glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
    if (size > m_Capacity && !Replace(std::max({m_Capacity * 2, size, kFirstCapacity}), errorCode)) return nullptr;
    // A write never runs over the end of the buffer: one that does not fit before it starts
    // again at the beginning.
    auto placed = [this](uint64_t position, size_t length) {
        position = (position + kAlignment - 1) & ~(kAlignment - 1);
        const uint64_t inside = position % m_Capacity;
        return inside + length > m_Capacity ? position + (m_Capacity - inside) : position;
    };
    uint64_t start = placed(m_Head, size);
    if (!Fits(start, size)) {
        RetireFinishedFrames();
        // Everything the write would cover may still be read: fresh storage, larger, while the
        // limit allows, so that the ring soon holds the frames in flight; at the limit the write
        // waits until the renderer is done with the bytes it needs.
        const bool atLimit = m_Capacity >= kGrowthLimit;
        if (!Fits(start, size) && (!atLimit || !WaitForRoom(&start, size))) {
            const size_t grown = atLimit ? m_Capacity : m_Capacity * 2;
            if (!Replace(std::max(grown, size), errorCode)) return nullptr;
            start = 0;
        }
    }
    const size_t inside = static_cast<size_t>(start % m_Capacity);
    void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(inside), static_cast<GLsizeiptr>(size),
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (mapped == nullptr) {
        *errorCode = TakeError();
        return nullptr;
    }
    m_Head = start + size;
    *offset = inside;
    return mapped;
}

bool GLVertexStream::Unmap(uint32_t* errorCode) {
    if (glUnmapBuffer(GL_ARRAY_BUFFER) != GL_TRUE) {
        // The store's contents were lost (the library says so only on rare platforms).
        *errorCode = KW_LOCAL::TakeError();
        return false;
    }
    return true;
}

void GLVertexStream::FenceOpenBytes() {
    const uint64_t closed = m_Frames.empty() ? m_Oldest : m_Frames.back().end;
    if (m_Head == closed) return;
    // Without a fence the bytes stay in use until a later fence covers them.
    if (GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0); fence != nullptr) {
        m_Frames.push_back(Frame{fence, m_Head});
    }
}

bool GLVertexStream::WaitForRoom(uint64_t* start, size_t size) {
    FenceOpenBytes();
    while (!Fits(*start, size)) {
        if (m_Frames.empty()) {
            // Nothing is in use: the ring is free from the start of its next lap.
            if (m_Oldest != m_Head) return false;
            *start = m_Oldest = m_Head = (m_Head + m_Capacity - 1) / m_Capacity * m_Capacity;
            continue;
        }
        GLenum state = GL_TIMEOUT_EXPIRED;
        while (state == GL_TIMEOUT_EXPIRED) {
            state = glClientWaitSync(m_Frames.front().fence, GL_SYNC_FLUSH_COMMANDS_BIT, KW_LOCAL::kWaitNanoseconds);
        }
        if (state != GL_ALREADY_SIGNALED && state != GL_CONDITION_SATISFIED) return false;
        RetireFinishedFrames();
    }
    return true;
}

void GLVertexStream::EndFrame() {
    RetireFinishedFrames();
    FenceOpenBytes();
}
