// Reads back what the debugger's writers put into a reply buffer.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/IBuffer.h"

namespace debugger_test {

// Walks a cursor over the bytes written to a buffer so far, in the order they were written. A read
// that would pass the end records a test failure, moves the cursor to the end and gives a zero or
// empty value, so the test runs on.
class ReplyReader {
public:
    explicit ReplyReader(const IBuffer& buffer, int32_t at = 0)
        : data_(buffer.m_pData), end_(buffer.m_Position), at_(at) {}

    template <typename T>
    T Read() {
        T value{};
        if (at_ + static_cast<int32_t>(sizeof(T)) > end_) {
            ADD_FAILURE() << "read past the reply's end at " << at_;
            at_ = end_;
            return value;
        }
        std::memcpy(&value, data_ + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    uint32_t U32() { return Read<uint32_t>(); }
    int32_t S32() { return Read<int32_t>(); }
    float F32() { return Read<float>(); }
    double F64() { return Read<double>(); }
    uint64_t U64() { return Read<uint64_t>(); }
    // A debugger text: its length counts the terminating zero, which must be there.
    std::string Text() {
        const uint32_t length = U32();
        // The sum is made in 64 bits, so a huge length cannot wrap round and pass the check.
        if (length == 0 || at_ + static_cast<int64_t>(length) > end_) {
            ADD_FAILURE() << "bad text length " << length << " at " << at_;
            at_ = end_;
            return {};
        }
        // For "abc" the length is 4: three characters are kept and the cursor moves by four.
        std::string text(reinterpret_cast<const char*>(data_ + at_), length - 1);
        EXPECT_EQ(data_[at_ + length - 1], 0);
        at_ += static_cast<int32_t>(length);
        return text;
    }
    int32_t Position() const { return at_; }
    bool AtEnd() const { return at_ == end_; }

private:
    const uint8_t* data_;
    int32_t end_;
    int32_t at_;
};

}  // namespace debugger_test
