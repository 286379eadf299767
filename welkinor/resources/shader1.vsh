#version 330 core
// shader1: passes each vertex through. The position goes through the world-view-projection
// matrix (the fifth of the engine's matrices); colour and texture coordinate pass unchanged.
in vec3 in_Position;
in vec4 in_Colour;
in vec2 in_TextureCoord;

uniform mat4 kw_Matrices[5];

out vec2 v_vTexcoord;
out vec4 v_vColour;

void main()
{
    gl_Position = kw_Matrices[4] * vec4(in_Position, 1.0);
    v_vColour = in_Colour;
    v_vTexcoord = in_TextureCoord;
}
