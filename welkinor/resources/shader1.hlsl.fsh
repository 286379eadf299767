// shader1: the texture's colour times the vertex colour.
sampler2D kw_BaseTexture : register(s0);

struct PixelIn
{
    float4 colour : COLOR0;
    float2 texcoord : TEXCOORD0;
};

float4 main(PixelIn p) : COLOR0
{
    return p.colour * tex2D(kw_BaseTexture, p.texcoord);
}
