// shader1: the texture's colour times the vertex colour.
precision mediump float;

varying vec2 v_vTexcoord;
varying vec4 v_vColour;

uniform sampler2D kw_BaseTexture;

void main()
{
    gl_FragColor = v_vColour * texture2D(kw_BaseTexture, v_vTexcoord);
}
