// The view frustum of frustum_build as six planes (left, right, top, bottom, near, far) of
// the view x projection matrix, and the sphere test against them. Before the first build
// every plane is 0, so every sphere of radius 0 or more tests inside.
#pragma once

struct FrustumPlanes {
    float plane[6][4] = {};   // a, b, c, d, scaled so that (a, b, c) has length 1
};
extern FrustumPlanes g_Frustum;

// Rebuilds the planes from the current view and projection.
void Frustum_Build();
// False when the sphere lies wholly outside one of the planes.
bool Frustum_TestSphere(float x, float y, float z, float radius);
