// The handlers of the vertex-buffer family, shared between the files that implement them and
// the registration and re-binding tables.
#pragma once
#include "core/Builtins.h"

struct VertexBuffer;

// The buffer an unchecked handler's argument names: null for a value that is not a number or
// an index that names no buffer, so that nothing is ever written through it.
VertexBuffer* VertexBuffer_UncheckedBuffer(const DynValue& v);

#define KW_VB_HANDLER(name) \
    void name(DynValue* result, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, \
              [[maybe_unused]] int argc, [[maybe_unused]] DynValue* args)

KW_VB_HANDLER(F_VertexCreateBuffer);
KW_VB_HANDLER(F_VertexCreateBufferExt);
KW_VB_HANDLER(F_VertexDeleteBuffer);
KW_VB_HANDLER(F_VertexBegin);
KW_VB_HANDLER(F_VertexEnd);
KW_VB_HANDLER(F_VertexGetNumber);
KW_VB_HANDLER(F_VertexGetBufferSize);
KW_VB_HANDLER(F_VertexCreateBufferFromBuffer);
KW_VB_HANDLER(F_VertexCreateBufferFromBufferExt);

// Checked and unchecked forms (ksc_release_mode chooses).
KW_VB_HANDLER(F_VertexSubmit);
KW_VB_HANDLER(F_VertexSubmitUnchecked);
KW_VB_HANDLER(F_VertexFreeze);
KW_VB_HANDLER(F_VertexFreezeUnchecked);
KW_VB_HANDLER(F_VertexPosition);
KW_VB_HANDLER(F_VertexPositionUnchecked);
KW_VB_HANDLER(F_VertexPosition3D);
KW_VB_HANDLER(F_VertexPosition3DUnchecked);
KW_VB_HANDLER(F_VertexColour);
KW_VB_HANDLER(F_VertexColourUnchecked);
KW_VB_HANDLER(F_VertexARGB);
KW_VB_HANDLER(F_VertexARGBUnchecked);
KW_VB_HANDLER(F_VertexTexcoord);
KW_VB_HANDLER(F_VertexTexcoordUnchecked);
KW_VB_HANDLER(F_VertexNormal);
KW_VB_HANDLER(F_VertexNormalUnchecked);
KW_VB_HANDLER(F_VertexFloat1);
KW_VB_HANDLER(F_VertexFloat1Unchecked);
KW_VB_HANDLER(F_VertexFloat2);
KW_VB_HANDLER(F_VertexFloat2Unchecked);
KW_VB_HANDLER(F_VertexFloat3);
KW_VB_HANDLER(F_VertexFloat3Unchecked);
KW_VB_HANDLER(F_VertexFloat4);
KW_VB_HANDLER(F_VertexFloat4Unchecked);
KW_VB_HANDLER(F_VertexUbyte4);
KW_VB_HANDLER(F_VertexUbyte4Unchecked);
