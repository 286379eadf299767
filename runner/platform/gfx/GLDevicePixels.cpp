// The OpenGL device's read-backs of textures and copies between them.
#include <algorithm>
#include <vector>

#include "platform/gfx/GLDevice.h"
#include "platform/gfx/GfxBlockDecode.h"

// Copies pixels out of textures into caller memory and between one texture and another. Both entry
// points call SettleSwap and DrawHeld first, then look the textures up through Known, which turns
// away pointers the device does not own. A read goes through a framebuffer and arrives as 4-byte
// BGRA, or through ReadBlocks when the texture is block-compressed. A copy ends in CopyStorage, or
// is merely recorded when it would replace the whole back buffer. Library errors come back as
// false.
bool GLDevice::ReadPixels(GfxTexture* source, int32_t x, int32_t y, uint32_t width, uint32_t height, void* out,
                          uint32_t pitch) {
    SettleSwap();
    DrawHeld();
    GLTexture* t = Known(source);
    if (t == nullptr || out == nullptr || !RectInside(t, x, y, width, height)) return false;
    // The product is taken in 64 bits so a huge width cannot wrap past the check. The pitch must
    // divide by 4 because the library takes the row length in pixels: a width of 100 needs a pitch
    // of at least 400, and a pitch of 512 gives a row length of 128.
    if (pitch < static_cast<uint64_t>(width) * 4 || pitch % 4 != 0) return false;
    if (t->m_Info.compressed) return ReadBlocks(t, x, y, width, height, out, pitch);
    if (!HasColourFramebuffer(t)) return false;
    if (t == m_BackBuffer) SettleBackBuffer();
    Resolve(t);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ColourFramebuffer(t));
    SelectReadBuffer(t);
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / 4));
    // Rows are stored top first, so they arrive in the device's order; the window's arrive
    // bottom first and are turned over.
    glReadPixels(x, static_cast<GLint>(LibraryRow(t, y, height)), static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), GL_BGRA, GL_UNSIGNED_BYTE, out);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (t->m_InWindow) {
        auto* rows = static_cast<uint8_t*>(out);
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        // Rows are swapped from both ends inwards: with 5 rows, 0 trades with 4 and 1 with 3, and
        // row 2 stays. Just rowBytes are exchanged, so padding between width and pitch is left
        // alone.
        for (uint32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
            std::swap_ranges(rows + static_cast<size_t>(top) * pitch, rows + static_cast<size_t>(top) * pitch + rowBytes,
                             rows + static_cast<size_t>(bottom) * pitch);
        }
    }
    // The read binding was moved, so the targets are marked dirty and bound afresh before the next
    // draw.
    m_TargetsDirty = true;
    BindDrawTargets();
    uint32_t code = 0;
    if (TakeGLError(&code)) {
        Fail("read-back failed", code);
        return false;
    }
    return true;
}

// A block-compressed texture has no framebuffer to read through: its level 0 is fetched as it
// is stored and the rectangle decoded from the blocks.
bool GLDevice::ReadBlocks(GLTexture* t, int32_t x, int32_t y, uint32_t width, uint32_t height, void* out,
                          uint32_t pitch) {
    std::vector<uint8_t> blocks(ImageBytes(t->m_Info, t->m_Width, t->m_Height));
    // The unit after the last stage is used, so the textures bound for the stages stay bound.
    glActiveTexture(GL_TEXTURE0 + GFX_MAX_STAGES);
    glBindTexture(GL_TEXTURE_2D, t->m_Texture);
    GLint stored = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE, &stored);
    // The library writes as many bytes as it has stored, so the fetch is skipped unless that
    // equals the size of the vector.
    const bool fits = static_cast<size_t>(stored) == blocks.size();
    if (fits) glGetCompressedTexImage(GL_TEXTURE_2D, 0, blocks.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    uint32_t code = 0;
    if (TakeGLError(&code) || !fits) {
        Fail("read-back of blocks failed", code != 0 ? code : static_cast<uint32_t>(stored));
        return false;
    }
    return GfxBlock_DecodeRect(t->m_Format, blocks.data(), t->m_Width, t->m_Height, static_cast<uint32_t>(x),
                               static_cast<uint32_t>(y), width, height, static_cast<uint8_t*>(out), pitch);
}

bool GLDevice::StretchRect(GfxTexture* source, const GfxRect* sourceRect, GfxTexture* dest,
                           const GfxRect* destRect, bool linear) {
    SettleSwap();
    DrawHeld();
    GLTexture* s = Known(source);
    GLTexture* d = Known(dest);
    if (s == nullptr || d == nullptr || s == d || !HasColourFramebuffer(s) || !HasColourFramebuffer(d)) return false;
    GfxRect sr{0, 0, static_cast<int32_t>(s->m_Width), static_cast<int32_t>(s->m_Height)};
    GfxRect dr{0, 0, static_cast<int32_t>(d->m_Width), static_cast<int32_t>(d->m_Height)};
    if (sourceRect) sr = *sourceRect;
    if (destRect) dr = *destRect;
    // Widths and heights are subtracted in 64 bits, as right - left could overflow 32 bits with
    // extreme rectangles.
    if (!RectInside(s, sr.left, sr.top, static_cast<int64_t>(sr.right) - sr.left, static_cast<int64_t>(sr.bottom) - sr.top) ||
        !RectInside(d, dr.left, dr.top, static_cast<int64_t>(dr.right) - dr.left, static_cast<int64_t>(dr.bottom) - dr.top)) {
        return false;
    }
    if (s == m_BackBuffer) SettleBackBuffer();
    const bool wholeSource = sr.left == 0 && sr.top == 0 && sr.right == static_cast<int32_t>(s->m_Width) &&
                             sr.bottom == static_cast<int32_t>(s->m_Height);
    const bool wholeDest = dr.left == 0 && dr.top == 0 && dr.right == static_cast<int32_t>(d->m_Width) &&
                           dr.bottom == static_cast<int32_t>(d->m_Height);
    // A whole copy between equal surfaces moves no pixels: the back buffer just notes which
    // texture holds its contents. Any clear still pending is dropped, since the copy would have
    // covered it. DestroyTexture relies on BeforeWriting to keep those pixels when the noted
    // texture goes away.
    if (d == m_BackBuffer && !d->m_InWindow && wholeSource && wholeDest && s->m_RenderTarget && s->m_Width == d->m_Width &&
        s->m_Height == d->m_Height && s->m_Format == d->m_Format && s->m_Samples == d->m_Samples) {
        m_BackBufferCopyOf = s;
        m_BackBufferClearPending = false;
        return true;
    }
    BeforeWriting(d, wholeDest);
    CopyStorage(s, sr, d, dr, linear);
    uint32_t code = 0;
    if (TakeGLError(&code)) {
        Fail("copy failed", code);
        return false;
    }
    return true;
}
