// Zip archives written field by field, independent of the zip library: stored (uncompressed)
// entries whose headers may claim another size than the data they hold. Shared by the zip tests
// and the zip fuzz target's seeds.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kwtest {

// A stored entry whose headers give `claimed` as its size.
struct StoredEntry {
    std::string name;
    std::string data;
    uint32_t claimed;
};

inline void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A zip archive written field by field: local headers with their data, the central directory,
// its end record.
inline std::string StoredArchive(const std::vector<StoredEntry>& entries) {
    std::string out, directory;
    for (const StoredEntry& e : entries) {
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
        const uint32_t offset = static_cast<uint32_t>(out.size());
        Put32(out, 0x04034b50);
        Put16(out, 20), Put16(out, 0), Put16(out, 0), Put16(out, 0), Put16(out, 0x21);
        Put32(out, crc), Put32(out, e.claimed), Put32(out, e.claimed);
        Put16(out, static_cast<uint32_t>(e.name.size())), Put16(out, 0);
        out += e.name;
        out += e.data;
        Put32(directory, 0x02014b50);
        Put16(directory, 20), Put16(directory, 20), Put16(directory, 0), Put16(directory, 0);
        Put16(directory, 0), Put16(directory, 0x21);
        Put32(directory, crc), Put32(directory, e.claimed), Put32(directory, e.claimed);
        Put16(directory, static_cast<uint32_t>(e.name.size()));
        Put16(directory, 0), Put16(directory, 0), Put16(directory, 0), Put16(directory, 0);
        Put32(directory, 0), Put32(directory, offset);
        directory += e.name;
    }
    const uint32_t directoryAt = static_cast<uint32_t>(out.size());
    out += directory;
    Put32(out, 0x06054b50);
    Put16(out, 0), Put16(out, 0);
    Put16(out, static_cast<uint32_t>(entries.size())), Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(directory.size())), Put32(out, directoryAt), Put16(out, 0);
    return out;
}

}  // namespace kwtest
