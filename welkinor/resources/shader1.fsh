#version 330 core
// shader1: the texture's colour times the vertex colour.
in vec2 v_vTexcoord;
in vec4 v_vColour;

uniform sampler2D kw_BaseTexture;

out vec4 out_Colour;

void main()
{
    out_Colour = v_vColour * texture(kw_BaseTexture, v_vTexcoord);
}
