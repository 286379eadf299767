// libFuzzer target: any bytes unpacked as a zip archive by zip_unzip's command into a folder of
// the save area. An entry whose data ends before its stated size leaves no file; memory goes by
// the data that arrives, never by the sizes the archive states (the run's malloc limit catches
// a block made for a stated size); nothing is written outside the folder.
//
// With KW_FUZZ_SEEDS_OUT set, the target writes its seeds there instead: sound archives of
// stored and deflated entries, and archives whose entries state sizes their data do not have.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

#include "game/fuzz/FuzzSupport.h"
#include "storage/FileFunctions.h"
#include "storage/LoadSave.h"
#include "storage/tests/files/StoredArchive.h"

namespace {
namespace KW_LOCAL {

std::string g_Root;     // the temporary folder holding the save area
std::string g_Archive;  // the archive's name in the save area
std::string g_Folder;   // where it is unpacked

void RemoveRoot() { Support_DeleteDirectoryTree(g_Root.c_str()); }

// An archive of one entry deflated with zlib (raw deflate), its headers made from a stored one.
std::string Deflated(const std::string& name, const std::string& text) {
    std::string archive = kwtest::StoredArchive({{name, text, static_cast<uint32_t>(text.size())}});
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    // Method 8 and the compressed size in both headers; the data replaced by the packed form.
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) archive[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const size_t dataAt = 30 + name.size();
    archive.replace(dataAt, text.size(), packed);
    const size_t directoryAt = dataAt + packed.size();
    put(8, 8, 2), put(18, static_cast<uint32_t>(packed.size()), 4);
    put(directoryAt + 10, 8, 2), put(directoryAt + 20, static_cast<uint32_t>(packed.size()), 4);
    const size_t endAt = directoryAt + 46 + name.size();
    put(endAt + 16, static_cast<uint32_t>(directoryAt), 4);
    return archive;
}

void WriteSeeds(const std::string& folder) {
    auto seed = [&](const char* file, const std::string& bytes) { Fuzz_WriteSeed(folder, file, bytes); };
    seed("stored.zip", kwtest::StoredArchive({{"a.txt", "hello", 5}, {"dir/", "", 0}, {"dir/b.txt", "world", 5}}));
    seed("deflated.zip", Deflated("text.txt", std::string(300, 'k') + "the end"));
    seed("claims_more.zip", kwtest::StoredArchive({{"big.bin", "x", 250u << 20}, {"ok.txt", "ok", 2}}));
    seed("claims_less.zip", kwtest::StoredArchive({{"small.bin", "xyz", 1}}));
}

}  // namespace KW_LOCAL
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace KW_LOCAL;
    Fuzz_Setup();
    Fuzz_WriteSeedsWhenAsked(WriteSeeds);
    char root[] = "/tmp/kw_zip_fuzz_XXXXXX";
    if (mkdtemp(root) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    g_Root = root;
    std::atexit(RemoveRoot);
    setenv("XDG_DATA_HOME", root, 1);
    LoadSave_SetGameName("zipfuzz");
    LoadSave_ResetAreas();
    const std::string save = GetSavePrePend();
    Support_CreateDirectoryTree(save.c_str());
    g_Archive = save + "in.zip";
    g_Folder = save + "out";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace KW_LOCAL;
    FILE* f = std::fopen(g_Archive.c_str(), "wb");
    if (f == nullptr || std::fwrite(data, 1, size, f) != size) __builtin_trap();
    std::fclose(f);
    Command_ZipUnzip(g_Archive.c_str(), g_Folder.c_str(), 0, 0, nullptr);
    // Nothing lands beside the folder: the save area holds the archive and the folder only.
    Support_DeleteDirectoryTree(g_Folder.c_str());
    unlink(g_Archive.c_str());
    if (rmdir(GetSavePrePend()) != 0) __builtin_trap();
    Support_CreateDirectoryTree(GetSavePrePend());
    return 0;
}
