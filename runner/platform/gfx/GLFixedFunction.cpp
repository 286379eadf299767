#include "platform/gfx/GLFixedFunction.h"

// Both sources are compiled after a first line "#version 330 core". The colour goes
// out twice, interpolated and flat; the shade mode picks one in the fragment stage.

const char* const kGfxFixedFunctionVertexSource = R"GLSL(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Colour;
layout(location = 3) in vec2 a_TexCoord;

uniform mat4 u_WorldViewProj;   // row-vector matrices uploaded as they are: M * v == v x M
uniform mat4 u_WorldView;
uniform vec2 u_ViewportSize;    // viewport width and height in pixels
uniform vec2 u_PixelBias;       // extra shift in pixels (x right, y down)

uniform bool u_Lighting;
uniform bool u_NormalizeNormals;
uniform vec4 u_AmbientLight;    // the ambient render state
uniform vec4 u_MatDiffuse;
uniform vec4 u_MatAmbient;
uniform vec4 u_MatEmissive;
uniform int u_DiffuseSource;    // 0 material, 1 vertex colour
uniform int u_AmbientSource;
uniform int u_EmissiveSource;
uniform int u_LightType[8];     // 0 off, 1 point, 2 spot, 3 directional
uniform vec4 u_LightDiffuse[8];
uniform vec4 u_LightAmbient[8];
uniform vec3 u_LightPosition[8];   // camera space
uniform vec3 u_LightDirection[8];  // camera space, pointing from the light
uniform vec4 u_LightAttenuation[8];  // a0, a1, a2, range
uniform vec3 u_LightSpot[8];        // cos(theta / 2), cos(phi / 2), falloff

uniform int u_FogSource;        // 0 none, 1 per pixel from depth, 2 per pixel from w, 3 per vertex
uniform bool u_RangeFog;
uniform int u_FogMode;          // 1 exp, 2 exp2, 3 linear
uniform float u_FogStart;
uniform float u_FogEnd;
uniform float u_FogDensity;

smooth out vec4 v_Colour;
flat out vec4 v_FlatColour;
out vec2 v_TexCoord;
noperspective out float v_FogDepth;
out float v_FogW;
out float v_FogFactor;

float FogFactor(float d) {
    if (u_FogMode == 1) return exp(-d * u_FogDensity);
    if (u_FogMode == 2) return exp(-(d * u_FogDensity) * (d * u_FogDensity));
    if (u_FogEnd == u_FogStart) return d < u_FogStart ? 1.0 : 0.0;
    return (u_FogEnd - d) / (u_FogEnd - u_FogStart);
}

vec4 MaterialColour(int source, vec4 material) {
    return source == 1 ? a_Colour : material;
}

vec4 Light(vec3 position, vec3 normal) {
    vec4 diffuseMaterial = MaterialColour(u_DiffuseSource, u_MatDiffuse);
    vec4 ambientMaterial = MaterialColour(u_AmbientSource, u_MatAmbient);
    vec4 emissiveMaterial = MaterialColour(u_EmissiveSource, u_MatEmissive);
    vec3 diffuse = vec3(0.0);
    vec3 ambient = u_AmbientLight.rgb;
    for (int i = 0; i < 8; ++i) {
        int type = u_LightType[i];
        if (type == 0) continue;
        vec3 toLight;
        float attenuation = 1.0;
        if (type == 3) {
            toLight = -normalize(u_LightDirection[i]);
        } else {
            vec3 delta = u_LightPosition[i] - position;
            float distance = length(delta);
            if (distance > u_LightAttenuation[i].w) continue;
            toLight = distance > 0.0 ? delta / distance : vec3(0.0);
            float denominator = u_LightAttenuation[i].x + u_LightAttenuation[i].y * distance +
                                u_LightAttenuation[i].z * distance * distance;
            attenuation = denominator > 0.0 ? 1.0 / denominator : 1.0;
            if (type == 2) {
                float rho = dot(-normalize(u_LightDirection[i]), toLight);
                vec3 spot = u_LightSpot[i];
                if (rho <= spot.y) {
                    attenuation = 0.0;
                } else if (rho <= spot.x) {
                    float range = spot.x - spot.y;
                    float t = range > 0.0 ? (rho - spot.y) / range : 1.0;
                    attenuation *= spot.z == 1.0 ? t : pow(max(t, 0.0), spot.z);
                }
            }
        }
        diffuse += attenuation * u_LightDiffuse[i].rgb * max(dot(normal, toLight), 0.0);
        ambient += attenuation * u_LightAmbient[i].rgb;
    }
    vec3 rgb = emissiveMaterial.rgb + ambient * ambientMaterial.rgb + diffuse * diffuseMaterial.rgb;
    return clamp(vec4(rgb, diffuseMaterial.a), 0.0, 1.0);
}

void main() {
    vec4 c = u_WorldViewProj * vec4(a_Position, 1.0);
    // The device's pixel grid: pixel centres at whole coordinates, y downwards, depth
    // 0 to 1. The back buffer is stored top row first, so y only changes sign.
    vec2 bias = 2.0 * u_PixelBias / u_ViewportSize;
    gl_Position = vec4(c.x + c.w / u_ViewportSize.x + bias.x * c.w,
                       -c.y + c.w / u_ViewportSize.y + bias.y * c.w,
                       2.0 * c.z - c.w,
                       c.w);
    vec3 viewPosition = (u_WorldView * vec4(a_Position, 1.0)).xyz;
    if (u_Lighting) {
        vec3 normal = transpose(inverse(mat3(u_WorldView))) * a_Normal;
        if (u_NormalizeNormals && dot(normal, normal) > 0.0) normal = normalize(normal);
        v_Colour = Light(viewPosition, normal);
    } else {
        v_Colour = a_Colour;
    }
    v_FlatColour = v_Colour;
    v_TexCoord = a_TexCoord;
    v_FogDepth = c.w != 0.0 ? c.z / c.w : 0.0;
    v_FogW = c.w;
    v_FogFactor = 1.0;
    if (u_FogSource == 3) {
        float d = u_RangeFog ? length(viewPosition) : viewPosition.z;
        v_FogFactor = clamp(FogFactor(d), 0.0, 1.0);
    }
}
)GLSL";

const char* const kGfxFixedFunctionFragmentSource = R"GLSL(
smooth in vec4 v_Colour;
flat in vec4 v_FlatColour;
in vec2 v_TexCoord;
noperspective in float v_FogDepth;
in float v_FogW;
in float v_FogFactor;

uniform bool u_FlatShading;
uniform sampler2D u_Texture0;
uniform bool u_HasTexture0;
uniform int u_ColourOp;
uniform int u_ColourArg1;
uniform int u_ColourArg2;
uniform int u_AlphaOp;
uniform int u_AlphaArg1;
uniform int u_AlphaArg2;
uniform vec4 u_TextureFactor;

uniform bool u_AlphaTest;
uniform int u_AlphaFunc;
uniform int u_AlphaRef;

uniform int u_FogSource;
uniform int u_FogMode;
uniform float u_FogStart;
uniform float u_FogEnd;
uniform float u_FogDensity;
uniform vec3 u_FogColour;

layout(location = 0) out vec4 o_Colour;

vec4 Argument(int arg, vec4 texel, vec4 diffuse) {
    int which = arg & 15;
    vec4 value = diffuse;  // diffuse, and current (the diffuse colour at stage 0)
    if (which == 2) value = texel;
    if (which == 3) value = u_TextureFactor;
    if ((arg & 0x10) != 0) value = vec4(1.0) - value;  // complement
    if ((arg & 0x20) != 0) value = value.aaaa;         // alpha replicated
    return value;
}

vec4 Operate(int op, vec4 a, vec4 b, vec4 diffuse) {
    if (op == 2) return a;
    if (op == 3) return b;
    if (op == 4) return a * b;
    if (op == 5) return clamp(2.0 * a * b, 0.0, 1.0);
    if (op == 6) return clamp(4.0 * a * b, 0.0, 1.0);
    if (op == 7) return clamp(a + b, 0.0, 1.0);
    if (op == 8) return clamp(a + b - 0.5, 0.0, 1.0);
    if (op == 10) return clamp(a - b, 0.0, 1.0);
    return diffuse;
}

bool Compare(int func, int a, int b) {
    if (func == 1) return false;
    if (func == 2) return a < b;
    if (func == 3) return a == b;
    if (func == 4) return a <= b;
    if (func == 5) return a > b;
    if (func == 6) return a != b;
    if (func == 7) return a >= b;
    return true;
}

float FogFactor(float d) {
    if (u_FogMode == 1) return exp(-d * u_FogDensity);
    if (u_FogMode == 2) return exp(-(d * u_FogDensity) * (d * u_FogDensity));
    if (u_FogEnd == u_FogStart) return d < u_FogStart ? 1.0 : 0.0;
    return (u_FogEnd - d) / (u_FogEnd - u_FogStart);
}

void main() {
    // An empty stage reads as opaque white, so untextured drawing keeps its colour.
    vec4 texel = u_HasTexture0 ? texture(u_Texture0, v_TexCoord) : vec4(1.0);
    vec4 diffuse = u_FlatShading ? v_FlatColour : v_Colour;
    vec4 colour = diffuse;
    if (u_ColourOp != 1) {
        colour.rgb = Operate(u_ColourOp, Argument(u_ColourArg1, texel, diffuse),
                             Argument(u_ColourArg2, texel, diffuse), diffuse).rgb;
        if (u_AlphaOp != 1) {
            colour.a = Operate(u_AlphaOp, Argument(u_AlphaArg1, texel, diffuse),
                               Argument(u_AlphaArg2, texel, diffuse), diffuse).a;
        }
    }
    if (u_AlphaTest) {
        int alpha = int(floor(clamp(colour.a, 0.0, 1.0) * 255.0 + 0.5));
        if (!Compare(u_AlphaFunc, alpha, u_AlphaRef)) discard;
    }
    if (u_FogSource != 0) {
        float f = v_FogFactor;
        if (u_FogSource == 1) f = FogFactor(v_FogDepth);
        if (u_FogSource == 2) f = FogFactor(v_FogW);
        f = clamp(f, 0.0, 1.0);
        colour.rgb = mix(u_FogColour, colour.rgb, f);
    }
    o_Colour = colour;
}
)GLSL";
