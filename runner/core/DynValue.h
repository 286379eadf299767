// The script value: one tagged 16-byte record, with shared strings and copy-on-write arrays.
#pragma once
#include <cstddef>
#include <cstdint>

struct SharedText;
struct SharedArray;
struct ZUObjectBase;
class IBuffer;

enum DynValueKind : uint32_t {
    VALUE_REAL = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_ITERATOR = 14,
    VALUE_UNSET = 0xFFFFFF,
};

constexpr uint32_t KIND_MASK = 0xFFFFFFu;
constexpr uint32_t KIND_TAG_LIST = 1u << 30;  // a real that is a list handle
constexpr uint32_t KIND_TAG_MAP = 1u << 31;   // a real that is a map handle

// PropertyAttributes bits, and the owning bit of a pointer value.
constexpr uint32_t PROP_ENUMERABLE = 1;
constexpr uint32_t PROP_CONFIGURABLE = 2;
constexpr uint32_t PROP_WRITABLE = 4;
constexpr uint32_t VALUE_FLAG_OWNED = 8;

// Objects reached through an owned pointer value are deleted through this base.
struct ZUOwnedObject {
    virtual ~ZUOwnedObject() = default;
};

struct DynValue {
    union {
        double real;
        int64_t i64;
        int32_t i32;
        SharedText* str;
        SharedArray* arr;
        void* ptr;
        ZUObjectBase* obj;
        uint64_t bits;
    };
    uint32_t flags;
    uint32_t kind;

    uint32_t Kind() const { return kind & KIND_MASK; }
};
static_assert(sizeof(DynValue) == 16, "DynValue stays 16 bytes");

struct SharedText {
    char* text;      // memory-manager block with a NUL, or null
    int32_t refCount;
    int32_t length;  // bytes without the NUL
    // The bytes of the text block, its NUL included, when appending in place left room to spare
    // in it; 0 when the block holds the text and its NUL alone.
    int32_t room = 0;
    // The text's key hash (the CRC32 the maps find a text key by) once worked out; 0 until then
    // (and for a text whose hash is 0, worked out each time).
    uint32_t keyHash = 0;

    void InitFromText(const char* source);
    void InitWithCapacity(int32_t n);
    void Release();
    static void Delete(SharedText* record, bool deleteRecord);
};
SharedText* SharedText_New(const char* source);
void SharedText_Release(SharedText* record);
// A new record (one reference) of the first text followed by the second (a null record or text
// counts as empty).
SharedText* SharedText_Join(const SharedText* first, const SharedText* second);
// Appends the text of that length to the record's own text, in place: the block doubles when it
// has no room, so that a text built by appending costs in proportion to its length. Only for a
// record that nothing but its caller holds: anyone else holding it would see its text change.
// False, and nothing done, when the sum would pass the longest text a record holds.
bool SharedText_Append(SharedText* record, const char* text, int32_t length);

struct ArrayRow {
    int32_t length;    // items in use
    int32_t capacity;  // items allocated (hidden; appending is amortised)
    DynValue* items;
};

struct SharedArray {
    int32_t refCount;
    ArrayRow* rows;
    DynValue* owner;
    uint32_t visitStamp;
    int32_t rowCount;
    int32_t rowCapacity;  // hidden
};

// Row and column packed into one index: row * 32000 + column.
constexpr int32_t ARRAY_INDEX_NONE = INT32_MIN;  // 0x80000000: the whole value
constexpr int32_t ARRAY_ROW_STRIDE = 32000;
inline int32_t ArrayIndex(int32_t row, int32_t column) { return row * ARRAY_ROW_STRIDE + column; }

struct ArrayBoundsErrorRecord {
    bool failed;
    int32_t row;
    int32_t column;
    int32_t rowCount;
    int32_t rowLength;
};
extern ArrayBoundsErrorRecord ArrayBoundsError;

// Tolerance of real comparisons in compiled code (math_set_epsilon).
extern double g_MathEpsilon;

// --- making values -------------------------------------------------------------------------
inline void DynValue_SetUndefinedRaw(DynValue* v) { v->bits = 0; v->flags = 0; v->kind = VALUE_UNDEFINED; }
void DynValue_Free(DynValue* v);
void DynValue_Assign(DynValue* dest, const DynValue* src);
// Frees what the value holds and makes it the real d. Inline: every built-in variable's read
// answers through it, and a value that holds nothing to free (most do) needs no call.
inline void DynValue_SetReal(DynValue* v, double d) {
    if ((v->kind & 0xFFFFFCu) == 0 && (v->kind & 3u) != 0) DynValue_Free(v);
    v->flags = 0;
    v->kind = VALUE_REAL;
    v->real = d;
}
void DynValue_SetBool(DynValue* v, bool b);
void DynValue_SetInt32(DynValue* v, int32_t i);
void DynValue_SetInt64(DynValue* v, int64_t i);
void DynValue_SetUndefined(DynValue* v);
void DynValue_SetPointer(DynValue* v, void* p, bool owned);
void DynValue_SetString(DynValue* v, const char* text);
void DynValue_InitString(DynValue* v, const char* text);
void DynValue_SetStringTakeBuffer(DynValue* v, char* text, int32_t refCount, int32_t length);
void DynValue_NewRealArray(DynValue* result, int n, const double* values);
const char* DynValue_GetText(const DynValue* v);

inline DynValue DynValue_Real(double d) { DynValue v; v.real = d; v.flags = 0; v.kind = VALUE_REAL; return v; }
inline DynValue DynValue_Undefined() { DynValue v; DynValue_SetUndefinedRaw(&v); return v; }

SharedArray* SharedArray_Create(DynValue* owner);
SharedArray* SharedArray_Copy(SharedArray* record, DynValue* newOwner);

// --- conversions and comparisons -----------------------------------------------------------
double DynValue_ToReal(const DynValue* v);
int64_t DynValue_ToInt64(const DynValue* v);
intptr_t DynValue_ToPointer(const DynValue* v);
int DynValue_Compare(const DynValue* lhs, const DynValue* rhs, double epsilon);
bool DynValue_Equals(const DynValue* lhs, const DynValue* rhs);
int32_t DynValue_Hash(const DynValue* v);

// Decimal numbers only (no hex, inf or nan): the prefix strtod would take under that grammar.
double Text_ParseDecimal(const char* text, const char** end);

// --- text form -----------------------------------------------------------------------------
struct TextBuffer {
    char* cursor;  // on the NUL
    char* start;
    int capacity;
};
void TextBuffer_Init(TextBuffer* buffer, int capacity);
void TextBuffer_Free(TextBuffer* buffer);
void TextBuffer_Append(TextBuffer* buffer, const char* text);
void DynValue_AppendText(TextBuffer* buffer, const DynValue* v);

// The script-object model appends an object's text form (its toString); installed by it.
using ObjectTextHook = void (*)(TextBuffer* buffer, ZUObjectBase* object, uint32_t passBase, uint32_t counter);
void DynValue_SetObjectTextHook(ObjectTextHook hook);

// --- elements ------------------------------------------------------------------------------
bool DynValue_ReadElement(DynValue* result, DynValue* source, int32_t index);
void DynValue_WriteElement(DynValue* dest, const DynValue* src, int32_t index);
void SharedArray_StoreElement(DynValue* dest, const DynValue* src, int32_t index);
DynValue* DynValue_ArrayElementForWrite(DynValue* v, int32_t index);

// --- byte forms ----------------------------------------------------------------------------
void DynValue_Save(const DynValue* v, IBuffer* buffer);
// False when the data is damaged: cut short, a count the bytes left cannot hold, or arrays
// nested too deep. The value then holds what was read before the damage.
bool DynValue_Load(DynValue* v, IBuffer* buffer);
void DynValue_WriteToBuffer(const DynValue* v, IBuffer* buffer);

// --- texts through the memory manager ------------------------------------------------------
char* String_Duplicate(const char* text);
char* String_DuplicateWithLength(const char* text, int32_t* length);
char* String_Concat(const char* a, const char* b);
int32_t String_BoundedLength(const char* data, int32_t n);

void* CodeMain_Alloc(size_t size);
void* CodeMain_ReAlloc(void* p, size_t size);
void CodeMain_Free(void* p);
void VMExec_Free(void* p);
void CodeMain_NoOp();
