// The text forms of the data structures: stacks, queues, lists, priority queues and grids
// write a little-endian byte record as upper-case hexadecimal digits; maps have a text form
// of their own ("type:key:value" entries separated by commas).
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "core/DynValue.h"

constexpr int32_t DS_TEXT_VERSION_STACK = 101;
constexpr int32_t DS_TEXT_VERSION_QUEUE = 201;
constexpr int32_t DS_TEXT_VERSION_LIST = 301;
constexpr int32_t DS_TEXT_VERSION_PRIORITY = 501;
constexpr int32_t DS_TEXT_VERSION_GRID = 601;

// Arrays nested deeper than this in a stored text are refused.
constexpr int32_t DS_TEXT_MAX_DEPTH = 256;
// A record may be short of the values its counts announce by at most this many values
// (they read as the real 0); larger counts are refused.
constexpr int64_t DS_TEXT_MISSING_VALUES = 65536;

// Builds a record.
class DSRecordWriter {
public:
    void Int32(int32_t v);
    void Real(double v);
    void Value(const DynValue* v);
    // The record as hexadecimal text (a memory-manager block the caller owns).
    char* ToHexText() const;

private:
    void Bytes(const void* p, size_t n);
    std::vector<uint8_t> m_Bytes;
    std::vector<const void*> m_ArrayPath;  // arrays being written (a cycle writes no rows)
};

// Reads a record decoded from hexadecimal text. Reads past the end give 0. Values are read
// into raw slots; a refused read (negative counts, more values than one read may make,
// arrays nested too deep) answers false.
class DSRecordReader {
public:
    explicit DSRecordReader(const char* text);
    int32_t Int32();
    double Real();
    bool Value(DynValue* out, bool legacy);
    // Reserves room for n more values of this read; false when n is negative or too many.
    bool Reserve(int64_t n);

private:
    bool ValueAt(DynValue* out, bool legacy, int32_t depth);
    std::vector<uint8_t> m_Bytes;
    size_t m_Position = 0;
    int64_t m_Budget;
};

// A fresh cleared memory-manager block of n values (null for 0).
DynValue* DS_AllocValues(int64_t n);
// Releases n values and frees the block.
void DS_FreeValues(DynValue* values, int64_t n);
