// The store the device streams vertices through: one buffer object used as a ring. Each
// draw's vertices are written behind the last ones through an unsynchronised mapping. Present
// closes a frame with a fence; the ring only wraps onto bytes whose frame the renderer has
// finished. When the unfinished frames leave no room, the buffer is given fresh storage (the old
// storage lives on until the renderer is done with it) and grows, so that it soon holds a few
// frames and stops being replaced. Once it has reached its largest size, a frame that still
// finds no room (one frame drawing more than the whole ring) fences the bytes it wrote so far
// and waits for the renderer to finish the oldest of them, instead of replacing the storage:
// fresh storage is cleared by some renderers, which would cost a clear of the whole ring for
// every ring's worth of vertices.
#pragma once
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstddef>
#include <cstdint>
#include <deque>

class GLVertexStream {
public:
    GLVertexStream() = default;
    ~GLVertexStream() { Release(); }
    GLVertexStream(const GLVertexStream&) = delete;
    GLVertexStream& operator=(const GLVertexStream&) = delete;

    // Creates the buffer object; false when the library gives none.
    bool Init();
    // Deletes the buffer and the fences (with the context current, before it goes).
    void Release();
    GLuint Buffer() const { return m_Buffer; }

    // Copies the bytes into the ring with the buffer bound to GL_ARRAY_BUFFER and answers the
    // offset they start at. False (and the library's error code) when the store cannot be had.
    bool Write(const void* bytes, size_t size, size_t* offset, uint32_t* errorCode);
    // Write in two halves, for a caller that builds its bytes in place: Map answers where `size`
    // bytes go (and their offset in the buffer), null (and the error code) when the store cannot
    // be had; Unmap, once they are written, hands them to the library.
    void* Map(size_t size, size_t* offset, uint32_t* errorCode);
    bool Unmap(uint32_t* errorCode);
    // Closes the frame: the bytes written so far may be reused once the renderer has
    // finished with what was issued before this call.
    void EndFrame();

    // For tests: the storage's size and how often it was replaced.
    size_t Capacity() const { return m_Capacity; }
    uint64_t Replacements() const { return m_Replacements; }

private:
    struct Frame {
        GLsync fence;
        uint64_t end;  // the write position when the frame was closed
    };
    // Drops the frames the renderer has finished; the oldest bytes still in use move on.
    void RetireFinishedFrames();
    // Fences the bytes written since the last fence, as a frame of their own.
    void FenceOpenBytes();
    // Waits for the renderer until `size` bytes fit from `*start` (moved to the ring's next
    // lap when nothing is in use any more); false when a fence cannot be waited for.
    bool WaitForRoom(uint64_t* start, size_t size);
    bool Fits(uint64_t start, size_t size) const { return start + size - m_Oldest <= m_Capacity; }
    // Gives the buffer fresh storage of at least `size` bytes; every position starts again.
    bool Replace(size_t size, uint32_t* errorCode);

    GLuint m_Buffer = 0;
    size_t m_Capacity = 0;
    // Positions count bytes written since the storage was made; a position's offset in the
    // buffer is its remainder by the capacity.
    uint64_t m_Head = 0;    // where the next bytes go
    uint64_t m_Oldest = 0;  // the oldest byte the renderer may still read
    std::deque<Frame> m_Frames;
    uint64_t m_Replacements = 0;
};
