// buffer_md5, buffer_sha1 and buffer_base64_encode against hashlib and base64 over a table of
// seeded buffers and ranges (buffer_digest_cases.py beside this file, run at build time): fixed,
// grow and wrap buffers, offsets before, inside and past them, lengths past their ends. Each
// built-in is called by its registered name as a game calls it.
#include <cstring>
#include <string>
#include <vector>

#include "BufferTestSupport.h"
#include "core/Builtins.h"
#include "core/tests/support/BuiltinCall.h"
#include "core/tests/support/ReferenceCases.h"
#include "storage/BufferFunctions.h"

namespace {
namespace KW_LOCAL {

class BufferDigestCheck : public testing::Test {
protected:
    void SetUp() override {
        Function_FreeAll();
        InitBufferFunctions();
    }
    void TearDown() override {
        Buffer_DeleteAll();
        Function_FreeAll();
    }
    static ResultValue CallByName(const std::string& name, std::vector<DynValue> args) {
        int index = -1;
        EXPECT_TRUE(Code_Function_Find(name.c_str(), &index)) << name;
        std::vector<DynValue*> argv;
        for (DynValue& a : args) argv.push_back(&a);
        ResultValue result;
        kwtest::CallBuiltinByIndex(nullptr, nullptr, &result.value, static_cast<int>(argv.size()), index, argv.data());
        for (DynValue& a : args) DynValue_Free(&a);
        return result;
    }
};

TEST_F(BufferDigestCheck, RangesMatchHashlibAndBase64) {
    const std::vector<kwtest::ReferenceCase> cases = kwtest::ReferenceCases_Read(KW_BUFFER_DIGEST_CASES_FILE);
    ASSERT_FALSE(cases.empty()) << KW_BUFFER_DIGEST_CASES_FILE;
    for (const kwtest::ReferenceCase& c : cases) {
        SCOPED_TRACE(c.line);
        if (!kwtest::ReferenceCases_HasFields(c, 6)) continue;
        const std::string& name = c.fields[0];
        const std::string bytes = kwtest::ReferenceCases_Bytes(c.fields[2]);
        const double handle =
            CallByName("buffer_create", {RealValue(double(bytes.size())), RealValue(std::stod(c.fields[1])), RealValue(1)})
                .Real();
        IBuffer* buffer = Buffer_Get(static_cast<int32_t>(handle));
        ASSERT_NE(buffer, nullptr);
        std::memcpy(buffer->m_pData, bytes.data(), bytes.size());
        const ResultValue result =
            CallByName(name, {RealValue(handle), RealValue(std::stod(c.fields[3])), RealValue(std::stod(c.fields[4]))});
        const std::string& expected = c.fields[5];
        EXPECT_EQ(result.Text(), name == "buffer_base64_encode" ? kwtest::ReferenceCases_Bytes(expected) : expected);
        CallByName("buffer_delete", {RealValue(handle)});
    }
}

}  // namespace KW_LOCAL
}  // namespace
