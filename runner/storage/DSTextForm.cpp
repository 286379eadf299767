/*
 * Turns data structures into text and rebuilds them from it. For stacks, queues, lists, priority
 * queues and grids, a writer gathers a version number, counts and values as bytes, then prints
 * them as hexadecimal; a reader decodes the digits and hands the values back in the same order, so
 * a change to one side needs the same change on the other. Those readers build the new block
 * completely before they touch the container, so a refused text leaves the old content in place.
 * Maps skip the byte record: their entries are parsed straight from the text, after the map has
 * been emptied.
 */
#include "storage/DSTextForm.h"

#include <algorithm>
#include <cstring>

#include "core/MemoryManager.h"
#include "storage/DSContainers.h"
#include "storage/DSGrid.h"
#include "storage/DSHashMap.h"
#include "storage/DSValue.h"

namespace {
namespace KW_LOCAL {

const char HEX_DIGITS[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A character outside the digits decodes as 0.
int HexOrZero(char c) { return std::max(0, HexValue(c)); }

}  // namespace KW_LOCAL
}  // namespace

DynValue* DS_AllocValues(int64_t n) {
    // A negative n also gives null. The block must be cleared, because a read that fails halfway
    // releases slots that were never filled.
    if (n <= 0) return nullptr;
    return static_cast<DynValue*>(MEM_ALLOC(static_cast<size_t>(n) * sizeof(DynValue)));
}

void DS_FreeValues(DynValue* values, int64_t n) {
    // DS_Release strips the mark bits from the kind before freeing, so a marked number is dropped
    // as a plain one. With n = 0 the loop does nothing and a null block is passed on.
    for (int64_t i = 0; i < n; ++i) DS_Release(&values[i]);
    MEM_FREE(values);
}

// --- writer --------------------------------------------------------------------------------

void DSRecordWriter::Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    m_Bytes.insert(m_Bytes.end(), b, b + n);
}

void DSRecordWriter::Int32(int32_t v) {
    // Shifting fixes the byte order whatever the processor's own: 101 (0x65) becomes 65 00 00 00,
    // the first eight digits of every stack text.
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    Bytes(b, 4);
}

void DSRecordWriter::Real(double v) {
    uint64_t bits;
    // The bit pattern is copied, not converted, so the number comes back exactly. 1.0 has the bits
    // 3FF0000000000000 and is written low byte first as 000000000000F03F.
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) m_Bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

void DSRecordWriter::Value(const DynValue* v) {
    // The kind word tells ValueAt which payload follows. A kind without a branch below writes
    // these 4 bytes alone, and ValueAt likewise reads nothing more for it.
    Int32(static_cast<int32_t>(v->kind));
    if (v->kind == VALUE_REAL) {
        Real(v->real);
    } else if (v->kind == VALUE_STRING) {
        const char* text = DynValue_GetText(v);
        // The length goes before the bytes, without a terminating NUL; a null text is written as
        // length 0.
        size_t n = text ? std::strlen(text) : 0;
        Int32(static_cast<int32_t>(n));
        Bytes(text, n);
    } else if (v->kind == VALUE_ARRAY) {
        const SharedArray* a = v->arr;
        // Only the arrays that enclose this one are on the path. An array that contains itself is
        // therefore cut off with 0 rows, while one that merely appears twice side by side is
        // written in full both times.
        bool cycle = a && std::find(m_ArrayPath.begin(), m_ArrayPath.end(), a) != m_ArrayPath.end();
        if (!a || cycle) {
            Int32(0);
            return;
        }
        m_ArrayPath.push_back(a);
        Int32(a->rowCount);
        for (int32_t r = 0; r < a->rowCount; ++r) {
            const ArrayRow& row = a->rows[r];
            Int32(row.length);
            for (int32_t c = 0; c < row.length; ++c) Value(&row.items[c]);
        }
        // Must balance the push above; an array left on the path would be taken for a cycle at its
        // next appearance.
        m_ArrayPath.pop_back();
    }
}

char* DSRecordWriter::ToHexText() const {
    // Two digits for each byte and one place for the NUL. The block need not be cleared, since
    // every character is written below.
    auto* text = static_cast<char*>(MEM_ALLOC_NOCLEAR(m_Bytes.size() * 2 + 1));
    char* p = text;
    for (uint8_t b : m_Bytes) {
        *p++ = KW_LOCAL::HEX_DIGITS[b >> 4];
        *p++ = KW_LOCAL::HEX_DIGITS[b & 15];
    }
    *p = '\0';
    return text;
}

// --- reader --------------------------------------------------------------------------------

DSRecordReader::DSRecordReader(const char* text) : m_Budget(0) {
    using namespace KW_LOCAL;
    if (!text) return;
    size_t length = std::strlen(text);
    // Every value record takes at least 4 bytes; a record that is short of its count reads
    // its missing values as 0, but only so many of them.
    m_Budget = std::min<int64_t>(DS_MAX_ELEMENTS, static_cast<int64_t>(length / 8) + DS_TEXT_MISSING_VALUES);
    m_Bytes.reserve(length / 2);
    // Digits are taken in pairs; a single one left at the end is ignored.
    for (size_t i = 0; i + 1 < length; i += 2) {
        if (HexValue(text[i]) >= 0 && HexValue(text[i + 1]) >= 0) m_Bytes.push_back(0);
    }
    // The data holds one byte per valid pair; byte k comes from the text's pair k.
    for (size_t k = 0; k < m_Bytes.size(); ++k) {
        // There are never more bytes than pairs, so both indexes stay inside the text. For
        // "01ZZ02" two pairs are valid, so the data is two bytes long: 01 from the first pair and
        // 00 from the second.
        m_Bytes[k] = static_cast<uint8_t>(HexOrZero(text[2 * k]) * 16 + HexOrZero(text[2 * k + 1]));
    }
}

int32_t DSRecordReader::Int32() {
    // A read that does not fit returns 0 and leaves the position alone. With 6 bytes left, Real
    // gives 0.0 and a following Int32 still takes 4 of them.
    if (m_Position + 4 > m_Bytes.size()) return 0;
    const uint8_t* b = &m_Bytes[m_Position];
    m_Position += 4;
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

double DSRecordReader::Real() {
    if (m_Position + 8 > m_Bytes.size()) return 0.0;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(m_Bytes[m_Position + i]) << (8 * i);
    m_Position += 8;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

bool DSRecordReader::Reserve(int64_t n) {
    // The budget is shared by the whole read, nested rows and values included, and is never given
    // back. It is checked before allocation, so a short text that announces a huge count is
    // refused without asking for the memory.
    if (n < 0 || n > m_Budget) return false;
    m_Budget -= n;
    return true;
}

bool DSRecordReader::Value(DynValue* out, bool legacy) { return ValueAt(out, legacy, 0); }

namespace {
namespace KW_LOCAL {

// A string of the next n bytes (what remains when the data is shorter).
void ReadStringInto(DynValue* out, const std::vector<uint8_t>& bytes, size_t* position, int32_t n) {
    // Clamping the position first keeps the unsigned subtraction from wrapping. A zero or negative
    // n gives an empty string.
    size_t available = bytes.size() - std::min(*position, bytes.size());
    size_t take = n > 0 ? std::min(static_cast<size_t>(n), available) : 0;
    std::string text(reinterpret_cast<const char*>(bytes.data()) + *position, take);
    *position += take;
    // The text ends at the first zero byte, if there is one, though the position has moved past
    // all the bytes taken.
    DynValue_InitString(out, text.c_str());
}

}  // namespace KW_LOCAL
}  // namespace

bool DSRecordReader::ValueAt(DynValue* out, bool legacy, int32_t depth) {
    // The slot is raw on entry. Clearing it gives the fields not set below a defined value, and
    // lets the caller release the slot after a refusal.
    std::memset(out, 0, sizeof(DynValue));
    uint32_t kind = static_cast<uint32_t>(Int32());
    if (legacy) {
        // Older layout: kind word, real and text, always all three.
        double real = Real();
        // The text length is read for every kind, because a text that is not wanted must still be
        // skipped to reach the next value.
        int32_t n = Int32();
        if (kind == VALUE_STRING) {
            KW_LOCAL::ReadStringInto(out, m_Bytes, &m_Position, n);
            return true;
        }
        size_t skip = n > 0 ? std::min(static_cast<size_t>(n), m_Bytes.size() - std::min(m_Position, m_Bytes.size())) : 0;
        m_Position += skip;
        out->kind = kind;
        if (kind == VALUE_REAL) out->real = real;
        return true;
    }
    if (kind == VALUE_REAL) {
        // The kind stays at the 0 left by the clearing, which is the real's kind. That is also why
        // a value missing from the end of the data reads as the real 0.
        out->real = Real();
        return true;
    }
    if (kind == VALUE_STRING) {
        // The position is passed by address, so the helper sees it after Int32 has moved it past
        // the length word.
        KW_LOCAL::ReadStringInto(out, m_Bytes, &m_Position, Int32());
        return true;
    }
    if (kind == VALUE_ARRAY) {
        // The outermost value has depth 0, so 256 arrays inside one another are accepted and the
        // 257th is refused.
        if (depth >= DS_TEXT_MAX_DEPTH) return false;
        out->kind = VALUE_ARRAY;
        out->arr = SharedArray_Create(out);
        int32_t rows = Int32();
        // Rows are charged to the same budget as values, so a record of many empty rows is bounded
        // too. A negative count is refused here as well.
        if (!Reserve(rows)) return false;
        if (rows == 0) return true;
        SharedArray* a = out->arr;
        a->rows = static_cast<ArrayRow*>(MEM_ALLOC(sizeof(ArrayRow) * static_cast<size_t>(rows)));
        // The counts are set before the rows are filled. If a later row is refused, the array
        // already describes its whole block, with the rows not reached still zero, and the caller
        // can release it.
        a->rowCount = a->rowCapacity = rows;
        for (int32_t r = 0; r < rows; ++r) {
            int32_t m = Int32();
            if (!Reserve(m)) return false;
            ArrayRow& row = a->rows[r];
            row.items = DS_AllocValues(m);
            row.length = row.capacity = m;
            for (int32_t c = 0; c < m; ++c) {
                if (!ValueAt(&row.items[c], legacy, depth + 1)) return false;
            }
        }
        return true;
    }
    out->kind = kind;  // no payload: zero of its kind
    return true;
}

// --- the containers' record forms ---------------------------------------------------------

namespace {
namespace KW_LOCAL {

// Reads n values into a new block; null with ok false when the read is refused.
DynValue* ReadValues(DSRecordReader& reader, int64_t n, bool legacy, bool* ok) {
    *ok = reader.Reserve(n);
    // The flag is needed because a count of 0 also returns null, yet is a successful read.
    if (!*ok) return nullptr;
    DynValue* values = DS_AllocValues(n);
    for (int64_t i = 0; i < n; ++i) {
        if (!reader.Value(&values[i], legacy)) {
            // Slot i is included: a refused value may already hold a partly built array.
            DS_FreeValues(values, i + 1);
            *ok = false;
            return nullptr;
        }
    }
    return values;
}

}  // namespace KW_LOCAL
}  // namespace

char* CDS_Stack::WriteText() const {
    DSRecordWriter w;
    w.Int32(DS_TEXT_VERSION_STACK);
    w.Int32(m_Count);
    for (int32_t i = 0; i < m_Count; ++i) w.Value(&m_Values[i]);
    return w.ToHexText();
}

bool CDS_Stack::ReadText(const char* text, bool legacy) {
    DSRecordReader r(text);
    if (r.Int32() != DS_TEXT_VERSION_STACK) return false;
    int32_t count = r.Int32();
    bool ok;
    DynValue* values = KW_LOCAL::ReadValues(r, count, legacy, &ok);
    if (!ok) return false;
    // From here nothing can fail, so the old values are given up only once the new ones are
    // complete.
    Clear();
    m_Values = values;
    m_Count = m_Capacity = count;
    return true;
}

char* CDS_Queue::WriteText() const {
    DSRecordWriter w;
    w.Int32(DS_TEXT_VERSION_QUEUE);
    w.Int32(m_Tail);
    w.Int32(m_Head);
    w.Int32(m_Capacity);
    // Every slot is written, not just those from head to tail, so that both indexes still fit the
    // restored block.
    for (int32_t i = 0; i < m_Capacity; ++i) w.Value(&m_Values[i]);
    return w.ToHexText();
}

bool CDS_Queue::ReadText(const char* text, bool legacy) {
    DSRecordReader r(text);
    if (r.Int32() != DS_TEXT_VERSION_QUEUE) return false;
    int32_t tail = r.Int32();
    int32_t head = r.Int32();
    int32_t capacity = r.Int32();
    // Head and tail must lie inside the slots the record brings.
    if (capacity < 0 || head < 0 || head > tail || tail > capacity) return false;
    bool ok;
    DynValue* values = KW_LOCAL::ReadValues(r, capacity, legacy, &ok);
    if (!ok) return false;
    Clear();
    m_Values = values;
    m_Tail = tail;
    m_Head = head;
    m_Capacity = capacity;
    return true;
}

char* CDS_List::WriteText() const {
    DSRecordWriter w;
    w.Int32(DS_TEXT_VERSION_LIST);
    w.Int32(m_Count);
    for (int32_t i = 0; i < m_Count; ++i) w.Value(&m_Values[i]);
    return w.ToHexText();
}

bool CDS_List::ReadText(const char* text, bool legacy) {
    DSRecordReader r(text);
    if (r.Int32() != DS_TEXT_VERSION_LIST) return false;
    int32_t count = r.Int32();
    bool ok;
    DynValue* values = KW_LOCAL::ReadValues(r, count, legacy, &ok);
    if (!ok) return false;
    Clear();
    MEM_FREE(m_Values);
    m_Values = values;
    m_Count = m_Capacity = count;
    // Marks restored from a text name no structure this list owns.
    for (int32_t i = 0; i < m_Count; ++i) {
        // The read leaves the flags at 0, which for a mark means that any live occupant of the
        // handle is owned. Without this, a restored list would claim whatever structure now has
        // that number.
        if (m_Values[i].kind & DS_MARK_BITS) m_Values[i].flags = DS_MARK_GENERATION_NONE;
    }
    return true;
}

char* CDS_Priority::WriteText() const {
    DSRecordWriter w;
    w.Int32(DS_TEXT_VERSION_PRIORITY);
    w.Int32(m_Count);
    for (int32_t i = 0; i < m_Count; ++i) w.Value(&m_Priorities[i]);
    for (int32_t i = 0; i < m_Count; ++i) w.Value(&m_Values[i]);
    return w.ToHexText();
}

bool CDS_Priority::ReadText(const char* text, bool legacy) {
    DSRecordReader r(text);
    if (r.Int32() != DS_TEXT_VERSION_PRIORITY) return false;
    int32_t count = r.Int32();
    bool ok;
    DynValue* priorities = KW_LOCAL::ReadValues(r, count, legacy, &ok);
    if (!ok) return false;
    // Priorities come first, then values, as WriteText puts them. Both draw on one budget, so
    // twice the count has to fit.
    DynValue* values = KW_LOCAL::ReadValues(r, count, legacy, &ok);
    if (!ok) {
        DS_FreeValues(priorities, count);
        return false;
    }
    Clear();
    m_Values = values;
    m_Priorities = priorities;
    m_Count = m_ValueCapacity = m_PriorityCapacity = count;
    return true;
}

char* CDS_Grid2D::WriteText() const {
    DSRecordWriter w;
    w.Int32(DS_TEXT_VERSION_GRID);
    w.Int32(m_Width);
    w.Int32(m_Height);
    for (int32_t x = 0; x < m_Width; ++x)
        for (int32_t y = 0; y < m_Height; ++y) w.Value(Cell(x, y));
    return w.ToHexText();
}

bool CDS_Grid2D::ReadText(const char* text, bool legacy) {
    DSRecordReader r(text);
    if (r.Int32() != DS_TEXT_VERSION_GRID) return false;
    int32_t width = r.Int32();
    int32_t height = r.Int32();
    // The size is checked before the product is formed and anything is reserved or allocated.
    if (!DSGrid_SizeAllowed(width, height)) return false;
    int64_t n = static_cast<int64_t>(width) * height;
    if (!r.Reserve(n)) return false;
    DynValue* cells = DS_AllocValues(n);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            // The record runs down the columns while the block is laid out by rows. In a grid 3
            // wide and 4 high, cell (1, 2) is value 6 of the record but sits at index 7. The cells
            // read so far are thus scattered over the block, and a refusal has to release all n.
            if (!r.Value(&cells[x + static_cast<int64_t>(y) * width], legacy)) {
                // Cells not reached yet are still zero bytes: releasing them is harmless.
                DS_FreeValues(cells, n);
                return false;
            }
        }
    }
    Adopt(cells, width, height);
    return true;
}

// --- the map's text form -------------------------------------------------------------------

namespace {
namespace KW_LOCAL {

void AppendField(std::string* out, const DynValue* v) {
    if (v->kind == VALUE_STRING) {
        const char* text = DynValue_GetText(v);
        for (const char* p = text ? text : ""; *p; ++p) {
            auto b = static_cast<uint8_t>(*p);
            out->push_back(HEX_DIGITS[b >> 4]);
            out->push_back(HEX_DIGITS[b & 15]);
        }
        return;
    }
    // The 8 payload bytes, most significant first, up to the last non-zero byte.
    uint64_t bits = v->bits;
    // Trailing zero bytes are left out: 1.0 is written as 3FF0, and 0.0 as an empty field.
    for (int shift = 56; shift >= 0 && bits != 0; shift -= 8) {
        auto b = static_cast<uint8_t>(bits >> shift);
        out->push_back(HEX_DIGITS[b >> 4]);
        out->push_back(HEX_DIGITS[b & 15]);
        bits &= (shift == 0) ? 0 : ((uint64_t{1} << shift) - 1);
    }
}

// The field from p up to the next ':' or ',' or the end.
const char* FieldEnd(const char* p) {
    while (*p && *p != ':' && *p != ',') ++p;
    return p;
}

void ParseField(DynValue* out, const char* begin, const char* end, bool isString) {
    if (isString) {
        std::string bytes;
        // Two digits make one byte; an odd digit at the end is dropped.
        for (const char* p = begin; p + 1 < end; p += 2) bytes.push_back(static_cast<char>(HexOrZero(p[0]) * 16 + HexOrZero(p[1])));
        DynValue_InitString(out, bytes.c_str());
        return;
    }
    uint64_t bits = 0;
    int digit = 0;
    for (const char* p = begin; p < end && digit < 16; ++p, ++digit) {
        // The first digit goes to the top four bits, so the digits left out at the end count as
        // zero: 3FF0 becomes 3FF0000000000000, which is 1.0. Digits after the sixteenth are
        // ignored.
        bits |= static_cast<uint64_t>(HexOrZero(*p)) << (60 - 4 * digit);
    }
    *out = DynValue_Real(0.0);
    // Must follow the line above, which sets the kind but also writes its own payload.
    out->bits = bits;
}

}  // namespace KW_LOCAL
}  // namespace

char* CDS_HashMap::WriteText() const {
    std::string out;
    bool first = true;
    if (m_pHash) {
        MapEntry* e = nullptr;
        DsMapIterator it = DsMapIterator_Begin(m_pHash, &e);
        for (; e; e = DsMapIterator_Next(&it)) {
            if (!first) out.push_back(',');
            first = false;
            // Bit 0 says the key is a string, bit 1 that the value is. The key "a" with the value
            // 1.0 gives 1:61:3FF0. Fields hold only hexadecimal digits, so they can't contain a
            // separator.
            int type = (e->key.kind == VALUE_STRING ? 1 : 0) + (e->value.kind == VALUE_STRING ? 2 : 0);
            out.push_back(static_cast<char>('0' + type));
            out.push_back(':');
            KW_LOCAL::AppendField(&out, &e->key);
            out.push_back(':');
            KW_LOCAL::AppendField(&out, &e->value);
        }
    }
    auto* text = static_cast<char*>(MEM_ALLOC_NOCLEAR(out.size() + 1));
    std::memcpy(text, out.c_str(), out.size() + 1);
    return text;
}

bool CDS_HashMap::ReadText(const char* text) {
    using namespace KW_LOCAL;
    if (!m_pHash) return true;
    // The map is emptied before parsing, so a null or empty text leaves it empty and still answers
    // true.
    RemoveAll();
    if (!text) return true;
    const char* p = text;
    while (*p) {
        // The character code serves as it is: '0' is 0x30, whose two low bits are clear, so '0' to
        // '3' carry the flags directly.
        int type = static_cast<unsigned char>(*p);
        ++p;
        // The separator is stepped over without being compared, but never the final NUL, so a text
        // cut short yields empty fields.
        if (*p) ++p;
        const char* keyEnd = FieldEnd(p);
        DynValue key, value;
        ParseField(&key, p, keyEnd, (type & 1) != 0);
        p = keyEnd;
        if (*p) ++p;
        const char* valueEnd = FieldEnd(p);
        ParseField(&value, p, valueEnd, (type & 2) != 0);
        p = valueEnd;
        // A key met again replaces the earlier value: two equal keys would make the walk
        // from one to the next cycle between them.
        if (MapEntry* existing = Find(&key)) {
            // The entry keeps its own key, so the parsed one is released. The new value is moved
            // in without a copy and must not be released here.
            DS_Release(&existing->value);
            existing->value = value;
            DS_Release(&key);
        } else {
            AppendOwned(&key, &value);
        }
        if (!*p) break;
        ++p;
    }
    return true;
}
