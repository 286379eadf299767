// Reading the extension chunk. The body is a package count and package-record offsets; a
// package record holds three texts, a file count and file-record offsets; a file record three
// texts, its kind, a function count and function-record offsets; a function record its name,
// id, kind, result type, external name, argument count and argument types. Offsets count from
// the start of the file and 0 means none.
//
// Records may be named more than once (two packages sharing a file record, say), and each
// naming makes objects of its own. Named over and over, a few records would make millions of
// them, so a chunk that would make more packages, files and functions than it has words is
// refused before anything is made: a chunk whose records are each named once never comes near
// that. Texts are copied once for each place of the file they come from and shared.
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/Console.h"
#include "game/DataFile.h"
#include "game/DataFileView.h"
#include "net/ExtensionPackage.h"
#include "net/ExtensionTable.h"
#include "net/Extensions.h"

namespace {
namespace KW_LOCAL {

// Record layouts: the byte offset of each list's count, whose entries follow it.
constexpr uint32_t PACKAGE_FILE_COUNT = 12;
constexpr uint32_t FILE_FUNCTION_COUNT = 16;

// The copies of the texts read so far, by their place in the file.
using TextCopies = std::unordered_map<uint32_t, ExtensionText>;

// Reads one record's words and texts, failing the load on anything outside the file.
class RecordReader {
public:
    RecordReader(const DataFileView& view, TextCopies& texts, uint32_t at, const char* what)
        : view_(view), texts_(texts), at_(at), what_(what) {}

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
    bool Text(ExtensionText* out) {
        uint32_t reference = 0;
        if (!Word(&reference)) return false;
        *out = ExtensionText();
        if (reference == 0) return true;
        if (const auto known = texts_.find(reference); known != texts_.end()) {
            *out = known->second;
            return true;
        }
        const char* text = view_.Text(reference);
        if (text == nullptr) return Fail("names a text that is not in the file");
        *out = texts_.emplace(reference, ExtensionText(text)).first->second;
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
    TextCopies& texts_;
    uint32_t at_;
    const char* what_;
};

bool LoadFunction(const DataFileView& view, TextCopies& texts, uint32_t at, CExtensionFunction* function) {
    RecordReader in(view, texts, at, "function record");
    ExtensionText name;
    ExtensionText externalName;
    int32_t id = 0, kind = 0, resultType = 0;
    uint32_t argumentCount = 0;
    if (!in.Text(&name) || !in.Int(&id) || !in.Int(&kind) || !in.Int(&resultType) || !in.Text(&externalName) ||
        !in.Count(&argumentCount))
        return false;
    function->SetName(std::move(name));
    function->SetId(id);
    function->SetKind(kind);
    function->SetResultType(resultType);
    function->SetExternalName(std::move(externalName));
    function->SetArgumentCount(static_cast<int32_t>(argumentCount));
    // Types past the sixteenth are dropped; the count stays as read.
    for (uint32_t i = 0; i < argumentCount && i < EXTENSION_ARGUMENT_TYPE_SLOTS; ++i)
        function->SetArgumentType(static_cast<int32_t>(i), view.I32(in.Here() + 4ull * i));
    return true;
}

bool LoadFile(const DataFileView& view, TextCopies& texts, uint32_t at, CExtensionFile* file) {
    RecordReader in(view, texts, at, "file record");
    ExtensionText fileName;
    ExtensionText finalName;
    ExtensionText initName;
    int32_t kind = 0;
    uint32_t functionCount = 0;
    if (!in.Text(&fileName) || !in.Text(&finalName) || !in.Text(&initName) || !in.Int(&kind) ||
        !in.Count(&functionCount))
        return false;
    file->SetFileName(std::move(fileName));
    file->SetFinalFunction(std::move(finalName));
    file->SetInitFunction(std::move(initName));
    file->SetKind(kind);
    file->SetFunctionCount(static_cast<int32_t>(functionCount));
    for (uint32_t k = 0; k < functionCount; ++k) {
        const uint32_t record = view.U32(in.Here() + 4ull * k);
        // A missing function record leaves that function as a new one would be (id 0, no name).
        if (record != 0 && !LoadFunction(view, texts, record, file->GetFunction(static_cast<int32_t>(k)))) return false;
    }
    return true;
}

bool LoadPackage(const DataFileView& view, TextCopies& texts, uint32_t at, CExtensionPackage* package) {
    RecordReader in(view, texts, at, "package record");
    ExtensionText name;
    ExtensionText second;
    ExtensionText third;
    uint32_t fileCount = 0;
    if (!in.Text(&name) || !in.Text(&second) || !in.Text(&third) || !in.Count(&fileCount)) return false;
    package->SetName(std::move(name));
    package->SetSecondText(std::move(second));
    package->SetThirdText(std::move(third));
    package->SetFileCount(static_cast<int32_t>(fileCount));
    for (uint32_t j = 0; j < fileCount; ++j) {
        const uint32_t record = view.U32(in.Here() + 4ull * j);
        if (record != 0 && !LoadFile(view, texts, record, package->GetFile(static_cast<int32_t>(j)))) return false;
    }
    return true;
}

// Counts the objects the load would make: a package for each package offset that is not 0, a
// file for each file offset of its record, a function for each function offset of a file record
// that a file offset names; a record counts again each time it is named. Each record is read
// once, and the count stops as soon as it passes the limit, so that counting costs no more than
// the chunk's size. A record or list that lies outside the file counts nothing more: the load
// reports it.
class ObjectCount {
public:
    ObjectCount(const DataFileView& view, uint64_t limit) : view_(view), limit_(limit) {}

    // False once the count has passed the limit.
    bool AddPackage(uint32_t record) { return Add(PackageObjects(record)); }

private:
    bool Add(uint64_t objects) {
        total_ += objects;
        return total_ <= limit_;
    }
    // The entries of a list whose count lies at `at`; 0 when the list does not lie in the file.
    uint32_t ListLength(uint64_t at) const {
        uint32_t count = 0;
        if (!view_.ReadU32(at, &count) || !view_.Has(at + 4, 4ull * count)) return 0;
        return count;
    }
    uint64_t FileObjects(uint32_t record) {
        const auto known = files_.find(record);
        if (known != files_.end()) return known->second;
        return files_[record] = ListLength(uint64_t{record} + FILE_FUNCTION_COUNT);
    }
    // The package, its files and their functions; more than the limit once past it.
    uint64_t PackageObjects(uint32_t record) {
        const auto known = packages_.find(record);
        if (known != packages_.end()) return known->second;
        const uint64_t list = uint64_t{record} + PACKAGE_FILE_COUNT;
        const uint32_t files = ListLength(list);
        uint64_t objects = 1 + uint64_t{files};
        for (uint32_t j = 0; j < files && objects <= limit_; ++j) {
            const uint32_t file = view_.U32(list + 4 + 4ull * j);
            if (file != 0) objects += FileObjects(file);
        }
        return packages_[record] = objects;
    }

    const DataFileView& view_;
    const uint64_t limit_;
    uint64_t total_ = 0;
    std::unordered_map<uint32_t, uint64_t> packages_;
    std::unordered_map<uint32_t, uint64_t> files_;
};

}  // namespace KW_LOCAL
}  // namespace

bool Extension_Load(const DataFileView& view, const DataChunk& chunk) {
    uint32_t count = 0;
    if (!ChunkListCount(view, chunk, &count))
        return DataFile_Fail("the extension package list of %u entries runs past its chunk", count);
    // Every object takes at least one word of a chunk whose records are each named once.
    const uint32_t words = chunk.length / 4;
    KW_LOCAL::ObjectCount objects(view, words);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = view.U32(chunk.offset + 4 + 4ull * i);
        if (record != 0 && !objects.AddPackage(record))
            return DataFile_Fail("the extension chunk (EXTN) names its records so often that it would make more "
                                 "packages, files and functions than its %u words could hold",
                                 words);
    }
    KW_LOCAL::TextCopies texts;
    std::vector<std::unique_ptr<CExtensionPackage>> packages(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = view.U32(chunk.offset + 4 + 4ull * i);
        if (record == 0) continue;
        packages[i] = std::make_unique<CExtensionPackage>();
        if (!KW_LOCAL::LoadPackage(view, texts, record, packages[i].get())) return false;
    }
    ExtensionTable_SetPackages(std::move(packages));
    return true;
}
