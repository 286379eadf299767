/*
 * Does arithmetic on dynamically typed values, reads array elements with bounds checks and builds
 * the text for type errors. Where the left operand is a DynValue, its kind picks the path: reals
 * are computed as doubles, adding two values can also join strings, and the rest ends as a copy of
 * the left operand. Multiply and divide report the mismatch first. Error branches still produce a
 * result, should Runtime_Error return.
 */
#include "core/DynValueOps.h"

#include <cstdio>
#include <cstring>

#include "core/MemoryManager.h"
#include "core/RuntimeError.h"

namespace {
namespace KW_LOCAL {

// The operators write a result that holds nothing; they never free it first.
void ResultReal(DynValue* result, double d, uint32_t flags) {
    result->real = d;
    result->flags = flags;
    result->kind = VALUE_REAL;
}

// v must not be result itself: the first step resets result, so the value would be gone before
// Assign reads it.
void ResultCopy(DynValue* result, const DynValue* v) {
    DynValue_SetUndefinedRaw(result);
    DynValue_Assign(result, v);
}

// Payload of a value read as a double, as the operators read their right operand.
double ReadAsReal(const DynValue* v) { return v->real; }

// Gives an empty string for a non-string or missing text, so joining "ab" with the real 3 yields
// "ab". The pointer still belongs to v.
const char* TextOf(const DynValue* v) {
    if (v->Kind() != VALUE_STRING || !v->str || !v->str->text) return "";
    return v->str->text;
}

}  // namespace KW_LOCAL
}  // namespace

void DynValue_AddVV(DynValue* result, const DynValue* l, const DynValue* r) {
    using namespace KW_LOCAL;
    // Works on a private copy of l, so result can be reset while the left operand is still needed.
    // All three branches meet at the DynValue_Free below.
    DynValue left;
    DynValue_SetUndefinedRaw(&left);
    DynValue_Assign(&left, l);
    if (left.kind == VALUE_STRING) {
        // Both texts are read before result is reset. The joined buffer is owned here and freed
        // once result is set from it.
        char* joined = String_Concat(TextOf(&left), TextOf(r));
        DynValue_SetUndefinedRaw(result);
        DynValue_SetString(result, joined);
        MEM_FREE(joined);
    } else if (left.kind == VALUE_REAL) {
        ResultReal(result, left.real + ReadAsReal(r), left.flags);
    } else {
        ResultCopy(result, &left);
    }
    DynValue_Free(&left);
}

// Unlike the add of two values, a string on the left is an error here and not a join.
void DynValue_AddVR(DynValue* result, const DynValue* l, double r) {
    if (l->kind == VALUE_REAL) {
        KW_LOCAL::ResultReal(result, l->real + r, l->flags);
        return;
    }
    if (l->kind == VALUE_STRING) Runtime_Error("unable to add a number to string");
    KW_LOCAL::ResultCopy(result, l);
}

// Every int32_t is exact as a double, so the sum does not wrap: 2147483647 + 1 gives 2147483648.
void DynValue_AddVI(DynValue* result, const DynValue* l, int32_t r) { DynValue_AddVR(result, l, static_cast<double>(r)); }
void DynValue_AddRV(DynValue* result, double l, const DynValue* r) { KW_LOCAL::ResultReal(result, l + KW_LOCAL::ReadAsReal(r), 0); }
void DynValue_AddIV(DynValue* result, int32_t l, const DynValue* r) { KW_LOCAL::ResultReal(result, l + KW_LOCAL::ReadAsReal(r), 0); }

// Needs reals on both sides; otherwise the left operand becomes the result with no error, unlike
// multiply and divide.
void DynValue_SubVV(DynValue* result, const DynValue* l, const DynValue* r) {
    if (l->kind == VALUE_REAL && r->kind == VALUE_REAL) {
        KW_LOCAL::ResultReal(result, l->real - r->real, l->flags);
        return;
    }
    KW_LOCAL::ResultCopy(result, l);
}

void DynValue_SubVI(DynValue* result, const DynValue* l, int32_t r) {
    if (l->kind == VALUE_REAL) {
        KW_LOCAL::ResultReal(result, l->real - r, l->flags);
        return;
    }
    KW_LOCAL::ResultCopy(result, l);
}

// A right operand that is not real counts as zero: 10 minus an undefined value gives 10.
void DynValue_SubRV(DynValue* result, double l, const DynValue* r) {
    KW_LOCAL::ResultReal(result, r->kind == VALUE_REAL ? l - r->real : l, 0);
}

void DynValue_SubIV(DynValue* result, int32_t l, const DynValue* r) { DynValue_SubRV(result, static_cast<double>(l), r); }

void DynValue_MulVV(DynValue* result, const DynValue* l, const DynValue* r) {
    using namespace KW_LOCAL;
    if (l->Kind() == VALUE_REAL) {
        ResultReal(result, l->real * ReadAsReal(r), l->flags);
        return;
    }
    DynValue_OperatorTypeError("*=", l, r);
    ResultCopy(result, l);
}

void DynValue_MulVR(DynValue* result, const DynValue* l, double r) {
    if (l->Kind() == VALUE_REAL) {
        KW_LOCAL::ResultReal(result, l->real * r, l->flags);
        return;
    }
    DynValue right = DynValue_Real(r);
    DynValue_OperatorTypeError("*=", l, &right);
    KW_LOCAL::ResultCopy(result, l);
}

void DynValue_MulVI(DynValue* result, const DynValue* l, int32_t r) { DynValue_MulVR(result, l, static_cast<double>(r)); }
void DynValue_MulRV(DynValue* result, double l, const DynValue* r) { KW_LOCAL::ResultReal(result, l * KW_LOCAL::ReadAsReal(r), 0); }
void DynValue_MulIV(DynValue* result, int32_t l, const DynValue* r) { KW_LOCAL::ResultReal(result, l * KW_LOCAL::ReadAsReal(r), 0); }

void DynValue_DivVV(DynValue* result, const DynValue* l, const DynValue* r) {
    using namespace KW_LOCAL;
    if (l->Kind() == VALUE_REAL) {
        ResultReal(result, l->real / ReadAsReal(r), l->flags);
        return;
    }
    DynValue_OperatorTypeError("/=", l, r);
    ResultCopy(result, l);
}

void DynValue_DivVR(DynValue* result, const DynValue* l, double r) {
    if (l->Kind() == VALUE_REAL) {
        KW_LOCAL::ResultReal(result, l->real / r, l->flags);
        return;
    }
    DynValue right = DynValue_Real(r);
    DynValue_OperatorTypeError("/=", l, &right);
    KW_LOCAL::ResultCopy(result, l);
}

void DynValue_DivRV(DynValue* result, double l, const DynValue* r) { KW_LOCAL::ResultReal(result, l / KW_LOCAL::ReadAsReal(r), 0); }

void TextBuilder_AppendValue(TextBuilder* builder, const DynValue* v) {
    TextBuffer temp;
    TextBuffer_Init(&temp, 256);
    DynValue_AppendText(&temp, v);
    int n = static_cast<int>(temp.cursor - temp.start);
    int need = builder->length + n + 1;
    if (builder->capacity < need) {
        // Grows by half, or from need when that falls short. An empty builder given 9 characters
        // needs 10 bytes and gets 15; 10 more characters need 20, and 15 * 3 / 2 = 22 covers them.
        int capacity = builder->capacity > 0 ? builder->capacity * 3 / 2 : need * 3 / 2;
        if (capacity < need) capacity = need * 3 / 2;
        char* grown = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(capacity)));
        if (builder->text) {
            std::memcpy(grown, builder->text, static_cast<size_t>(builder->length));
            MEM_FREE(builder->text);
        }
        builder->text = grown;
        builder->capacity = capacity;
    }
    // The extra byte is the terminator, which length leaves out, so the next append writes over
    // it.
    std::memcpy(builder->text + builder->length, temp.start, static_cast<size_t>(n) + 1);
    builder->length += n;
    TextBuffer_Free(&temp);
}

void DynValue_OperatorTypeError(const char* op, const DynValue* l, const DynValue* r) {
    TextBuilder left = {nullptr, 0, 0};
    TextBuilder right = {nullptr, 0, 0};
    TextBuilder_AppendValue(&left, l);
    TextBuilder_AppendValue(&right, r);
    // Free the texts before reporting: the report may end the process.
    char message[1024];
    std::snprintf(message, sizeof(message), "invalid type for %s lhs=%s, rhs=%s", op, left.text, right.text);
    MEM_FREE(left.text);
    MEM_FREE(right.text);
    // Passed as an argument and not as the format, because operand texts may contain percent
    // signs.
    Runtime_Error("%s", message);
}

// index packs both dimensions as row * ARRAY_ROW_STRIDE + column. A non-array hands back v itself,
// while an index out of range gives nullptr. A found element stays in the row's storage and is not
// copied.
DynValue* DynValue_ArrayRead(DynValue* v, int32_t index) {
    if (v->Kind() != VALUE_ARRAY || !v->arr) {
        Runtime_Error("trying to index variable that is not an array");
        return v;
    }
    SharedArray* record = v->arr;
    if (!record->owner) record->owner = v;
    // Division truncates toward zero, so with a stride above 1 an index of -1 becomes row 0,
    // column -1 and fails the column test.
    int32_t row = index / ARRAY_ROW_STRIDE;
    int32_t column = index % ARRAY_ROW_STRIDE;
    if (row < 0 || row >= record->rowCount) {
        Runtime_Error("first index out of bounds request %d maximum size is %d", row, record->rowCount);
        return nullptr;
    }
    if (column < 0 || column >= record->rows[row].length) {
        Runtime_Error("second index out of bounds request %d,%d maximum size is %d", row, column, record->rowCount);
        return nullptr;
    }
    return &record->rows[row].items[column];
}
