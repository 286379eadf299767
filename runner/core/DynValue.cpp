/*
 * Implements the life cycle of script values: counted references to texts and arrays, copying on
 * write, conversion, comparison, hashing, printing and element access. Setters free the old
 * content before storing the new, and assignment adds a reference to a text or array instead of
 * copying it. An array record also notes one value as its owner, which decides whether a write
 * happens in place or on a fresh copy. Element writes first make the array writable, then grow its
 * rows, then store. Printing shares visit counters across nested calls so that an array is
 * expanded once per pass.
 */
#include "core/DynValue.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/CRC32.h"
#include "core/MemoryManager.h"
#include "core/NumberText.h"
#include "core/RuntimeError.h"
#include "core/Thread.h"

// Holds the latest failure alone, because each out-of-range access overwrites the previous one.
ArrayBoundsErrorRecord ArrayBoundsError = {false, 0, 0, 0, 0};
double g_MathEpsilon = 1e-10;

namespace {
namespace KW_LOCAL {

// Visit bookkeeping of the text form: a container already printed in this pass is skipped.
uint32_t g_TextVisitCounter = 0;
// Nesting level of the text form; 0 means the next call starts a new pass.
uint32_t g_TextDepth = 0;
// Counter value at the start of the current pass. A container stamped with this value or a higher
// one was already printed in the pass.
uint32_t g_TextPassBase = 0;
ObjectTextHook g_ObjectTextHook = nullptr;

// Kinds 0 to 3 have no bits left under this mask, so reals pass as well and fall through the
// switch in DynValue_Free. VALUE_UNDEFINED is 5, keeps bit 4 and is turned away. The list and map
// tag bits lie above the mask and have no effect.
inline bool OwnsSomething(const DynValue* v) { return (v->kind & 0xFFFFFCu) == 0; }

// Text records the game thread let go of, kept to be made again: a script that makes and drops
// texts in a loop then takes no trip to the heap for their records. Only the game thread uses
// the list; records let go of elsewhere, or when the list is full, are deleted, and every record
// in it came from `new`, so any thread may delete one it is given later.
constexpr int32_t KEPT_RECORDS = MEMORY_OWNERS_KEEP_RECORDS ? 256 : 0;
// The length falls back to 1 when keeping is switched off, since C++ has no arrays of length 0.
SharedText* g_KeptRecords[KEPT_RECORDS > 0 ? KEPT_RECORDS : 1];
int32_t g_KeptRecordCount = 0;

// A record whose fields the caller sets.
inline SharedText* NewRecord() {
    // A reused record still has its old count, length, room and hash, so the caller must set each
    // field.
    if (KEPT_RECORDS > 0 && g_OnGameThread && g_KeptRecordCount > 0) return g_KeptRecords[--g_KeptRecordCount];
    return new SharedText;
}

// The text block must already be freed, because a kept record is later handed out without looking
// at its old text.
inline void DeleteRecord(SharedText* record) {
    if (KEPT_RECORDS > 0 && g_OnGameThread && g_KeptRecordCount < KEPT_RECORDS) {
        g_KeptRecords[g_KeptRecordCount++] = record;
        return;
    }
    delete record;
}

// Index 64005 gives row 2, column 5. Division rounds toward zero, so a negative index makes the
// row, the column or both negative: -1 gives row 0, column -1, and -32000 gives row -1, column 0.
// Callers therefore test both parts.
void SplitIndex(int32_t index, int32_t* row, int32_t* column) {
    *row = index / ARRAY_ROW_STRIDE;
    *column = index % ARRAY_ROW_STRIDE;
}

// A rowLength of -1 says that the row itself does not exist, as opposed to 0 for an empty row.
void FillBoundsError(int32_t row, int32_t column, int32_t rowCount, int32_t rowLength) {
    ArrayBoundsError.failed = true;
    ArrayBoundsError.row = row;
    ArrayBoundsError.column = column;
    ArrayBoundsError.rowCount = rowCount;
    ArrayBoundsError.rowLength = rowLength;
}

// Ignores the reference count, so the caller must have dropped the last reference. Nested arrays
// and texts are released through DynValue_Free, which can come back here for an inner array.
void FreeArrayRecord(SharedArray* record) {
    for (int32_t r = 0; r < record->rowCount; ++r) {
        ArrayRow& row = record->rows[r];
        for (int32_t c = 0; c < row.length; ++c) {
            DynValue_Free(&row.items[c]);
            DynValue_SetUndefinedRaw(&row.items[c]);
        }
        MEM_FREE(row.items);
        row.items = nullptr;
    }
    MEM_FREE(record->rows);
    MEM_FREE(record);
}

// Grows the row table to hold `rows` rows; capacity doubles so appending rows is amortised.
void EnsureRows(SharedArray* record, int32_t rows) {
    // With capacity 4, asking for 9 rows doubles to 8 and then 16. The count is 64-bit so that
    // doubling cannot overflow before the loop ends.
    if (rows > record->rowCapacity) {
        int64_t capacity = record->rowCapacity > 0 ? record->rowCapacity : 1;
        while (capacity < rows) capacity *= 2;
        // The table may move, so any ArrayRow pointer taken earlier is stale afterwards. Added
        // rows rely on the memory manager's clearing to start with length 0 and no items.
        record->rows = static_cast<ArrayRow*>(MEM_REALLOC(record->rows, static_cast<size_t>(capacity) * sizeof(ArrayRow)));
        record->rowCapacity = static_cast<int32_t>(capacity);
    }
    if (rows > record->rowCount) record->rowCount = rows;
}

// Grows a row to `length` items. Items past the length stay all-zero (the real 0) because the
// memory manager clears what it adds and nothing writes beyond a row's length.
void EnsureColumns(ArrayRow* row, int32_t length) {
    // Storing column 5 in a row of capacity 4 asks for length 6 and gets capacity 8. The items may
    // move, so item pointers taken earlier are stale.
    if (length > row->capacity) {
        int64_t capacity = row->capacity > 0 ? row->capacity : 1;
        while (capacity < length) capacity *= 2;
        row->items = static_cast<DynValue*>(MEM_REALLOC(row->items, static_cast<size_t>(capacity) * sizeof(DynValue)));
        row->capacity = static_cast<int32_t>(capacity);
    }
    if (length > row->length) row->length = length;
}

// Makes `v` an array whose record it may write into (copy-on-write).
void MakeWritableArray(DynValue* v) {
    // Anything that is not an array is dropped and replaced by a new empty one, which is how
    // writing an element turns a plain value into an array.
    if (v->Kind() != VALUE_ARRAY) {
        DynValue_Free(v);
        DynValue_SetUndefinedRaw(v);
        v->kind = VALUE_ARRAY;
        v->arr = nullptr;
    }
    SharedArray* record = v->arr;
    if (!record) {
        v->arr = SharedArray_Create(v);
        return;
    }
    // A copy is made when the record is shared and belongs to another value or to none. The owner
    // itself writes in place even while others hold references, and so does a sole holder. The
    // count was above 1, so lowering it cannot leave the old record without a holder.
    if (record->owner != v && record->refCount > 1) {
        SharedArray* copy = SharedArray_Copy(record, v);
        record->refCount--;
        v->arr = copy;
        return;
    }
    // An unowned record that gets this far has a single reference, since a shared one was copied
    // above, so v can claim it.
    if (!record->owner) record->owner = v;
}

// Declared separately to carry the attribute, which lets the compiler check the arguments against
// the format.
void AppendFormatted(TextBuffer* buffer, int fieldSize, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Output longer than fieldSize - 1 bytes is cut off. fieldSize must not exceed the 512 bytes of
// the local array.
void AppendFormatted(TextBuffer* buffer, int fieldSize, const char* format, ...) {
    char field[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(field, static_cast<size_t>(fieldSize), format, args);
    va_end(args);
    TextBuffer_Append(buffer, field);
}

// Prints one value. Elements go back through DynValue_AppendText rather than straight here, so
// that the depth and visit counters stay right.
void AppendTextInner(TextBuffer* buffer, const DynValue* v) {
    switch (v->Kind()) {
    case VALUE_REAL: {
        char field[kNumberTextRoom];
        NumberText_Real(v->real, field);
        TextBuffer_Append(buffer, field);
        break;
    }
    case VALUE_STRING:
        if (v->str && v->str->text) TextBuffer_Append(buffer, v->str->text);
        break;
    // Rows of texts (a, b) and (c) print as "{ { a,b }, { c },  }": each row, the last included,
    // is followed by a comma and a space, and texts get no quotes.
    case VALUE_ARRAY: {
        TextBuffer_Append(buffer, "{ ");
        SharedArray* record = v->arr;
        // A stamp at or above the pass base means the array was met earlier in this pass, so only
        // its outer braces are printed. This ends the recursion for an array that contains itself,
        // and also shortens a second mention of the same array side by side.
        if (record && record->visitStamp < g_TextPassBase) {
            record->visitStamp = g_TextVisitCounter;
            for (int32_t r = 0; r < record->rowCount; ++r) {
                TextBuffer_Append(buffer, "{ ");
                const ArrayRow& row = record->rows[r];
                for (int32_t c = 0; c < row.length; ++c) {
                    if (c > 0) TextBuffer_Append(buffer, ",");
                    DynValue_AppendText(buffer, &row.items[c]);
                }
                TextBuffer_Append(buffer, " }, ");
            }
        }
        TextBuffer_Append(buffer, " }");
        break;
    }
    case VALUE_PTR:
        AppendFormatted(buffer, 256, "%p", v->ptr);
        break;
    case VALUE_UNDEFINED:
        TextBuffer_Append(buffer, "undefined");
        break;
    case VALUE_INT32:
    case VALUE_INT64: {
        char field[kIntegerTextRoom];
        // A 32-bit integer is widened first, so one number routine serves both kinds.
        NumberText_Integer(v->Kind() == VALUE_INT32 ? v->i32 : v->i64, field);
        TextBuffer_Append(buffer, field);
        break;
    }
    case VALUE_BOOL:
        // A bool keeps its value in the real field, as 0.0 or 1.0.
        TextBuffer_Append(buffer, v->real == 0.0 ? "0" : "1");
        break;
    case VALUE_OBJECT:
        // A null object prints "null", while a real object adds nothing until a hook is installed.
        if (!v->obj) {
            TextBuffer_Append(buffer, "null");
        } else if (g_ObjectTextHook) {
            g_ObjectTextHook(buffer, v->obj, g_TextPassBase, g_TextVisitCounter);
        }
        break;
    default:
        break;
    }
}

}  // namespace KW_LOCAL
}  // namespace

// --- shared texts --------------------------------------------------------------------------

void SharedText::InitFromText(const char* source) {
    // Overwrites the fields without freeing anything, so the record must not hold a text yet. A
    // null source gives a null text, which stays distinct from an empty one.
    refCount = 1;
    room = 0;
    keyHash = 0;
    if (!source) {
        text = nullptr;
        length = 0;
        return;
    }
    size_t n = std::strlen(source);
    text = static_cast<char*>(MEM_ALLOC_NOCLEAR(n + 1));
    std::memcpy(text, source, n + 1);
    length = static_cast<int32_t>(n);
}

// Reserves n bytes plus the NUL and writes only the NUL; the caller must fill the n bytes before
// the text is read.
void SharedText::InitWithCapacity(int32_t n) {
    refCount = 1;
    room = 0;
    keyHash = 0;
    length = n;
    text = static_cast<char*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(n) + 1));
    text[n] = '\0';
}

void SharedText::Release() {
    if (--refCount <= 0) Delete(this, true);
}

// With deleteRecord false, only the text block goes and the record stays with the caller. The text
// pointer is cleared before the record can enter the kept list.
void SharedText::Delete(SharedText* record, bool deleteRecord) {
    MEM_FREE(record->text);
    record->text = nullptr;
    if (deleteRecord) KW_LOCAL::DeleteRecord(record);
}

// The one reference of the new record belongs to the caller, who must release it or hand it to a
// value.
SharedText* SharedText_New(const char* source) {
    SharedText* record = KW_LOCAL::NewRecord();
    record->InitFromText(source);
    return record;
}

void SharedText_Release(SharedText* record) {
    if (record) record->Release();
}

// Both inputs are only read, so the same record may be passed twice. Joining "ab" and "cde"
// reserves 5 bytes, copies to offsets 0 and 2, and relies on InitWithCapacity for the NUL at
// offset 5.
SharedText* SharedText_Join(const SharedText* first, const SharedText* second) {
    const int32_t a = first && first->text ? first->length : 0;
    const int32_t b = second && second->text ? second->length : 0;
    SharedText* record = KW_LOCAL::NewRecord();
    record->InitWithCapacity(a + b);
    if (a > 0) std::memcpy(record->text, first->text, static_cast<size_t>(a));
    if (b > 0) std::memcpy(record->text + a, second->text, static_cast<size_t>(b));
    return record;
}

// The text must not point into the record's own block: when that block is replaced it is freed
// before the new bytes are copied. Sums are 64-bit so that the limit test itself cannot overflow.
bool SharedText_Append(SharedText* record, const char* text, int32_t length) {
    // The longest text a record holds: its length and block size are 32-bit counts.
    constexpr int64_t kLongest = 0x7FFFFFFE;
    const int64_t had = record->text ? record->length : 0;
    const int64_t total = had + length;
    if (total > kLongest) return false;
    // A room of 0 means an exact fit, so the block size is then taken as the length plus the NUL.
    const int64_t block = record->text ? std::max<int64_t>(record->room, had + 1) : 0;
    if (total + 1 > block) {
        // Appending 3 bytes to a 5-byte text with no spare room needs 9 bytes against a block of
        // 6, and gets max(9, 2 * 6 + 16) = 28. The following 19 bytes then fit without another
        // move.
        const int64_t grown = std::min<int64_t>(std::max<int64_t>(total + 1, 2 * block + 16), kLongest + 1);
        char* moved = static_cast<char*>(MEM_ALLOC_NOCLEAR(static_cast<size_t>(grown)));
        if (had > 0) std::memcpy(moved, record->text, static_cast<size_t>(had));
        if (record->text) MEM_FREE(record->text);
        record->text = moved;
        record->room = static_cast<int32_t>(grown);
    }
    if (length > 0) std::memcpy(record->text + had, text, static_cast<size_t>(length));
    record->text[total] = '\0';
    record->length = static_cast<int32_t>(total);
    // The text has changed, so a hash worked out earlier no longer belongs to it.
    record->keyHash = 0;
    return true;
}

// --- freeing and copying -------------------------------------------------------------------

void DynValue_Free(DynValue* v) {
    // Releases the payload but leaves the kind as it was; callers set a new kind or reset the
    // value afterwards. The kind must be initialised, because it decides what gets released.
    if (!KW_LOCAL::OwnsSomething(v)) return;
    switch (v->kind & KIND_MASK) {
    case VALUE_STRING:
        if (v->str) v->str->Release();
        v->str = nullptr;
        break;
    case VALUE_ARRAY: {
        SharedArray* record = v->arr;
        if (!record) break;
        record->refCount--;
        // The owner pointer is not a counted reference, so it is cleared here before it can
        // outlive the value. If other holders remain, one of them can become the owner later.
        if (record->owner == v) record->owner = nullptr;
        if (record->refCount <= 0) KW_LOCAL::FreeArrayRecord(record);
        v->arr = nullptr;
        break;
    }
    case VALUE_PTR:
        // The pointer must have come from a ZUOwnedObject, whose virtual destructor runs here.
        // Clearing it makes a second free do nothing.
        if ((v->flags & VALUE_FLAG_OWNED) && v->ptr) {
            delete static_cast<ZUOwnedObject*>(v->ptr);
            v->ptr = nullptr;
        }
        break;
    default:
        break;
    }
}

// Copies the value and shares its text or array by count. dest must be initialised, since its old
// content is released.
void DynValue_Assign(DynValue* dest, const DynValue* src) {
    if (dest == src) return;
    // Take the source's content before freeing: the source may live inside what dest owns.
    DynValue copy = *src;
    // The new reference is counted before dest is freed, because dest may hold the last other
    // reference to the same record.
    switch (copy.Kind()) {
    case VALUE_STRING:
        if (copy.str) copy.str->refCount++;
        break;
    case VALUE_ARRAY:
        if (copy.arr) copy.arr->refCount++;
        break;
    default:
        break;
    }
    DynValue_Free(dest);
    // The whole kind word is copied, so the list and map tags of a real travel with it.
    dest->kind = copy.kind;
    dest->flags = copy.flags;
    switch (copy.Kind()) {
    case VALUE_REAL:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_STRING:
        dest->bits = copy.bits;
        break;
    case VALUE_ARRAY:
        dest->arr = copy.arr;
        // The first value to receive an unowned array becomes its owner; an existing owner is left
        // alone, so dest copies the array on its first write while it is shared.
        if (copy.arr && !copy.arr->owner) copy.arr->owner = dest;
        break;
    case VALUE_PTR:
    case VALUE_OBJECT:
    case VALUE_ITERATOR:
        dest->ptr = copy.ptr;
        break;
    case VALUE_INT32:
        // Clears the upper half of the payload, which the 32-bit store would leave holding old
        // bytes.
        dest->bits = 0;
        dest->i32 = copy.i32;
        break;
    default:
        dest->bits = 0;
        break;
    }
}

void DynValue_SetBool(DynValue* v, bool b) {
    DynValue_Free(v);
    v->flags = 0;
    v->kind = VALUE_BOOL;
    v->real = b ? 1.0 : 0.0;
}

void DynValue_SetInt32(DynValue* v, int32_t i) {
    DynValue_Free(v);
    v->bits = 0;
    v->flags = 0;
    v->kind = VALUE_INT32;
    v->i32 = i;
}

void DynValue_SetInt64(DynValue* v, int64_t i) {
    DynValue_Free(v);
    v->flags = 0;
    v->kind = VALUE_INT64;
    v->i64 = i;
}

void DynValue_SetUndefined(DynValue* v) {
    DynValue_Free(v);
    DynValue_SetUndefinedRaw(v);
}

// With owned set, p must point to a ZUOwnedObject, as freeing the value deletes it through that
// base. p must not be the object v already owns, because that one is deleted first.
void DynValue_SetPointer(DynValue* v, void* p, bool owned) {
    DynValue_Free(v);
    v->flags = owned ? VALUE_FLAG_OWNED : 0;
    v->kind = VALUE_PTR;
    v->ptr = p;
}

// For memory that holds no value yet: nothing is freed, so calling it on a live text or array
// would leak its reference.
void DynValue_InitString(DynValue* v, const char* text) {
    v->flags = 0;
    v->kind = VALUE_STRING;
    v->str = SharedText_New(text);
}

void DynValue_SetString(DynValue* v, const char* text) {
    // Copy first: the text may belong to the value being overwritten.
    SharedText* record = SharedText_New(text);
    DynValue_Free(v);
    DynValue_SetUndefinedRaw(v);
    v->kind = VALUE_STRING;
    v->str = record;
}

// Adopts the buffer without copying, so it must be a memory-manager block with a NUL at the given
// length. The caller also chooses the starting reference count, and v accounts for one of those
// references.
void DynValue_SetStringTakeBuffer(DynValue* v, char* text, int32_t refCount, int32_t length) {
    SharedText* record = KW_LOCAL::NewRecord();
    record->text = text;
    record->refCount = refCount;
    record->length = length;
    record->room = 0;
    record->keyHash = 0;
    DynValue_Free(v);
    DynValue_SetUndefinedRaw(v);
    v->kind = VALUE_STRING;
    v->str = record;
}

// The pointer is borrowed from the record and lasts only as long as the record keeps that block.
// Null means either not a text or a text without characters stored.
const char* DynValue_GetText(const DynValue* v) {
    if (v->Kind() != VALUE_STRING || !v->str) return nullptr;
    return v->str->text;
}

// Builds one row of n reals. With n of 0 or less the result is still an array, but has no rows.
void DynValue_NewRealArray(DynValue* result, int n, const double* values) {
    DynValue_Free(result);
    DynValue_SetUndefinedRaw(result);
    result->kind = VALUE_ARRAY;
    result->arr = SharedArray_Create(result);
    if (n <= 0) return;
    KW_LOCAL::EnsureRows(result->arr, 1);
    ArrayRow* row = &result->arr->rows[0];
    KW_LOCAL::EnsureColumns(row, n);
    // The items are fresh zeroed memory, so they are filled directly with nothing to free.
    for (int i = 0; i < n; ++i) {
        row->items[i].real = values[i];
        row->items[i].flags = 0;
        row->items[i].kind = VALUE_REAL;
    }
}

// The record starts with one reference, which the caller must store in a value. The owner is noted
// but does not add to the count.
SharedArray* SharedArray_Create(DynValue* owner) {
    auto* record = static_cast<SharedArray*>(MEM_ALLOC(sizeof(SharedArray)));
    record->refCount = 1;
    record->rows = nullptr;
    record->owner = owner;
    record->visitStamp = 0;
    record->rowCount = 0;
    record->rowCapacity = 0;
    return record;
}

// Copies rows and items one level deep: texts and inner arrays are shared by count, and an inner
// array is copied in turn when it is written through the new record. The source's own count is
// left to the caller.
SharedArray* SharedArray_Copy(SharedArray* record, DynValue* newOwner) {
    SharedArray* copy = SharedArray_Create(newOwner);
    if (record->rowCount <= 0) return copy;
    KW_LOCAL::EnsureRows(copy, record->rowCount);
    for (int32_t r = 0; r < record->rowCount; ++r) {
        const ArrayRow& from = record->rows[r];
        ArrayRow& to = copy->rows[r];
        // An empty row keeps its place in the table, so later rows do not shift.
        if (from.length <= 0) continue;
        KW_LOCAL::EnsureColumns(&to, from.length);
        for (int32_t c = 0; c < from.length; ++c) {
            DynValue_SetUndefinedRaw(&to.items[c]);
            DynValue_Assign(&to.items[c], &from.items[c]);
        }
    }
    return copy;
}

// --- conversions ---------------------------------------------------------------------------

double Text_ParseDecimal(const char* text, const char** end) {
    // Finds the longest decimal prefix by hand, so that forms strtod would also accept are left
    // out. " 12.5e3kg" gives 12500 with end at "kg", while "0x1F" gives 0 with end at "x".
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    const char* digits = p;
    while (*p >= '0' && *p <= '9') ++p;
    bool any = p != digits;
    if (*p == '.') {
        ++p;
        const char* fraction = p;
        while (*p >= '0' && *p <= '9') ++p;
        any = any || p != fraction;
    }
    // A sign or a dot without digits is no number: end goes back to the very start, before any
    // skipped spaces, which lets a caller tell this from a real 0.
    if (!any) {
        if (end) *end = text;
        return 0.0;
    }
    if (*p == 'e' || *p == 'E') {
        // The exponent is taken only when a digit follows it, so "2e+" yields 2 and leaves end on
        // the "e".
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (*q >= '0' && *q <= '9') {
            while (*q >= '0' && *q <= '9') ++q;
            p = q;
        }
    }
    // Hand strtod only the decimal prefix found above.
    size_t n = static_cast<size_t>(p - start);
    // Prefixes of up to 127 characters use the stack; longer ones go to the heap and are freed
    // below.
    char small[128];
    char* copy = n < sizeof(small) ? small : static_cast<char*>(std::malloc(n + 1));
    std::memcpy(copy, start, n);
    copy[n] = '\0';
    double d = std::strtod(copy, nullptr);
    if (copy != small) std::free(copy);
    if (end) *end = p;
    return d;
}

double DynValue_ToReal(const DynValue* v) {
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return v->real;
    case VALUE_STRING:
        if (!v->str || !v->str->text) return 0.0;
        return Text_ParseDecimal(v->str->text, nullptr);
    case VALUE_PTR: {
        // A double holds whole numbers exactly up to 2^53, so 9007199254740993 would become
        // 9007199254740992. Converting back exposes such a change.
        double d = static_cast<double>(reinterpret_cast<uintptr_t>(v->ptr));
        if (static_cast<uintptr_t>(d) != reinterpret_cast<uintptr_t>(v->ptr))
            Runtime_Error("%s conversion results in loss of data", g_CurrentFunctionName);
        return d;
    }
    case VALUE_INT32:
        return static_cast<double>(v->i32);
    case VALUE_INT64: {
        double d = static_cast<double>(v->i64);
        // The range test must come first: the largest int64 rounds up to 2^63 as a double, and
        // casting that back is undefined in C++.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || static_cast<int64_t>(d) != v->i64)
            Runtime_Error("%s conversion results in loss of data", g_CurrentFunctionName);
        return d;
    }
    default:
        Runtime_Error("%s argument incorrect type", g_CurrentFunctionName);
        return 0.0;
    }
}

namespace {
namespace KW_LOCAL {
// Drops the fraction toward zero, so -2.7 gives -2. NaN and values outside the range are caught
// beforehand because casting them is undefined; they give INT64_MIN.
int64_t TruncateToInt64(double d) {
    if (std::isnan(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(d);
}
}  // namespace KW_LOCAL
}  // namespace

int64_t DynValue_ToInt64(const DynValue* v) {
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return KW_LOCAL::TruncateToInt64(v->real);
    case VALUE_STRING:
        if (!v->str || !v->str->text) return 0;
        // Reads leading whole digits only, so "1e3" gives 1 here but 1000 through DynValue_ToReal.
        // strtoll clamps numbers that are too large to the int64 limits.
        return std::strtoll(v->str->text, nullptr, 10);
    case VALUE_PTR:
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(v->ptr));
    case VALUE_INT32:
        return v->i32;
    case VALUE_INT64:
        return v->i64;
    default:
        Runtime_Error("%s argument incorrect type", g_CurrentFunctionName);
        return 0;
    }
}

intptr_t DynValue_ToPointer(const DynValue* v) {
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return static_cast<intptr_t>(KW_LOCAL::TruncateToInt64(v->real));
    case VALUE_STRING:
        if (!v->str || !v->str->text) return 0;
        // Texts are read as hexadecimal here, so "10" gives 16, unlike in the other conversions.
        return static_cast<intptr_t>(std::strtoull(v->str->text, nullptr, 16));
    case VALUE_PTR:
        return reinterpret_cast<intptr_t>(v->ptr);
    case VALUE_INT32:
        // Going through uint32_t fills the upper half with zeros: -1 becomes 0xFFFFFFFF on a
        // 64-bit platform instead of all ones.
        return static_cast<intptr_t>(static_cast<uint32_t>(v->i32));
    case VALUE_INT64:
        return static_cast<intptr_t>(v->i64);
    default:
        Runtime_Error("%s argument incorrect type", g_CurrentFunctionName);
        return 0;
    }
}

// --- comparisons ---------------------------------------------------------------------------

namespace {
namespace KW_LOCAL {

// Subtracts in double precision and then rounds the difference to single. The test is strict, so
// epsilon must be above 0 for equal numbers to give 0.
int CompareSingle(float lhs, double rhs, double epsilon) {
    float difference = static_cast<float>(static_cast<double>(lhs) - rhs);
    float magnitude = std::fabs(difference);
    if (epsilon > static_cast<double>(magnitude)) return 0;
    return difference < 0.0f ? -1 : 1;
}

// Compares instead of subtracting, since the difference of two distant int64 values can overflow.
int Sign64(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace KW_LOCAL
}  // namespace

// Returns -1, 0 or 1. The kind pairs are tested in turn, and each pair picks its own precision;
// epsilon matters only where a real or bool meets a real or bool, or an int32 meets a real.
int DynValue_Compare(const DynValue* lhs, const DynValue* rhs, double epsilon) {
    using namespace KW_LOCAL;
    uint32_t lk = lhs->Kind();
    uint32_t rk = rhs->Kind();
    auto isRealish = [](uint32_t k) { return k == VALUE_REAL || k == VALUE_BOOL; };
    if (isRealish(lk) && isRealish(rk)) {
        // Both sides are narrowed to single precision before subtracting, so 16777217 and 16777216
        // count as equal for any positive epsilon.
        float l = static_cast<float>(lhs->real);
        float r = static_cast<float>(rhs->real);
        float difference = l - r;
        float magnitude = std::fabs(difference);
        if (epsilon > static_cast<double>(magnitude)) return 0;
        return difference < 0.0f ? -1 : 1;
    }
    if (lk == VALUE_INT32 && rk == VALUE_REAL)
        return CompareSingle(static_cast<float>(lhs->i32), rhs->real, epsilon);
    if (lk == VALUE_REAL && rk == VALUE_INT32) {
        // Mirrors CompareSingle with the integer on the right: it is the integer that is rounded
        // to single precision, while the real keeps its full precision until after the
        // subtraction.
        float difference = static_cast<float>(lhs->real - static_cast<double>(static_cast<float>(rhs->i32)));
        if (epsilon > static_cast<double>(std::fabs(difference))) return 0;
        return difference < 0.0f ? -1 : 1;
    }
    if (lk == VALUE_BOOL && rk == VALUE_INT32) return Sign64(static_cast<int32_t>(lhs->real), rhs->i32);
    if (lk == VALUE_INT32 && rk == VALUE_BOOL) return Sign64(lhs->i32, static_cast<int32_t>(rhs->real));
    auto isInt = [](uint32_t k) { return k == VALUE_INT32 || k == VALUE_INT64; };
    auto intOf = [](const DynValue* v) -> int64_t { return v->Kind() == VALUE_INT32 ? v->i32 : v->i64; };
    if (isInt(lk) && isInt(rk)) return Sign64(intOf(lhs), intOf(rhs));
    // The real loses its fraction first, so int64 3 and real 3.7 compare as equal.
    if (lk == VALUE_INT64 && isRealish(rk)) return Sign64(lhs->i64, TruncateToInt64(rhs->real));
    if (isRealish(lk) && rk == VALUE_INT64) return Sign64(TruncateToInt64(lhs->real), rhs->i64);
    if (lk == VALUE_STRING && rk == VALUE_STRING) {
        if (!lhs->str || !rhs->str) return 1;
        // A null text counts as empty here, whereas DynValue_Equals tells the two apart.
        const char* a = lhs->str->text ? lhs->str->text : "";
        const char* b = rhs->str->text ? rhs->str->text : "";
        int c = std::strcmp(a, b);
        return c < 0 ? -1 : (c == 0 ? 0 : 1);
    }
    if (lk == VALUE_PTR && rk == VALUE_PTR) {
        uintptr_t a = reinterpret_cast<uintptr_t>(lhs->ptr);
        uintptr_t b = reinterpret_cast<uintptr_t>(rhs->ptr);
        if (a == b) return 0;
        return a < b ? 1 : -1;
    }
    if (lk == VALUE_UNDEFINED && rk == VALUE_UNDEFINED) return 0;
    // Pairs without a rule end here, two arrays or two objects included, even when they are the
    // same one. The result only says that they differ and gives no usable order.
    return lk != VALUE_REAL ? 1 : -1;
}

// Kinds must match exactly, so a bool 1 and a real 1 are not equal. Tag bits are masked off and do
// not count.
bool DynValue_Equals(const DynValue* lhs, const DynValue* rhs) {
    uint32_t k = lhs->Kind();
    if (k != rhs->Kind()) return false;
    switch (k) {
    case VALUE_REAL:
    case VALUE_BOOL:
        return std::fabs(lhs->real - rhs->real) <= g_MathEpsilon;
    case VALUE_STRING:
        if (lhs->str == rhs->str) return true;
        if (!lhs->str || !rhs->str) return false;
        if (!lhs->str->text || !rhs->str->text) return lhs->str->text == rhs->str->text;
        return std::strcmp(lhs->str->text, rhs->str->text) == 0;
    case VALUE_UNDEFINED:
        return true;
    case VALUE_ARRAY:
        if (lhs->arr == rhs->arr) return true;
        if (!lhs->arr || !rhs->arr) return false;
        // Arrays are compared by identity of their row table, not by content. Two separate records
        // that never had a row both hold a null table and so are equal.
        return lhs->arr->rows == rhs->arr->rows;
    case VALUE_PTR:
    case VALUE_OBJECT:
        return lhs->ptr == rhs->ptr;
    case VALUE_INT32:
        return lhs->i32 == rhs->i32;
    case VALUE_INT64:
        return lhs->i64 == rhs->i64;
    default:
        return false;
    }
}

int32_t DynValue_Hash(const DynValue* v) {
    switch (v->Kind()) {
    case VALUE_REAL: {
        double d = v->real;
        // Keeps the cast within the int32 range, where it is defined; NaN and everything outside
        // share one hash. Inside it the fraction is dropped, so 2.1 and 2.9 both hash to 2.
        if (std::isnan(d) || d >= 2147483648.0 || d < -2147483648.0) return INT32_MIN;
        return static_cast<int32_t>(d);
    }
    case VALUE_STRING:
        if (!v->str) return 0;
        return static_cast<int32_t>(CRC32_String(v->str->text));
    case VALUE_ARRAY:
        // Uses the row table's address, in line with DynValue_Equals. The hash changes when
        // growing the rows moves the table, and changing an item leaves it alone.
        return v->arr ? static_cast<int32_t>(reinterpret_cast<uintptr_t>(v->arr->rows)) : 0;
    case VALUE_UNDEFINED:
        return 0;
    default:
        // Only the low half of the payload counts, so int64 values 1 and 4294967297 share the hash
        // 1.
        return static_cast<int32_t>(v->bits & 0xFFFFFFFFu);
    }
}

// --- text form -----------------------------------------------------------------------------

void TextBuffer_Init(TextBuffer* buffer, int capacity) {
    // At least one byte is needed for the NUL. MEM_ALLOC clears the block, so the buffer starts as
    // an empty text.
    if (capacity < 1) capacity = 1;
    buffer->start = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(capacity)));
    buffer->cursor = buffer->start;
    buffer->capacity = capacity;
}

void TextBuffer_Free(TextBuffer* buffer) {
    MEM_FREE(buffer->start);
    buffer->start = buffer->cursor = nullptr;
    buffer->capacity = 0;
}

// The text must not lie inside this buffer, since growing can move the block before the copy. A
// null text adds nothing.
void TextBuffer_Append(TextBuffer* buffer, const char* text) {
    if (!text) return;
    size_t used = static_cast<size_t>(buffer->cursor - buffer->start);
    size_t n = std::strlen(text);
    size_t need = used + n + 1;
    // With 12 of 16 bytes used, adding 10 needs 23 and doubling to 32 is enough; adding 40 needs
    // 53, so the capacity becomes 54 instead.
    if (static_cast<size_t>(buffer->capacity) < need) {
        size_t capacity = static_cast<size_t>(buffer->capacity) * 2;
        if (capacity < need + 1) capacity = need + 1;
        buffer->start = static_cast<char*>(MEM_REALLOC(buffer->start, capacity));
        // The block may have moved, so the cursor is rebuilt from its offset.
        buffer->cursor = buffer->start + used;
        buffer->capacity = static_cast<int>(capacity);
    }
    // Copies the NUL too and leaves the cursor on it, where the next append overwrites it.
    std::memcpy(buffer->cursor, text, n + 1);
    buffer->cursor += n;
}

void DynValue_AppendText(TextBuffer* buffer, const DynValue* v) {
    using namespace KW_LOCAL;
    // Counting before use keeps the first pass base at 1, above the stamp 0 of a new array. A pass
    // that starts at 10 stamps its arrays with 10 or more, and the next pass starts higher still,
    // so old stamps need no clearing.
    ++g_TextVisitCounter;
    if (g_TextDepth == 0) g_TextPassBase = g_TextVisitCounter;
    ++g_TextDepth;
    AppendTextInner(buffer, v);
    --g_TextDepth;
}

// The hook gets the pass base and the counter along with the object, the same two numbers the
// array case uses for its stamps. Passing null makes objects print nothing again.
void DynValue_SetObjectTextHook(ObjectTextHook hook) { KW_LOCAL::g_ObjectTextHook = hook; }

// --- elements ------------------------------------------------------------------------------

bool DynValue_ReadElement(DynValue* result, DynValue* source, int32_t index) {
    if (source->Kind() == VALUE_ARRAY) {
        SharedArray* record = source->arr;
        // Claims an unowned array for the source before anything is copied out; otherwise
        // DynValue_Assign would make the result the owner of an array that was only read.
        if (record && !record->owner) record->owner = source;
        if (index == ARRAY_INDEX_NONE) {
            DynValue_Assign(result, source);
            return true;
        }
        int32_t row, column;
        KW_LOCAL::SplitIndex(index, &row, &column);
        if (record && row >= 0 && row < record->rowCount && column >= 0 && column < record->rows[row].length) {
            DynValue_Assign(result, &record->rows[row].items[column]);
            return true;
        }
        // The counts are read before the result is set, because the result may be the source
        // itself and setting it would free the array. The caller gets a real 0 and false.
        int32_t rowCount = record ? record->rowCount : 0;
        int32_t rowLength = (record && row >= 0 && row < record->rowCount) ? record->rows[row].length : -1;
        KW_LOCAL::FillBoundsError(row, column, rowCount, rowLength);
        DynValue_SetReal(result, 0.0);
        return false;
    }
    // For a value that is no array, any index, 0 included, is an error. If Runtime_Error returns,
    // the whole value is given back.
    if (index != ARRAY_INDEX_NONE) Runtime_Error("trying to index a variable which is not an array");
    DynValue_Assign(result, source);
    return true;
}

// ARRAY_INDEX_NONE replaces the whole value. Any other index stores one element, turning dest into
// an array first when it is not one.
void DynValue_WriteElement(DynValue* dest, const DynValue* src, int32_t index) {
    if (index == ARRAY_INDEX_NONE) {
        // Claims an unowned array for the source, so that dest does not become its owner. The
        // const_cast only yields the address to note; src itself is not changed.
        if (src->Kind() == VALUE_ARRAY && src->arr && !src->arr->owner) src->arr->owner = const_cast<DynValue*>(src);
        DynValue_Assign(dest, src);
        return;
    }
    // The source may be an element of dest's own rows, which growing can move: hold a
    // reference to its content (without taking ownership) while storing.
    DynValue hold = *src;
    if (hold.Kind() == VALUE_STRING && hold.str) hold.str->refCount++;
    if (hold.Kind() == VALUE_ARRAY && hold.arr) hold.arr->refCount++;
    KW_LOCAL::MakeWritableArray(dest);
    SharedArray_StoreElement(dest, &hold, index);
    // Gives back the temporary reference; the stored element has counted its own by now.
    DynValue_Free(&hold);
}

// Does no copy-on-write of its own, so dest must already be an array with a record it may write
// into. src must not lie in dest's rows, as growing them can move it.
void SharedArray_StoreElement(DynValue* dest, const DynValue* src, int32_t index) {
    using namespace KW_LOCAL;
    SharedArray* record = dest->arr;
    int32_t row, column;
    SplitIndex(index, &row, &column);
    // Nothing is stored for a negative row or column; the failure goes into ArrayBoundsError for
    // the caller to check.
    if (row < 0 || column < 0) {
        int32_t rowLength = (row >= 0 && row < record->rowCount) ? record->rows[row].length : -1;
        FillBoundsError(row, column, record->rowCount, rowLength);
        return;
    }
    // Writing index 64003 to an empty array makes three rows: rows 0 and 1 stay empty, and row 2
    // gets length 4 with zeros in columns 0 to 2. The row pointer is taken after this step because
    // the table can move.
    EnsureRows(record, row + 1);
    ArrayRow* r = &record->rows[row];
    EnsureColumns(r, column + 1);
    DynValue* item = &r->items[column];
    DynValue_Free(item);
    DynValue_SetUndefinedRaw(item);
    DynValue_Assign(item, src);
}

// Makes v writable and grows it to reach the element, then returns a pointer that holds only until
// the row or the record is next grown, copied or freed. A negative index gives null without
// recording a bounds error, though v has already become an array by then.
DynValue* DynValue_ArrayElementForWrite(DynValue* v, int32_t index) {
    using namespace KW_LOCAL;
    MakeWritableArray(v);
    int32_t row, column;
    SplitIndex(index, &row, &column);
    if (row < 0 || column < 0) return nullptr;
    EnsureRows(v->arr, row + 1);
    ArrayRow* r = &v->arr->rows[row];
    EnsureColumns(r, column + 1);
    return &r->items[column];
}

// --- texts ---------------------------------------------------------------------------------

char* String_Duplicate(const char* text) {
    // Null stays null. Otherwise the caller owns the copy and must free it through the memory
    // manager.
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    char* copy = static_cast<char*>(MEM_ALLOC_NOCLEAR(n + 1));
    std::memcpy(copy, text, n + 1);
    return copy;
}

char* String_DuplicateWithLength(const char* text, int32_t* length) {
    *length = text ? static_cast<int32_t>(std::strlen(text)) : 0;
    return String_Duplicate(text);
}

char* String_Concat(const char* a, const char* b) {
    // A null side counts as missing, so the result is a copy of the other, or null when both are.
    // The caller owns a new block in either case.
    if (!a) return String_Duplicate(b);
    if (!b) return String_Duplicate(a);
    size_t na = std::strlen(a), nb = std::strlen(b);
    char* out = static_cast<char*>(MEM_ALLOC_NOCLEAR(na + nb + 1));
    std::memcpy(out, a, na);
    std::memcpy(out + na, b, nb + 1);
    return out;
}

// For data that may lack a NUL: byte n and beyond are not read, and n is returned when no NUL
// comes earlier.
int32_t String_BoundedLength(const char* data, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (data[i] == '\0') return i;
    return n;
}

// The memory is not cleared, so the caller must write it before reading.
void* CodeMain_Alloc(size_t size) { return MEM_ALLOC_NOCLEAR(size); }
void* CodeMain_ReAlloc(void* p, size_t size) { return MEM_REALLOC(p, size); }
void CodeMain_Free(void* p) { MEM_FREE(p); }
// Goes to the same memory manager as CodeMain_Free, so either one can release a block from
// CodeMain_Alloc.
void VMExec_Free(void* p) { MEM_FREE(p); }
void CodeMain_NoOp() {}
