// The reference side of the frame benchmark: the scene drawn as plainly as OpenGL 3.3 allows.
// One trivial program, one texture, one vertex buffer refilled every frame (orphaned first, so
// the driver never waits for the previous frame), one draw call, a clear and a swap per frame.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/frame/FrameScene.h"

namespace {
namespace KW_LOCAL {

// Positions arrive in window pixels from the top left. Scaling by u_Scale and adding (-1, 1) takes
// x from 0..1024 to -1..1 and y from 0..768 to 1..-1, so y grows downward on the screen.
const char* const kVertexSource = R"GLSL(#version 330 core
layout(location = 0) in vec2 a_Position;
layout(location = 1) in vec2 a_TexCoord;
uniform vec2 u_Scale;
out vec2 v_TexCoord;
void main() {
    gl_Position = vec4(a_Position * u_Scale + vec2(-1.0, 1.0), 0.0, 1.0);
    v_TexCoord = a_TexCoord;
}
)GLSL";

const char* const kFragmentSource = R"GLSL(#version 330 core
in vec2 v_TexCoord;
uniform sampler2D u_Texture;
out vec4 o_Colour;
void main() { o_Colour = texture(u_Texture, v_TexCoord); }
)GLSL";

// Answers 0 when the source does not compile; a created shader's name is never 0, so the caller
// can test for it.
GLuint Compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok == GL_TRUE ? shader : 0;
}

// The attribute pointers rely on this layout: position at byte 0, texture coordinate at byte 8, 16
// bytes a vertex.
struct Vertex {
    float x, y, u, v;
};

}  // namespace KW_LOCAL
}  // namespace

// Everything is set up once, so the timed loop holds only per-frame work. Exit codes: 2 too few
// arguments, 3 SDL, 4 a shader, 5 the result file.
int FrameReference_Main(int argc, char** argv) {
    using namespace KW_LOCAL;
    // argv: program --reference COUNT WARMUP FRAMES RESULT
    if (argc < 6) return 2;
    const int32_t count = static_cast<int32_t>(std::strtol(argv[2], nullptr, 10));
    // Text without a leading number reads as 0 and is raised to 1, so at least one frame is warmed
    // up and one timed.
    const int64_t warmup = std::max<int64_t>(std::strtoll(argv[3], nullptr, 10), 1);
    const int64_t frames = std::max<int64_t>(std::strtoll(argv[4], nullptr, 10), 1);
    const std::string result = argv[5];

    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 3;
    // These must be set before the window and context are created, or they have no effect on them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("frame reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          kFrameWindowWidth, kFrameWindowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (window == nullptr) return 3;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) return 3;
    // With interval 0 a swap does not wait for the vertical retrace, which would otherwise cap the
    // measured rate.
    SDL_GL_SetSwapInterval(0);

    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexSource), fs = Compile(GL_FRAGMENT_SHADER, kFragmentSource);
    if (vs == 0 || fs == 0) return 4;
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "u_Scale"), 2.0f / kFrameWindowWidth, -2.0f / kFrameWindowHeight);
    glUniform1i(glGetUniformLocation(program, "u_Texture"), 0);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter needs mipmaps. Only level 0 is uploaded, so without this the
    // texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const std::vector<uint8_t> pixels = FrameScene_SpriteRGBA();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kFrameSpriteSize, kFrameSpriteSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());

    GLuint vao = 0, vbo = 0;
    // A core profile needs a bound vertex array to draw, and glVertexAttribPointer records the
    // buffer bound at that moment, so both binds come first.
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(2 * sizeof(float)));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, kFrameWindowWidth, kFrameWindowHeight);
    // Red is the low byte: 0x402010 gives 16/255 red, 32/255 green and 64/255 blue.
    const float r = (kFrameRoomColour & 0xFF) / 255.0f, g = ((kFrameRoomColour >> 8) & 0xFF) / 255.0f,
                b = ((kFrameRoomColour >> 16) & 0xFF) / 255.0f;
    glClearColor(r, g, b, 1.0f);

    const std::vector<FramePlace> places = FrameScene_Places(count);
    // Two triangles a sprite: 1,000 sprites make 6,000 vertices, or 96,000 bytes a frame.
    std::vector<Vertex> vertices(places.size() * 6);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex));
    std::chrono::steady_clock::time_point start;
    for (int64_t frame = 1; frame <= warmup + frames; ++frame) {
        // The clock starts before the first timed frame does any work. With a warm-up of 30 and
        // 120 frames the loop runs 150 times and times frames 31 to 150.
        if (frame == warmup + 1) start = std::chrono::steady_clock::now();
        SDL_Event event;
        // Events are drained and dropped, a quit request included, so the frame count stays fixed.
        while (SDL_PollEvent(&event)) {
        }
        glClear(GL_COLOR_BUFFER_BIT);
        // The vertices are written every frame, as a game's batch is.
        Vertex* out = vertices.data();
        const float s = static_cast<float>(kFrameSpriteSize);
        for (const FramePlace& p : places) {
            const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
            *out++ = {x, y, 0, 0};
            *out++ = {x + s, y, 1, 0};
            *out++ = {x + s, y + s, 1, 1};
            *out++ = {x + s, y + s, 1, 1};
            *out++ = {x, y + s, 0, 1};
            *out++ = {x, y, 0, 0};
        }
        // With no sprites there is nothing to upload, and the frame is only the clear and the
        // swap.
        if (bytes > 0) {
            glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
            glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        }
        SDL_GL_SwapWindow(window);
    }
    FrameTiming timing;
    timing.frames = frames;
    // The clock is read before the teardown below, which is not part of a frame.
    timing.microseconds = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return FrameTiming_Write(result, timing) ? 0 : 5;
}

#undef GL_GLEXT_PROTOTYPES
