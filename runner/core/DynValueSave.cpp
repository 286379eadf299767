#include "core/DynValue.h"

#include <cstring>

#include "core/DebuggerLink.h"
#include "core/IBuffer.h"
#include "core/MemoryManager.h"

// The saved-game and debugger byte forms of values, written through a buffer.

namespace {
namespace KW_LOCAL {

// Grows an array record exactly to the counts read back.
void SizeRows(SharedArray* record, int32_t rows) {
    record->rows = static_cast<ArrayRow*>(MEM_ALLOC(static_cast<size_t>(rows) * sizeof(ArrayRow)));
    record->rowCount = rows;
    record->rowCapacity = rows;
}

void SizeColumns(ArrayRow* row, int32_t length) {
    row->items = static_cast<DynValue*>(MEM_ALLOC(static_cast<size_t>(length) * sizeof(DynValue)));
    row->length = length;
    row->capacity = length;
}

}  // namespace KW_LOCAL
}  // namespace

void DynValue_Save(const DynValue* v, IBuffer* buffer) {
    DynValue word = DynValue_Real(static_cast<double>(static_cast<int32_t>(v->kind)));
    buffer->Write(BUFFER_S32, &word);
    if (v->kind == VALUE_REAL) {
        DynValue real = DynValue_Real(v->real);
        buffer->Write(BUFFER_F64, &real);
    } else if (v->kind == VALUE_STRING) {
        buffer->WriteString(v->str ? v->str->text : nullptr);
    } else if (v->kind == VALUE_ARRAY && v->arr) {
        SharedArray* record = v->arr;
        DynValue count = DynValue_Real(record->rowCount);
        buffer->Write(BUFFER_S32, &count);
        for (int32_t r = 0; r < record->rowCount; ++r) {
            DynValue length = DynValue_Real(record->rows[r].length);
            buffer->Write(BUFFER_S32, &length);
            for (int32_t c = 0; c < record->rows[r].length; ++c) DynValue_Save(&record->rows[r].items[c], buffer);
        }
    }
}

namespace {
namespace KW_LOCAL {

// Arrays nested deeper than this are taken for damage (the data-structure text forms stop at
// the same depth).
constexpr int32_t SAVED_VALUE_MAX_DEPTH = 256;

// Reads one saved value. Every read is charged against the bytes the value can take: what is
// left of a linear buffer, or one whole turn of a wrap buffer, whose ring would otherwise
// repeat the same bytes for ever.
struct ValueReader {
    IBuffer* buffer;
    int64_t left;

    // One number of the given value type and size, charged against the bytes left.
    bool Number(int32_t type, int64_t bytes, double* d) {
        *d = 0.0;
        if (left < bytes) return false;
        left -= bytes;
        DynValue value = DynValue_Real(0);
        const bool ok = buffer->Read(type, &value) == 0 && value.Kind() == VALUE_REAL;
        if (ok) *d = value.real;
        DynValue_Free(&value);
        return ok;
    }
    bool S32(int32_t* n) {
        double d = 0.0;
        const bool ok = Number(BUFFER_S32, 4, &d);
        *n = static_cast<int32_t>(d);
        return ok;
    }
    bool F64(double* d) { return Number(BUFFER_F64, 8, d); }
    // A count of items of at least four bytes each; one the bytes left cannot hold is damage.
    bool Count(int32_t* n) { return S32(n) && *n >= 0 && *n <= left / 4; }

    bool Value(DynValue* v, int32_t depth) {
        DynValue_Free(v);
        DynValue_SetUndefinedRaw(v);
        int32_t word = 0;
        if (!S32(&word)) return false;
        const uint32_t kind = static_cast<uint32_t>(word);
        v->kind = kind;
        if (kind == VALUE_REAL) return F64(&v->real);
        if (kind == VALUE_STRING) {
            v->kind = VALUE_UNDEFINED;
            if (left < 1) return false;
            char* text = buffer->ReadString();
            if (!text) return false;
            left -= static_cast<int64_t>(std::strlen(text)) + 1;
            DynValue_SetString(v, text);
            MEM_FREE(text);
            return left >= 0;
        }
        if (kind != VALUE_ARRAY) {
            v->bits = 0;
            return true;
        }
        v->arr = SharedArray_Create(v);
        if (depth >= SAVED_VALUE_MAX_DEPTH) return false;
        int32_t rows = 0;
        if (!Count(&rows)) return false;
        if (rows > 0) SizeRows(v->arr, rows);
        for (int32_t r = 0; r < rows; ++r) {
            int32_t length = 0;
            if (!Count(&length)) return false;
            if (length == 0) continue;
            ArrayRow* row = &v->arr->rows[r];
            SizeColumns(row, length);
            for (int32_t c = 0; c < length; ++c) DynValue_SetUndefinedRaw(&row->items[c]);
            for (int32_t c = 0; c < length; ++c)
                if (!Value(&row->items[c], depth + 1)) return false;
        }
        return true;
    }
};

}  // namespace KW_LOCAL
}  // namespace

bool DynValue_Load(DynValue* v, IBuffer* buffer) {
    const int64_t left = buffer->m_Type == BUFFER_WRAP ? buffer->m_Size : int64_t{buffer->m_Size} - buffer->m_Position;
    KW_LOCAL::ValueReader reader{buffer, left > 0 ? left : 0};
    return reader.Value(v, 0);
}

void DynValue_WriteToBuffer(const DynValue* v, IBuffer* buffer) {
    DynValue word = DynValue_Real(static_cast<double>(v->kind));
    buffer->Write(BUFFER_U32, &word);
    switch (v->kind & 0x0FFFFFFFu) {
    case VALUE_REAL:
    case VALUE_BOOL: {
        DynValue real = DynValue_Real(v->real);
        buffer->Write(BUFFER_F64, &real);
        break;
    }
    case VALUE_STRING:
        Debug_WriteString(buffer, v->str ? v->str->text : nullptr);
        break;
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_OBJECT:
    case VALUE_INT64: {
        DynValue raw;
        raw.flags = 0;
        raw.kind = VALUE_REAL;
        raw.i64 = (v->kind & 0x0FFFFFFFu) == VALUE_INT64 ? v->i64 : static_cast<int64_t>(reinterpret_cast<intptr_t>(v->ptr));
        buffer->Write(BUFFER_U64, &raw);
        break;
    }
    case VALUE_INT32: {
        DynValue i = DynValue_Real(v->i32);
        buffer->Write(BUFFER_S32, &i);
        break;
    }
    default:
        break;
    }
}

