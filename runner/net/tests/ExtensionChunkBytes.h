// An extension chunk laid out by hand, for chunks the writer library does not make: records named
// more than once, lists of any length. Records are appended bottom up (functions, then the files
// naming them, then the packages) and named by the offset they take in the file; the package
// list at the body's start is filled last.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/datafile/DataFileWriter.h"

namespace net_test {

class ExtensionChunkBytes {
public:
    // The body of a chunk that lands at `bodyOffset` of the file, with `packageSlots` package
    // offsets, all 0 until set.
    ExtensionChunkBytes(uint32_t bodyOffset, uint32_t packageSlots) : at_(bodyOffset) {
        Word(packageSlots);
        for (uint32_t i = 0; i < packageSlots; ++i) Word(0);
    }
    // A text of the body: its length, its characters and a 0; the reference to its first character.
    uint32_t Text(const std::string& text) {
        Word(static_cast<uint32_t>(text.size()));
        const uint32_t reference = Here();
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        bytes_.push_back(0);
        while (bytes_.size() % 4 != 0) bytes_.push_back(0);
        return reference;
    }
    // A function record (kind 0, a real result) and the argument types it lists.
    uint32_t Function(uint32_t name, int32_t id, uint32_t externalName, const std::vector<int32_t>& types = {}) {
        std::vector<uint32_t> words = {name, static_cast<uint32_t>(id), 0, 2, externalName,
                                       static_cast<uint32_t>(types.size())};
        for (int32_t type : types) words.push_back(static_cast<uint32_t>(type));
        return Record(words);
    }
    // A file record without initialisation or finalisation functions.
    uint32_t File(uint32_t fileName, int32_t kind, const std::vector<uint32_t>& functions) {
        std::vector<uint32_t> words = {fileName, 0, 0, static_cast<uint32_t>(kind),
                                       static_cast<uint32_t>(functions.size())};
        words.insert(words.end(), functions.begin(), functions.end());
        return Record(words);
    }
    // A package record whose two further texts are none.
    uint32_t Package(uint32_t name, const std::vector<uint32_t>& files) {
        std::vector<uint32_t> words = {name, 0, 0, static_cast<uint32_t>(files.size())};
        words.insert(words.end(), files.begin(), files.end());
        return Record(words);
    }
    void SetPackage(uint32_t slot, uint32_t record) { Put(4 + 4 * slot, record); }
    // Zero words up to a body of that many words.
    void PadToWords(uint32_t words) {
        while (bytes_.size() < 4ull * words) Word(0);
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    uint32_t Here() const { return at_ + static_cast<uint32_t>(bytes_.size()); }
    void Word(uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes_.push_back(static_cast<uint8_t>(v >> (8 * k)));
    }
    void Put(size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes_[at + k] = static_cast<uint8_t>(v >> (8 * k));
    }
    uint32_t Record(const std::vector<uint32_t>& words) {
        const uint32_t offset = Here();
        for (uint32_t w : words) Word(w);
        return offset;
    }

    uint32_t at_;
    std::vector<uint8_t> bytes_;
};

// Gives the writer's file the extension chunk that `make` lays out for the offset its body lands
// at (the chunk comes before any whose size the rest of the game changes); false when the file
// cannot be built.
inline bool PlaceExtensionChunk(kwdata::DataFileWriter& writer,
                                const std::function<ExtensionChunkBytes(uint32_t bodyOffset)>& make) {
    writer.SetChunkBody("EXTN", std::vector<uint8_t>(make(0).Bytes().size()));
    std::vector<uint8_t> bytes;
    kwdata::DataFileLayout layout;
    if (!writer.Build(bytes, nullptr, &layout) || layout.Chunk("EXTN") == nullptr) return false;
    writer.SetChunkBody("EXTN", make(layout.Chunk("EXTN")->bodyOffset).Bytes());
    return true;
}

}  // namespace net_test
