// Stands in for the graphics device while alive: every call goes on to the real device, and
// the lights and the material handed to it, and how many vertices the draws from memory sent,
// are kept for the test to look at.
#pragma once
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxVertexLayout.h"

// Code under test reaches the device through g_pGfxDevice, so replacing that pointer is enough to
// observe it without changing what is drawn. A new virtual function in GfxDevice needs a
// forwarding override here: if it is pure, the class no longer compiles, and if it has a default
// body, calls would run that body on the spy and miss the real device.
class DeviceSpy final : public GfxDevice {
public:
    // Remembers the current device before taking its place, so the graphics must already be
    // started: a null pointer picked up here would be dereferenced by the first forwarded call.
    DeviceSpy();
    // Restores the remembered pointer whatever the global holds by then. Spies that overlap must
    // therefore be destroyed in the reverse order of their creation.
    ~DeviceSpy() override;
    // A copy would restore the global device a second time when it was destroyed, possibly while
    // the first spy was still meant to be in place.
    DeviceSpy(const DeviceSpy&) = delete;
    DeviceSpy& operator=(const DeviceSpy&) = delete;

    // The last light handed over for each index, as given and before the real device sees it,
    // whether or not that device accepts it.
    GfxLight lights[GFX_MAX_LIGHTS] = {};
    // Tells a light that was set from one that still has its zeroed start value; it does not go
    // back to false when the light is switched off.
    bool lightSet[GFX_MAX_LIGHTS] = {};
    // The last state asked for, kept apart from lightSet because a light can be enabled without
    // being defined, and the other way round.
    bool lightOn[GFX_MAX_LIGHTS] = {};
    // Meaningful only once materialSet is true.
    GfxMaterial material;
    bool materialSet = false;
    // A running total over the life of the spy. A test that wants the cost of a single draw takes
    // the difference of two readings.
    int64_t verticesSent = 0;

    const std::string& AdapterDescription() const override { return m_Real->AdapterDescription(); }
    const GfxCaps& Caps() const override { return m_Real->Caps(); }
    bool BeginScene() override { return m_Real->BeginScene(); }
    bool EndScene() override { return m_Real->EndScene(); }
    bool Present() override { return m_Real->Present(); }
    bool PresentLater() override { return m_Real->PresentLater(); }
    void FinishPresent() override { m_Real->FinishPresent(); }
    using GfxDevice::ResizeBackBuffer;
    // Overriding one overload hides the base's others of that name, and the using-declaration
    // above makes them callable again through a DeviceSpy.
    bool ResizeBackBuffer(uint32_t w, uint32_t h, uint32_t n) override { return m_Real->ResizeBackBuffer(w, h, n); }
    bool SupportsSamples(uint32_t n) const override { return m_Real->SupportsSamples(n); }
    void SetVSync(bool on) override { m_Real->SetVSync(on); }
    bool KeepBackBufferInWindow(bool on) override { return m_Real->KeepBackBufferInWindow(on); }
    bool SetRenderState(uint32_t s, uint32_t v) override { return m_Real->SetRenderState(s, v); }
    // Getters are answered by the real device and not from the recorded fields, so a test reading
    // state through the global pointer sees what really arrived there.
    uint32_t GetRenderState(uint32_t s) const override { return m_Real->GetRenderState(s); }
    bool SetSamplerState(uint32_t st, uint32_t s, uint32_t v) override { return m_Real->SetSamplerState(st, s, v); }
    uint32_t GetSamplerState(uint32_t st, uint32_t s) const override { return m_Real->GetSamplerState(st, s); }
    bool SetTextureStageState(uint32_t st, uint32_t s, uint32_t v) override {
        return m_Real->SetTextureStageState(st, s, v);
    }
    uint32_t GetTextureStageState(uint32_t st, uint32_t s) const override {
        return m_Real->GetTextureStageState(st, s);
    }
    bool SetTransform(uint32_t w, const GfxMatrix& m) override { return m_Real->SetTransform(w, m); }
    bool GetTransform(uint32_t w, GfxMatrix* m) const override { return m_Real->GetTransform(w, m); }
    bool SetViewport(const GfxViewport& v) override { return m_Real->SetViewport(v); }
    GfxViewport GetViewport() const override { return m_Real->GetViewport(); }
    bool SetLight(uint32_t index, const GfxLight& light) override;
    bool LightEnable(uint32_t index, bool on) override;
    bool SetMaterial(const GfxMaterial& m) override;
    using GfxDevice::CreateTexture;
    // The texture is made by the real device, so it does not depend on the spy's lifetime.
    GfxTexture* CreateTexture(const GfxTextureDesc& d) override {
        return m_Real->CreateTexture(d);
    }
    void DestroyTexture(GfxTexture* t) override { m_Real->DestroyTexture(t); }
    bool LockRect(GfxTexture* t, GfxLockedRect* l, const GfxRect* r, bool d) override {
        return m_Real->LockRect(t, l, r, d);
    }
    bool UnlockRect(GfxTexture* t) override { return m_Real->UnlockRect(t); }
    bool UpdateTexture(GfxTexture* t, int32_t x, int32_t y, uint32_t w, uint32_t h, const void* p,
                       uint32_t pitch) override {
        return m_Real->UpdateTexture(t, x, y, w, h, p, pitch);
    }
    bool LoadLevelFromPixels(GfxTexture* t, uint32_t level, const void* p, uint32_t pitch) override {
        return m_Real->LoadLevelFromPixels(t, level, p, pitch);
    }
    bool SetTexture(uint32_t s, GfxTexture* t) override { return m_Real->SetTexture(s, t); }
    GfxTexture* GetTexture(uint32_t s) const override { return m_Real->GetTexture(s); }
    GfxTexture* BackBuffer() override { return m_Real->BackBuffer(); }
    bool SetRenderTarget(uint32_t s, GfxTexture* t) override { return m_Real->SetRenderTarget(s, t); }
    GfxTexture* GetRenderTarget(uint32_t s) const override { return m_Real->GetRenderTarget(s); }
    bool SetDepthStencil(GfxTexture* o) override { return m_Real->SetDepthStencil(o); }
    GfxTexture* GetDepthStencil() const override { return m_Real->GetDepthStencil(); }
    bool SetFVF(uint32_t f) override { return m_Real->SetFVF(f); }
    bool SetVertexDeclaration(const GfxVertexElement* e, int c, uint32_t s) override {
        return m_Real->SetVertexDeclaration(e, c, s);
    }
    bool DrawPrimitiveUP(uint32_t t, uint32_t n, const void* v, uint32_t s) override {
        // The draw call passes a count of primitives, so it is converted to vertices by primitive
        // type. It is added before the draw and stays counted even if the draw fails.
        verticesSent += GfxPrimitive_VertexCount(t, n);
        return m_Real->DrawPrimitiveUP(t, n, v, s);
    }
    bool Clear(uint32_t f, uint32_t c, float z, uint32_t s) override { return m_Real->Clear(f, c, z, s); }
    uint64_t DrawCallCount() const override { return m_Real->DrawCallCount(); }
    void ResetDrawCallCount() override { m_Real->ResetDrawCallCount(); }
    uint32_t LastErrorCode() const override { return m_Real->LastErrorCode(); }
    GfxProgram* CreateProgram(const char* v, const char* f, std::string* e) override {
        return m_Real->CreateProgram(v, f, e);
    }
    void DestroyProgram(GfxProgram* p) override { m_Real->DestroyProgram(p); }
    bool SetProgram(GfxProgram* p) override { return m_Real->SetProgram(p); }
    GfxProgram* GetProgram() const override { return m_Real->GetProgram(); }
    bool SetUniformFloats(int l, int c, int n, const float* v) override { return m_Real->SetUniformFloats(l, c, n, v); }
    bool SetUniformInts(int l, int c, int n, const int32_t* v) override { return m_Real->SetUniformInts(l, c, n, v); }
    bool SetUniformMatrices(int l, int n, const float* v) override { return m_Real->SetUniformMatrices(l, n, v); }
    GfxProgram* CreateGameProgram(const char* v, const char* f, std::string* e, bool* s) override {
        return m_Real->CreateGameProgram(v, f, e, s);
    }
    bool SetUniformRegisters(int i, int f, int n, const float* v) override {
        return m_Real->SetUniformRegisters(i, f, n, v);
    }
    bool SetUniformRegistersInt(int i, int f, int n, const int32_t* v) override {
        return m_Real->SetUniformRegistersInt(i, f, n, v);
    }
    bool ReadPixels(GfxTexture* s, int32_t x, int32_t y, uint32_t w, uint32_t h, void* o, uint32_t p) override {
        return m_Real->ReadPixels(s, x, y, w, h, o, p);
    }
    bool StretchRect(GfxTexture* s, const GfxRect* sr, GfxTexture* d, const GfxRect* dr, bool l) override {
        return m_Real->StretchRect(s, sr, d, dr, l);
    }

private:
    // Not owned: the destructor puts it back as the global device and does not delete it.
    GfxDevice* m_Real;
};
