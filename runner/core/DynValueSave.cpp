#include "core/DynValue.h"

#include "core/DebuggerLink.h"
#include "core/IBuffer.h"
#include "core/MemoryManager.h"

// The saved-game and debugger byte forms of values, written through a buffer.

namespace {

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
int32_t ReadS32(IBuffer* buffer) {
    DynValue value = DynValue_Real(0);
    buffer->Read(BUFFER_S32, &value);
    double d = value.Kind() == VALUE_REAL ? value.real : 0.0;
    DynValue_Free(&value);
    return static_cast<int32_t>(d);
}
}  // namespace

void DynValue_Load(DynValue* v, IBuffer* buffer) {
    DynValue_Free(v);
    DynValue_SetUndefinedRaw(v);
    uint32_t kind = static_cast<uint32_t>(ReadS32(buffer));
    v->kind = kind;
    if (kind == VALUE_REAL) {
        DynValue value = DynValue_Real(0);
        buffer->Read(BUFFER_F64, &value);
        v->real = value.Kind() == VALUE_REAL ? value.real : 0.0;
        DynValue_Free(&value);
    } else if (kind == VALUE_STRING) {
        char* text = buffer->ReadString();
        v->kind = VALUE_UNDEFINED;
        DynValue_SetString(v, text);
        MEM_FREE(text);
    } else if (kind == VALUE_ARRAY) {
        v->arr = SharedArray_Create(v);
        int32_t rows = ReadS32(buffer);
        if (rows < 0) rows = 0;
        // A damaged count cannot ask for more rows than bytes left to hold them.
        int32_t left = buffer->m_Size - buffer->m_Position;
        if (rows > left / 4) rows = left / 4 > 0 ? left / 4 : 0;
        if (rows > 0) SizeRows(v->arr, rows);
        for (int32_t r = 0; r < rows; ++r) {
            int32_t length = ReadS32(buffer);
            left = buffer->m_Size - buffer->m_Position;
            if (length < 0) length = 0;
            if (length > left / 4) length = left / 4 > 0 ? left / 4 : 0;
            if (length == 0) continue;
            ArrayRow* row = &v->arr->rows[r];
            SizeColumns(row, length);
            for (int32_t c = 0; c < length; ++c) DynValue_Load(&row->items[c], buffer);
        }
    } else {
        v->bits = 0;
    }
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

