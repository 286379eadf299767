/*
 * Joins the reference lists the Spyro tests link against and hands them, with the caller's code
 * table, to TestGame_FillLink. Each joined list is a function's static, built on the first call
 * and returned by reference, so pointers into it stay good between tests.
 */
#include "welkinor/files/spyro/tests/SpyroTestLink.h"

#include "welkinor/edit/EditNames.h"
#include "welkinor/files/spyro/SpyroNames.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/mesh/tests/TestGameLink.h"

const std::vector<CompiledNameRef*>& SpyroTestLink_VariableRefs() {
    static const std::vector<CompiledNameRef*> refs =
        TestGame_Joined({SkyModel_VariableRefs(), Edit_VariableRefs(), Spyro_VariableRefs()});
    return refs;
}

const std::vector<CompiledNameRef*>& SpyroTestLink_FunctionRefs() {
    static const std::vector<CompiledNameRef*> refs =
        TestGame_Joined({SkyModel_FunctionRefs(), Edit_FunctionRefs(), Spyro_FunctionRefs()});
    return refs;
}

CompiledLinkInfo* SpyroTestLink_Fill(CompiledLinkInfo* info, const CompiledCodeEntry* code, int32_t codeCount) {
    return TestGame_FillLink(info, code, static_cast<size_t>(codeCount), SpyroTestLink_VariableRefs(), SpyroTestLink_FunctionRefs());
}
