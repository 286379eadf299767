// The link of the Spyro tests' and benchmark's games: the mesh, editing and Spyro references,
// with the code table the game gives.
#pragma once
#include <vector>

#include "core/CompiledCode.h"

const std::vector<CompiledNameRef*>& SpyroTestLink_VariableRefs();
const std::vector<CompiledNameRef*>& SpyroTestLink_FunctionRefs();
CompiledLinkInfo* SpyroTestLink_Fill(CompiledLinkInfo* info, const CompiledCodeEntry* code, int32_t codeCount);
