/*
 * Holds the function, file and package objects of an extension and the bounds checks around them.
 * A parent owns its children through vectors of unique pointers that change size through one
 * shared helper, which leaves no slot null, so the searches dereference children unchecked. A
 * package search asks its files in turn and stops at the first match. Callers set a count first,
 * then fill in the children they get by index.
 */
#include "net/ExtensionPackage.h"

#include <cstdio>

#include "core/Random.h"

namespace {
namespace KW_LOCAL {

// Deletes the children past the count and makes default ones up to it.
template <typename T>
void Resize(std::vector<std::unique_ptr<T>>& list, int32_t count) {
    // A negative count empties the list, since casting it to size_t would ask for an enormous
    // size.
    if (count < 0) count = 0;
    list.resize(static_cast<size_t>(count));
    // Surviving children keep their address because only the unique pointers move, so a pointer
    // taken from At outlives growth but not the removal of its child.
    for (auto& child : list)
        if (!child) child = std::make_unique<T>();
}

template <typename T>
T* At(const std::vector<std::unique_ptr<T>>& list, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)].get();
}

}  // namespace KW_LOCAL
}  // namespace

int32_t CExtensionFunction::GetArgumentType(int32_t index) const {
    // The check also serves callers that read one slot too many: DefineFunction asks for index
    // EXTERNAL_MAX_ARGUMENTS and gets the default type, which counts as a real.
    if (index < 0 || index >= EXTENSION_ARGUMENT_TYPE_SLOTS) return EXTENSION_TYPE_DEFAULT;
    return m_ArgumentTypes[index];
}

void CExtensionFunction::SetArgumentType(int32_t index, int32_t type) {
    if (index < 0 || index >= EXTENSION_ARGUMENT_TYPE_SLOTS) return;
    m_ArgumentTypes[index] = type;
}

void CExtensionFile::SetFunctionCount(int32_t count) { KW_LOCAL::Resize(m_Functions, count); }
CExtensionFunction* CExtensionFile::GetFunction(int32_t index) const { return KW_LOCAL::At(m_Functions, index); }
void CExtensionFile::SetConstantCount(int32_t count) { KW_LOCAL::Resize(m_Constants, count); }
CExtensionConstant* CExtensionFile::GetConstant(int32_t index) const { return KW_LOCAL::At(m_Constants, index); }

CExtensionFunction* CExtensionFile::FindFunction(const char* name) const {
    if (name == nullptr) return nullptr;
    for (const auto& function : m_Functions)
        if (function->GetName() == name) return function.get();
    return nullptr;
}

CExtensionPackage::CExtensionPackage() { Clear(); }

void CExtensionPackage::SetFileCount(int32_t count) { KW_LOCAL::Resize(m_Files, count); }
CExtensionFile* CExtensionPackage::GetFile(int32_t index) const { return KW_LOCAL::At(m_Files, index); }

CExtensionFunction* CExtensionPackage::FindFunction(const char* name) const {
    // A null name needs no check here, as each file answers null for it.
    for (const auto& file : m_Files)
        if (CExtensionFunction* function = file->FindFunction(name)) return function;
    return nullptr;
}

void CExtensionPackage::Clear() {
    m_SecondText = ExtensionText();
    m_ThirdText = ExtensionText();
    char name[32];
    // The number is drawn, not counted, and nothing checks it against other packages, so two of
    // them can hold the same temporary name until SetName.
    std::snprintf(name, sizeof name, "temp%u", Random_Int(999));
    m_Name = name;
    m_Files.clear();
}
