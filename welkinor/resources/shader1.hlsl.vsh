// shader1: passes each vertex through. The position goes through the world-view-projection
// matrix (the fifth of the engine's matrices); colour and texture coordinate pass unchanged.
float4x4 kw_Matrices[5] : register(c0);

struct VertexIn
{
    float3 position : POSITION;
    float4 colour : COLOR0;
    float2 texcoord : TEXCOORD0;
};

struct VertexOut
{
    float4 position : POSITION;
    float4 colour : COLOR0;
    float2 texcoord : TEXCOORD0;
};

VertexOut main(VertexIn v)
{
    VertexOut o;
    o.position = mul(float4(v.position, 1.0), kw_Matrices[4]);
    o.colour = v.colour;
    o.texcoord = v.texcoord;
    return o;
}
