// Reading the extension chunk. The body is a package count and package-record offsets; a
// package record holds three texts, a file count and file-record offsets; a file record three
// texts, its kind, a function count and function-record offsets; a function record its name,
// id, kind, result type, external name, argument count and argument types. Offsets count from
// the start of the file and 0 means none.
#include <memory>
#include <vector>

#include "core/Console.h"
#include "game/DataFile.h"
#include "game/DataFileView.h"
#include "net/ExtensionPackage.h"
#include "net/ExtensionTable.h"
#include "net/Extensions.h"

namespace {
namespace KW_LOCAL {

// Reads one record's words and texts, failing the load on anything outside the file.
class RecordReader {
public:
    RecordReader(const DataFileView& view, uint32_t at, const char* what) : view_(view), at_(at), what_(what) {}

    bool Word(uint32_t* out) {
        if (!view_.ReadU32(at_, out)) return Fail("runs past the end of the file");
        at_ += 4;
        return true;
    }
    bool Int(int32_t* out) {
        uint32_t word = 0;
        if (!Word(&word)) return false;
        *out = static_cast<int32_t>(word);
        return true;
    }
    // A text reference: 0 for none (""), else a text of the file.
    bool Text(const char** out) {
        uint32_t reference = 0;
        if (!Word(&reference)) return false;
        *out = "";
        if (reference == 0) return true;
        *out = view_.Text(reference);
        if (*out == nullptr) return Fail("names a text that is not in the file");
        return true;
    }
    // A count of words that follow, all inside the file.
    bool Count(uint32_t* out) {
        if (!Word(out)) return false;
        if (!view_.Has(at_, 4ull * *out)) return Fail("announces a list that runs past the end of the file");
        return true;
    }
    uint32_t Here() const { return at_; }

private:
    bool Fail(const char* why) { return DataFile_Fail("the extension %s %s", what_, why); }

    const DataFileView& view_;
    uint32_t at_;
    const char* what_;
};

bool LoadFunction(const DataFileView& view, uint32_t at, CExtensionFunction* function) {
    RecordReader in(view, at, "function record");
    const char* name = "";
    const char* externalName = "";
    int32_t id = 0, kind = 0, resultType = 0;
    uint32_t argumentCount = 0;
    if (!in.Text(&name) || !in.Int(&id) || !in.Int(&kind) || !in.Int(&resultType) || !in.Text(&externalName) ||
        !in.Count(&argumentCount))
        return false;
    function->SetName(name);
    function->SetId(id);
    function->SetKind(kind);
    function->SetResultType(resultType);
    function->SetExternalName(externalName);
    function->SetArgumentCount(static_cast<int32_t>(argumentCount));
    // Types past the sixteenth are dropped; the count stays as read.
    for (uint32_t i = 0; i < argumentCount && i < EXTENSION_ARGUMENT_TYPE_SLOTS; ++i)
        function->SetArgumentType(static_cast<int32_t>(i), view.I32(in.Here() + 4ull * i));
    return true;
}

bool LoadFile(const DataFileView& view, uint32_t at, CExtensionFile* file) {
    RecordReader in(view, at, "file record");
    const char* fileName = "";
    const char* finalName = "";
    const char* initName = "";
    int32_t kind = 0;
    uint32_t functionCount = 0;
    if (!in.Text(&fileName) || !in.Text(&finalName) || !in.Text(&initName) || !in.Int(&kind) ||
        !in.Count(&functionCount))
        return false;
    file->SetFileName(fileName);
    file->SetFinalFunction(finalName);
    file->SetInitFunction(initName);
    file->SetKind(kind);
    file->SetFunctionCount(static_cast<int32_t>(functionCount));
    for (uint32_t k = 0; k < functionCount; ++k) {
        const uint32_t record = view.U32(in.Here() + 4ull * k);
        // A missing function record leaves that function as a new one would be (id 0, no name).
        if (record != 0 && !LoadFunction(view, record, file->GetFunction(static_cast<int32_t>(k)))) return false;
    }
    return true;
}

bool LoadPackage(const DataFileView& view, uint32_t at, CExtensionPackage* package) {
    RecordReader in(view, at, "package record");
    const char* name = "";
    const char* second = "";
    const char* third = "";
    uint32_t fileCount = 0;
    if (!in.Text(&name) || !in.Text(&second) || !in.Text(&third) || !in.Count(&fileCount)) return false;
    package->SetName(name);
    package->SetSecondText(second);
    package->SetThirdText(third);
    package->SetFileCount(static_cast<int32_t>(fileCount));
    for (uint32_t j = 0; j < fileCount; ++j) {
        const uint32_t record = view.U32(in.Here() + 4ull * j);
        if (record != 0 && !LoadFile(view, record, package->GetFile(static_cast<int32_t>(j)))) return false;
    }
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

bool Extension_Load(const DataFileView& view, const DataChunk& chunk) {
    uint32_t count = 0;
    if (!ChunkListCount(view, chunk, &count))
        return DataFile_Fail("the extension package list of %u entries runs past its chunk", count);
    std::vector<std::unique_ptr<CExtensionPackage>> packages(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = view.U32(chunk.offset + 4 + 4ull * i);
        if (record == 0) continue;
        packages[i] = std::make_unique<CExtensionPackage>();
        if (!KW_LOCAL::LoadPackage(view, record, packages[i].get())) return false;
    }
    ExtensionTable_SetPackages(std::move(packages));
    return true;
}
