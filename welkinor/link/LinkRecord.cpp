/*
 * Gathers the variable and function references of the script modules into two flat arrays and
 * fills the link record from them, the code table and the data file. A module's lists arrive in
 * one of two ways: named in the fixed arrays here, or pushed by the constructor of a static
 * WelkinorLinkModule. Each flat array is built once, at its first request, so a module has to join
 * before then; one that joins later is left out.
 */
#include "welkinor/link/LinkRecord.h"

#include <set>
#include <string>
#include <vector>

#include "welkinor/controller/ControllerNames.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/files/export/ExportNames.h"
#include "welkinor/files/spyro/SpyroNames.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/models/ModelNames.h"
#include "welkinor/ui/CommandNames.h"
#include "welkinor/ui/ColourWidgetNames.h"
#include "welkinor/ui/RingDrawing.h"
#include "welkinor/ui/WidgetNames.h"

namespace {
namespace KW_LOCAL {

using RefList = WelkinorRefList;

// Every script module's reference lists.
const RefList kVariableLists[] = {SkyModel_VariableRefs, Edit_VariableRefs, Widget_VariableRefs,
                                  ColourWidget_VariableRefs, ModelLibrary_VariableRefs, Files_VariableRefs,
                                  Export_VariableRefs, Controller_VariableRefs, Spyro_VariableRefs,
                                  Command_VariableRefs};
const RefList kFunctionLists[] = {SkyModel_FunctionRefs, Edit_FunctionRefs, RingDrawing_FunctionRefs,
                                  Widget_FunctionRefs, ColourWidget_FunctionRefs, ModelLibrary_FunctionRefs,
                                  Files_FunctionRefs, Export_FunctionRefs, Controller_FunctionRefs,
                                  Spyro_FunctionRefs, Command_FunctionRefs};

// The lists of the modules that joined by themselves, in the order they did.
std::vector<RefList>& JoinedVariableLists() {
    // Made on first use, so a static WelkinorLinkModule in another source file can push into it
    // whichever file is initialised first.
    static std::vector<RefList> lists;
    return lists;
}
std::vector<RefList>& JoinedFunctionLists() {
    static std::vector<RefList> lists;
    return lists;
}

// Copies the pointers of each list up to its null, the fixed lists first. Only pointers are
// copied, so an id written through the joined list reaches the module's own reference. Duplicates
// stay: lists of 2 and 3 references give 5 pointers and the closing null.
std::vector<CompiledNameRef*> Join(const RefList* lists, size_t count, const std::vector<RefList>& more) {
    std::vector<CompiledNameRef*> joined;
    for (size_t i = 0; i < count; ++i)
        for (CompiledNameRef* const* r = lists[i](); *r; ++r) joined.push_back(*r);
    for (RefList list : more)
        for (CompiledNameRef* const* r = list(); *r; ++r) joined.push_back(*r);
    joined.push_back(nullptr);
    return joined;
}

const std::vector<CompiledNameRef*>& Variables() {
    // Never changed after it is built, so the data() pointer handed out stays valid while the
    // program runs.
    static const std::vector<CompiledNameRef*> joined =
        Join(kVariableLists, std::size(kVariableLists), JoinedVariableLists());
    return joined;
}

const std::vector<CompiledNameRef*>& Functions() {
    static const std::vector<CompiledNameRef*> joined =
        Join(kFunctionLists, std::size(kFunctionLists), JoinedFunctionLists());
    return joined;
}

}  // namespace KW_LOCAL
}  // namespace

WelkinorLinkModule::WelkinorLinkModule(WelkinorRefList variables, WelkinorRefList functions) {
    if (variables) KW_LOCAL::JoinedVariableLists().push_back(variables);
    if (functions) KW_LOCAL::JoinedFunctionLists().push_back(functions);
}

CompiledNameRef* const* WelkinorLink_VariableRefs() { return KW_LOCAL::Variables().data(); }
CompiledNameRef* const* WelkinorLink_FunctionRefs() { return KW_LOCAL::Functions().data(); }

CompiledLinkInfo* WelkinorLink_Fill(CompiledLinkInfo* info, const uint8_t* data, int32_t size) {
    // Modules may share a variable name, so slots are counted by distinct name: references to a, b
    // and a again need 2 slots, not 3.
    std::set<std::string> names;
    for (CompiledNameRef* const* r = WelkinorLink_VariableRefs(); *r; ++r) names.insert((*r)->name);
    info->dataFile = data;
    // Without data the size is 0, whatever the caller passed.
    info->dataSize = data ? size : 0;
    info->globalVariableCount = static_cast<int32_t>(names.size());
    info->instanceVariableCount = static_cast<int32_t>(names.size());
    info->codeEntryCount = WelkinorLink_CodeCount();
    info->variableRefs = WelkinorLink_VariableRefs();
    info->functionRefs = WelkinorLink_FunctionRefs();
    info->codeTable = WelkinorLink_CodeTable();
    return info;
}
