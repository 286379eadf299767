// CRC32_Buffer and CRC32_String against zlib's CRC-32 (complemented: the runner keeps the
// register without the final inversion) over seeded bytes and texts (crc32_cases.py beside this
// file, run at build time).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/CRC32.h"
#include "core/tests/support/ReferenceCases.h"

namespace {
namespace KW_LOCAL {

TEST(Crc32Check, MatchesZlib) {
    const std::vector<kwtest::ReferenceCase> cases = kwtest::ReferenceCases_Read(KW_CRC32_CASES_FILE);
    ASSERT_FALSE(cases.empty()) << KW_CRC32_CASES_FILE;
    for (const kwtest::ReferenceCase& c : cases) {
        if (!kwtest::ReferenceCases_HasFields(c, 3)) continue;
        const std::string bytes = kwtest::ReferenceCases_Bytes(c.fields[1]);
        const uint32_t expected = static_cast<uint32_t>(std::strtoul(c.fields[2].c_str(), nullptr, 16));
        const uint32_t crc = c.fields[0] == "string" ? CRC32_String(bytes.c_str())
                                                     : CRC32_Buffer(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_EQ(crc, expected) << c.line;
    }
}

}  // namespace KW_LOCAL
}  // namespace
