// A data file made with the writer library, held in memory, with views of its chunks.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/DataFileView.h"
#include "tools/datafile/DataFileWriter.h"

// Keeps the bytes together with the layout the writer reported for them, so a test can look up
// offsets and patch words in place. View() only borrows the storage: the file must outlive what is
// loaded from it.
struct BuiltFile {
    std::vector<uint8_t> bytes;
    kwdata::DataFileLayout layout;

    DataFileView View() { return DataFileView{bytes.data(), bytes.size()}; }
    DataChunk Chunk(const std::string& tag) const {
        const kwdata::ChunkPlace* place = layout.Chunk(tag);
        return place != nullptr ? DataChunk{place->bodyOffset, place->length} : DataChunk{};
    }
    uint32_t Entry(const std::string& tag, size_t index) const { return layout.Entry(tag, index); }
    uint32_t U32(uint32_t at) const {
        // Goes through memcpy because an offset need not be aligned; at + 4 must stay within
        // bytes.
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    void PutU32(uint32_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
};

inline BuiltFile BuildFile(const kwdata::DataFileWriter& writer) {
    BuiltFile file;
    std::string error;
    // A failed build marks the test as failed but does not stop it.
    EXPECT_TRUE(writer.Build(file.bytes, &error, &file.layout)) << error;
    return file;
}
