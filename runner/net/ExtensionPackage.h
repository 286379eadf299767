// Extension packages as the data file lists them: named groups of files, each file naming a
// shared library (or another kind of file), its initialisation and finalisation functions, and
// the functions scripts reach by name. Each object owns its texts and its children; a list of
// count n always holds n objects.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

constexpr int EXTENSION_ARGUMENT_TYPE_SLOTS = 16;

// A text an extension object owns: a copy made when it is set, which objects may share. The
// extension chunk's reader gives every object whose text comes from one place of the data file
// the same copy, so a text many records name is kept once. No text reads as "".
class ExtensionText {
public:
    ExtensionText() = default;
    ExtensionText(const char* text) : text_(text && *text ? std::make_shared<const std::string>(text) : nullptr) {}
    const std::string& Get() const {
        static const std::string empty;
        return text_ ? *text_ : empty;
    }

private:
    std::shared_ptr<const std::string> text_;
};
constexpr int32_t EXTENSION_TYPE_TEXT = 1;
constexpr int32_t EXTENSION_TYPE_DEFAULT = 2;  // a real (any type but text is one)

// File kinds.
constexpr int32_t EXTENSION_FILE_LIBRARY = 1;
constexpr int32_t EXTENSION_FILE_SCRIPTS = 4;  // its functions are called as call kind 2

class CExtensionFunction {
public:
    virtual ~CExtensionFunction() = default;

    const std::string& GetName() const { return m_Name.Get(); }
    void SetName(ExtensionText name) { m_Name = std::move(name); }
    const std::string& GetExternalName() const { return m_ExternalName.Get(); }
    void SetExternalName(ExtensionText name) { m_ExternalName = std::move(name); }
    int32_t GetKind() const { return m_Kind; }
    void SetKind(int32_t kind) { m_Kind = kind; }
    int32_t GetId() const { return m_Id; }
    void SetId(int32_t id) { m_Id = id; }
    int32_t GetArgumentCount() const { return m_ArgumentCount; }
    void SetArgumentCount(int32_t count) { m_ArgumentCount = count; }
    // Slots past the sixteenth read as the default type and ignore writes.
    int32_t GetArgumentType(int32_t index) const;
    void SetArgumentType(int32_t index, int32_t type);
    int32_t GetResultType() const { return m_ResultType; }
    void SetResultType(int32_t type) { m_ResultType = type; }

private:
    ExtensionText m_Name;
    ExtensionText m_ExternalName;
    int32_t m_Kind = 0;
    int32_t m_Id = 0;
    int32_t m_ArgumentCount = -1;
    int32_t m_ArgumentTypes[EXTENSION_ARGUMENT_TYPE_SLOTS] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    int32_t m_ResultType = EXTENSION_TYPE_DEFAULT;
};

class CExtensionConstant {
public:
    virtual ~CExtensionConstant() = default;
    const std::string& GetName() const { return m_Name.Get(); }
    void SetName(ExtensionText name) { m_Name = std::move(name); }
    const std::string& GetValue() const { return m_Value.Get(); }
    void SetValue(ExtensionText value) { m_Value = std::move(value); }

private:
    ExtensionText m_Name;
    ExtensionText m_Value;
};

class CExtensionFile {
public:
    virtual ~CExtensionFile() = default;

    const std::string& GetFileName() const { return m_FileName.Get(); }
    void SetFileName(ExtensionText name) { m_FileName = std::move(name); }
    int32_t GetKind() const { return m_Kind; }
    void SetKind(int32_t kind) { m_Kind = kind; }
    // Empty: none.
    const std::string& GetInitFunction() const { return m_InitFunction.Get(); }
    void SetInitFunction(ExtensionText name) { m_InitFunction = std::move(name); }
    const std::string& GetFinalFunction() const { return m_FinalFunction.Get(); }
    void SetFinalFunction(ExtensionText name) { m_FinalFunction = std::move(name); }

    int32_t GetFunctionCount() const { return static_cast<int32_t>(m_Functions.size()); }
    void SetFunctionCount(int32_t count);
    CExtensionFunction* GetFunction(int32_t index) const;
    int32_t GetConstantCount() const { return static_cast<int32_t>(m_Constants.size()); }
    void SetConstantCount(int32_t count);
    CExtensionConstant* GetConstant(int32_t index) const;
    // The first function of exactly that name (case-sensitive), or null.
    CExtensionFunction* FindFunction(const char* name) const;

private:
    ExtensionText m_FileName;
    int32_t m_Kind = 0;
    ExtensionText m_InitFunction;
    ExtensionText m_FinalFunction;
    std::vector<std::unique_ptr<CExtensionFunction>> m_Functions;
    std::vector<std::unique_ptr<CExtensionConstant>> m_Constants;
};

class CExtensionPackage {
public:
    CExtensionPackage();
    virtual ~CExtensionPackage() = default;

    const std::string& GetName() const { return m_Name.Get(); }
    void SetName(ExtensionText name) { m_Name = std::move(name); }
    // Two further texts of the package record, kept and read nowhere.
    const std::string& GetSecondText() const { return m_SecondText.Get(); }
    void SetSecondText(ExtensionText text) { m_SecondText = std::move(text); }
    const std::string& GetThirdText() const { return m_ThirdText.Get(); }
    void SetThirdText(ExtensionText text) { m_ThirdText = std::move(text); }

    int32_t GetFileCount() const { return static_cast<int32_t>(m_Files.size()); }
    void SetFileCount(int32_t count);
    CExtensionFile* GetFile(int32_t index) const;
    // The first function of that name in file order, then function order; or null.
    CExtensionFunction* FindFunction(const char* name) const;
    // Forgets the texts and the files and takes a "temp<n>" name (n below 999).
    void Clear();

private:
    ExtensionText m_SecondText;
    ExtensionText m_Name;
    ExtensionText m_ThirdText;
    std::vector<std::unique_ptr<CExtensionFile>> m_Files;
};
