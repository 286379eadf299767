/*
 * Creates an OpenGL 3.3 core context, either on an SDL window or through EGL with no surface, and
 * wraps it behind one interface. Each factory creates the context, hands it to a host object that
 * owns it from then on, and makes it current before returning. On failure a factory fills the
 * error text and returns null, and a context already created goes with its host. The two paths
 * share no state, and the off-screen host answers window requests with empty results.
 */
#include "platform/gfx/GLContextHost.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/gfx/GfxDevice.h"

namespace {
namespace KW_LOCAL {

class WindowHost final : public GLContextHost {
public:
    // Takes over the context, which the destructor deletes, but only borrows the window: the
    // window has to outlive every later call that passes it to SDL.
    WindowHost(SDL_Window* window, SDL_GLContext context) : m_Window(window), m_Context(context) {}
    ~WindowHost() override { SDL_GL_DeleteContext(m_Context); }
    bool MakeCurrent() override { return SDL_GL_MakeCurrent(m_Window, m_Context) == 0; }
    void FramebufferSize(int* width, int* height) const override { SDL_GL_GetDrawableSize(m_Window, width, height); }
    void Swap() override { SDL_GL_SwapWindow(m_Window); }
    void SetSwapInterval(int interval) override { SDL_GL_SetSwapInterval(interval); }
    void* ProcAddress(const char* name) const override { return SDL_GL_GetProcAddress(name); }
    SDL_Window* Window() const override { return m_Window; }

private:
    SDL_Window* m_Window;
    SDL_GLContext m_Context;
};

// Whether a space-separated extension list holds the name.
bool HasExtension(const char* list, const char* name) {
    if (list == nullptr) return false;
    const size_t length = std::strlen(name);
    // A hit inside a longer name does not count, so the search moves past it. In
    // "EGL_KHR_create_context_no_error EGL_KHR_create_context" the shorter name is first found
    // before "_no_error" and rejected, then accepted at the end of the list.
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + length, name)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

// Reading the EGL error also resets it, so this has to run straight after the failed call, before
// another EGL call on the thread replaces the code.
std::string EGLFailure(const char* what) {
    char text[160];
    std::snprintf(text, sizeof text, "%s (EGL error %04x)", what, static_cast<unsigned>(eglGetError()));
    return text;
}

// The surfaceless display is one for the process: it is initialised with the first off-screen
// context and kept until the process ends. Terminating it unloads Mesa's driver, which leaves
// behind blocks it allocated for the process and would load the whole driver again for the next
// device.

class OffscreenHost final : public GLContextHost {
public:
    OffscreenHost(EGLDisplay display, EGLContext context) : m_Display(display), m_Context(context) {}
    ~OffscreenHost() override {
        // EGL puts off destroying a context that is still current, so it is released first.
        if (eglGetCurrentContext() == m_Context) eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_Display, m_Context);
        eglReleaseThread();
    }
    bool MakeCurrent() override {
        return eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context) == EGL_TRUE;
    }
    void FramebufferSize(int* width, int* height) const override { *width = *height = 0; }
    void Swap() override {}
    void SetSwapInterval(int) override {}
    void* ProcAddress(const char* name) const override { return reinterpret_cast<void*>(eglGetProcAddress(name)); }
    SDL_Window* Window() const override { return nullptr; }

private:
    EGLDisplay m_Display;
    EGLContext m_Context;
};

}  // namespace KW_LOCAL
}  // namespace

std::unique_ptr<GLContextHost> GLContextHost_OnWindow(SDL_Window* window, std::string* error) {
    // SDL reads these attributes when it creates the context, so they have to be set beforehand.
    GfxDevice_PrepareWindowAttributes();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        *error = std::string("could not create an OpenGL 3.3 context: ") + SDL_GetError();
        return nullptr;
    }
    auto host = std::make_unique<KW_LOCAL::WindowHost>(window, context);
    if (!host->MakeCurrent()) {
        *error = std::string("could not use the OpenGL context: ") + SDL_GetError();
        return nullptr;
    }
    return host;
}

std::unique_ptr<GLContextHost> GLContextHost_Offscreen(std::string* error) {
    using namespace KW_LOCAL;
    // The platform and a context without a configuration or a surface are extensions of Mesa's.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        *error = "EGL offers no surfaceless platform";
        return nullptr;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        *error = "EGL offers no platform displays";
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    // Initialising a display that is already initialised only reports its version again, so each
    // later off-screen context can pass through here.
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
        *error = EGLFailure("could not start EGL's surfaceless display");
        return nullptr;
    }
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    // Version attributes are part of EGL from 1.5 on; a 1.4 display needs the extension for them.
    const bool createsVersions = major > 1 || minor >= 5 || HasExtension(extensions, "EGL_KHR_create_context");
    // The API is bound last, once the extensions are known to be there. EGL's default is OpenGL
    // ES, so without the binding the context would not be a desktop one.
    const bool usable = createsVersions && HasExtension(extensions, "EGL_KHR_surfaceless_context") &&
                        HasExtension(extensions, "EGL_KHR_no_config_context") && eglBindAPI(EGL_OPENGL_API) == EGL_TRUE;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context =
        usable ? eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes) : EGL_NO_CONTEXT;
    if (context == EGL_NO_CONTEXT) {
        *error = usable ? EGLFailure("could not create an OpenGL 3.3 context without a surface")
                        : std::string("EGL's surfaceless display offers no OpenGL context without a surface");
        return nullptr;
    }
    auto host = std::make_unique<OffscreenHost>(display, context);
    // The error text is built before the host goes out of scope, because its destructor makes EGL
    // calls of its own.
    if (!host->MakeCurrent()) {
        *error = EGLFailure("could not use the OpenGL context without a surface");
        return nullptr;
    }
    return host;
}
