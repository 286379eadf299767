/*
 * Implements four script containers over raw DynValue arrays whose elements are often moved as
 * plain bytes, so which slots own a value is a matter of position. The stack and queue own every
 * slot up to the capacity and overwrite them with DS_Copy. The list and priority queue own only
 * the slots below the count and fill a new one with DS_CopyIntoRaw, which is for slots that own
 * nothing. Methods that may grow an array first pass their arguments through HeldValue. Searches
 * compare with DS_Compare, so the shared precision decides what counts as equal.
 */
#include "storage/DSContainers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/Random.h"
#include "storage/DSHandles.h"
#include "storage/DSValue.h"

namespace {
namespace KW_LOCAL {

// Grows a value array to capacity slots; new slots hold zero bytes (the real 0).
DynValue* GrowValues(DynValue* values, int32_t capacity) {
    // A null array gives a fresh one, as the Copy methods use it. Otherwise the block may move, so
    // no pointer into the old array may be used afterwards.
    return static_cast<DynValue*>(MEM_REALLOC(values, static_cast<size_t>(capacity) * sizeof(DynValue)));
}

// Overwrites without releasing, so the content must already have been released or moved to another
// slot.
void ZeroSlot(DynValue* slot) { std::memset(slot, 0, sizeof(DynValue)); }

// Zeroing after the release leaves the real 0 behind, so a slot never names content that has been
// given back.
void ReleaseSlots(DynValue* values, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        DS_Release(&values[i]);
        ZeroSlot(&values[i]);
    }
}

// Makes dest (capacity slots, all owning nothing) a slot-by-slot copy of source.
void CopySlots(DynValue* dest, const DynValue* source, int32_t n) {
    for (int32_t i = 0; i < n; ++i) DS_CopyIntoRaw(&dest[i], &source[i]);
}

// A value that may live inside the storage about to grow is copied out first.
class HeldValue {
public:
    // The range runs to the capacity and not just to the count, because Pop returns a slot above
    // the count and a caller may push that very pointer again.
    HeldValue(const DynValue* value, const DynValue* storage, int32_t capacity) : m_Value(value) {
        if (storage && value >= storage && value < storage + capacity) {
            DS_CopyIntoRaw(&m_Copy, value);
            m_Value = &m_Copy;
            m_Held = true;
        }
    }
    ~HeldValue() {
        if (m_Held) DS_Release(&m_Copy);
    }
    HeldValue(const HeldValue&) = delete;
    HeldValue& operator=(const HeldValue&) = delete;
    const DynValue* Get() const { return m_Value; }

private:
    const DynValue* m_Value;
    DynValue m_Copy;
    bool m_Held = false;
};

}  // namespace KW_LOCAL
}  // namespace

int32_t DS_RandomInt(int32_t n) {
    // Answers zero without calling Random_Int, so no number is drawn from the generator.
    if (n == 0) return 0;
    return static_cast<int32_t>(Random_Int(n));
}

// --- stack ---------------------------------------------------------------------------------
// Every slot below the capacity holds a value the stack owns (slots above the count keep
// popped values until they are overwritten or cleared).

CDS_Stack::~CDS_Stack() { Clear(); }

// A full stack grows by 16 slots: 0, 16, 32. The argument may be a slot of this stack, such as the
// result of Top, so it is copied out before growth can move the array.
void CDS_Stack::Push(const DynValue* given) {
    KW_LOCAL::HeldValue held(given, m_Values, m_Capacity);
    const DynValue* value = held.Get();
    if (m_Count >= m_Capacity) {
        m_Values = KW_LOCAL::GrowValues(m_Values, m_Count + 16);
        m_Capacity = m_Count + 16;
    }
    // DS_Copy and not DS_CopyIntoRaw, because the slot may still own a value popped earlier.
    DS_Copy(&m_Values[m_Count], value);
    ++m_Count;
}

// Only the count changes. The value stays in its slot and still belongs to the stack, which is
// what keeps the returned pointer readable; a later Push overwrites it.
const DynValue* CDS_Stack::Pop() {
    if (m_Count <= 0) return nullptr;
    --m_Count;
    return &m_Values[m_Count];
}

const DynValue* CDS_Stack::Top() const { return m_Count > 0 ? &m_Values[m_Count - 1] : nullptr; }

void CDS_Stack::Clear() {
    // Releases up to the capacity, not the count, since popped values are still owned.
    KW_LOCAL::ReleaseSlots(m_Values, m_Capacity);
    MEM_FREE(m_Values);
    m_Values = nullptr;
    m_Count = 0;
    m_Capacity = 0;
}

void CDS_Stack::Copy(const CDS_Stack* source) {
    // Copying a stack to itself has to stop here, as the Clear below would empty the source.
    if (source == this) return;
    Clear();
    if (!source || source->m_Capacity <= 0) return;
    m_Values = KW_LOCAL::GrowValues(nullptr, source->m_Capacity);
    m_Capacity = source->m_Capacity;
    m_Count = source->m_Count;
    // Copies the popped values above the count too, so every slot of the new array is filled as in
    // the source.
    KW_LOCAL::CopySlots(m_Values, source->m_Values, m_Capacity);
}

// --- queue ---------------------------------------------------------------------------------
// Every slot below the capacity holds a value the queue owns.

CDS_Queue::~CDS_Queue() { Clear(); }

// The tail only moves up here. Slots before the head are not reused by adding; Dequeue makes them
// available again when it moves the live values down.
void CDS_Queue::Enqueue(const DynValue* given) {
    KW_LOCAL::HeldValue held(given, m_Values, m_Capacity);
    const DynValue* value = held.Get();
    if (m_Tail >= m_Capacity) {
        m_Values = KW_LOCAL::GrowValues(m_Values, m_Tail + 16);
        m_Capacity = m_Tail + 16;
    }
    DS_Copy(&m_Values[m_Tail], value);
    ++m_Tail;
}

const DynValue* CDS_Queue::Dequeue() {
    if (m_Head == m_Tail) return nullptr;
    int32_t taken = m_Head;
    ++m_Head;
    // With a tail of 40 the move happens once the head reaches 21: the 19 live values go to slots
    // 0 to 18, and the value just taken stays readable in slot 20. Up to a head of 16 nothing
    // moves, which spares small queues the copying.
    if (m_Head > 16 && m_Head > m_Tail / 2) {
        // More than half of the used slots lie before the head: move the live values down.
        // The moved range never reaches the slot just taken.
        int32_t live = m_Tail - m_Head;
        // Copies rather than moving bytes, so the old slots keep values of their own. This fits
        // the rule that the queue owns every slot below the capacity; later enqueues overwrite
        // them.
        for (int32_t i = 0; i < live; ++i) DS_Copy(&m_Values[i], &m_Values[m_Head + i]);
        m_Tail = live;
        m_Head = 0;
    }
    return &m_Values[taken];
}

const DynValue* CDS_Queue::Head() const { return m_Head != m_Tail ? &m_Values[m_Head] : nullptr; }
const DynValue* CDS_Queue::Tail() const { return m_Head != m_Tail ? &m_Values[m_Tail - 1] : nullptr; }

void CDS_Queue::Clear() {
    KW_LOCAL::ReleaseSlots(m_Values, m_Capacity);
    MEM_FREE(m_Values);
    m_Values = nullptr;
    m_Head = m_Tail = m_Capacity = 0;
}

void CDS_Queue::Copy(const CDS_Queue* source) {
    if (source == this) return;
    Clear();
    if (!source) return;
    // The indices are taken over unchanged, so the values must land in the same slots, including
    // those already dequeued.
    m_Head = source->m_Head;
    m_Tail = source->m_Tail;
    if (source->m_Capacity <= 0) return;
    m_Values = KW_LOCAL::GrowValues(nullptr, source->m_Capacity);
    m_Capacity = source->m_Capacity;
    KW_LOCAL::CopySlots(m_Values, source->m_Values, m_Capacity);
}

// --- list ----------------------------------------------------------------------------------
// Slots from the count up to the capacity own nothing (they hold zero bytes, or undefined
// after a clear).

CDS_List::~CDS_List() {
    // Unlike the other containers, the list keeps its array when cleared, so that the space can be
    // reused. The destructor therefore has to free it.
    Clear();
    MEM_FREE(m_Values);
    m_Values = nullptr;
    m_Capacity = 0;
}

void CDS_List::GrowTo(int32_t capacity) {
    if (capacity <= m_Capacity) return;
    m_Values = KW_LOCAL::GrowValues(m_Values, capacity);
    m_Capacity = capacity;
}

void CDS_List::Add(const DynValue* given) {
    KW_LOCAL::HeldValue held(given, m_Values, m_Capacity);
    const DynValue* value = held.Get();
    if (m_Count >= m_Capacity) {
        // Up to a capacity of 127 the step is 16, and beyond that an eighth of the capacity: 128
        // grows to 144, then 144 to 162. Large lists thus reallocate less often.
        int32_t step = m_Capacity <= 127 ? 16 : m_Capacity / 8;
        GrowTo(m_Count + step);
    }
    DS_CopyIntoRaw(&m_Values[m_Count], value);
    ++m_Count;
}

// An index equal to the count appends; a negative or larger one is ignored. The held copy matters
// even without growth, because the shift below changes what a pointer into the list would read.
void CDS_List::Insert(int32_t index, const DynValue* given) {
    KW_LOCAL::HeldValue held(given, m_Values, m_Capacity);
    const DynValue* value = held.Get();
    if (index < 0 || index > m_Count) return;
    if (m_Count >= DS_MAX_ELEMENTS) return;
    if (m_Count >= m_Capacity) GrowTo(m_Count + 16);
    std::memmove(&m_Values[index + 1], &m_Values[index], static_cast<size_t>(m_Count - index) * sizeof(DynValue));
    // The shift left a byte duplicate here of the value now at index + 1. Releasing it would take
    // that value away, so the slot is filled as one that owns nothing.
    DS_CopyIntoRaw(&m_Values[index], value);
    ++m_Count;
}

// An index past the end lengthens the list. Setting index 20 in a list of 3 with capacity 16 makes
// the count 21 and the capacity 37. The skipped slots 3 to 19 join the list with whatever the
// spare slots held.
bool CDS_List::Set(int32_t index, const DynValue* given, DynValue* previous) {
    KW_LOCAL::HeldValue held(given, m_Values, m_Capacity);
    const DynValue* value = held.Get();
    if (index < 0 || index >= DS_MAX_ELEMENTS) return false;
    if (index >= m_Count) {
        m_Count = index + 1;
        if (m_Count >= m_Capacity) GrowTo(m_Count + 16);
    }
    // Has to precede the store, which replaces the old content.
    if (previous) DS_Copy(previous, &m_Values[index]);
    DS_Copy(&m_Values[index], value);
    return true;
}

// Unlike Set, this never lengthens the list. The array cannot move here, so the value needs no
// held copy.
void CDS_List::Replace(int32_t index, const DynValue* value) {
    if (index < 0 || index >= m_Count) return;
    DS_Copy(&m_Values[index], value);
}

void CDS_List::Delete(int32_t index) {
    if (index < 0 || index >= m_Count) return;
    DS_Release(&m_Values[index]);
    std::memmove(&m_Values[index], &m_Values[index + 1], static_cast<size_t>(m_Count - index - 1) * sizeof(DynValue));
    --m_Count;
    // After the shift the last slot duplicates the one before it, or still shows the released
    // value when the last entry was deleted. It is zeroed without a release, because it owns
    // nothing.
    KW_LOCAL::ZeroSlot(&m_Values[m_Count]);
}

// Scans from the front and returns the first value equal within the precision, or -1.
int32_t CDS_List::FindIndex(const DynValue* value) const {
    for (int32_t i = 0; i < m_Count; ++i) {
        if (DS_Compare(&m_Values[i], value) == 0) return i;
    }
    return -1;
}

const DynValue* CDS_List::GetItem(int32_t index) const {
    if (index < 0 || index >= m_Count) return nullptr;
    return &m_Values[index];
}

DynValue* CDS_List::GetItemForWrite(int32_t index) {
    if (index < 0 || index >= m_Count) return nullptr;
    return &m_Values[index];
}

void CDS_List::Clear() {
    // Count 0 first: destroying a nested structure may come back to this list.
    DSTeardownScope scope(this);
    int32_t n = m_Count;
    m_Count = 0;
    for (int32_t i = 0; i < n; ++i) {
        DynValue* v = &m_Values[i];
        // Done before the release, while the slot still holds what names the nested structure.
        if (DS_IsMarked(v)) DS_DestroyNested(v);
        DS_Release(v);
    }
}

void CDS_List::Copy(const CDS_List* source) {
    if (source == this) return;
    if (!source) {
        Clear();
        return;
    }
    // The old values are released; the structures they named stay where they are.
    for (int32_t i = 0; i < m_Count; ++i) DS_Release(&m_Values[i]);
    m_Count = 0;
    // An array that is already large enough is kept, since GrowTo never shrinks.
    GrowTo(source->m_Capacity);
    for (int32_t i = 0; i < source->m_Capacity; ++i) DS_Copy(&m_Values[i], &source->m_Values[i]);
    m_Count = source->m_Count;
}

void CDS_List::Shuffle() {
    // Eight random exchanges per value: a list of 10 takes 80 rounds. The product is formed in 64
    // bits so that it cannot overflow.
    int64_t rounds = static_cast<int64_t>(m_Count) * 8;
    for (int64_t r = 0; r < rounds; ++r) {
        int32_t a = DS_RandomInt(m_Count);
        int32_t b = DS_RandomInt(m_Count);
        if (a < 0 || a >= m_Count) {
            g_pMainConsole->Output("ind1=%d", a);
            continue;
        }
        if (b < 0 || b >= m_Count) {
            g_pMainConsole->Output("ind2=%d", b);
            continue;
        }
        std::swap(m_Values[a], m_Values[b]);
    }
}

void CDS_List::Sort(bool ascending) {
    if (m_Count < 2) return;
    // SortFast leaves the list untouched when it returns false, so the insertion sort starts from
    // the original order.
    if (!SortFast(ascending)) SortInsertion(ascending);
}

// The list's own order: insertion by adjacent exchanges, stable when ascending; when
// descending, runs of equal values come out in reverse order.
void CDS_List::SortInsertion(bool ascending) {
    for (int32_t i = 1; i < m_Count; ++i) {
        for (int32_t n = i; n >= 1; --n) {
            int c = DS_Compare(&m_Values[n - 1], &m_Values[n]);
            // Ascending stops at the first pair that is not greater, so equal values stay put.
            // Descending stops only when the left value is greater, so equal values are exchanged
            // too, which reverses their runs.
            if ((c > 0) != ascending) break;
            std::swap(m_Values[n - 1], m_Values[n]);
        }
    }
}

// The same result in n log n for the lists whose comparison is a consistent order: reals
// (compared at single precision) and strings with text. Reals order before strings. Any
// other content, or reals that the tolerance makes equal without being the same single,
// leaves the work to the insertion sort.
bool CDS_List::SortFast(bool ascending) {
    if (DS_GetPrecision() <= 0.0) return false;
    struct Key {
        float real;
        const char* text;  // null for a real
        int32_t index;
    };
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(m_Count));
    for (int32_t i = 0; i < m_Count; ++i) {
        const DynValue& v = m_Values[i];
        if (v.Kind() == VALUE_REAL) {
            float f = static_cast<float>(v.real);
            // NaN is the only value unequal to itself. It has no place in an order, and std::sort
            // needs a consistent one.
            if (f != f) return false;
            keys.push_back({f, nullptr, i});
        } else if (v.Kind() == VALUE_STRING && v.str && v.str->text) {
            keys.push_back({0.0f, v.str->text, i});
        } else {
            return false;
        }
    }
    auto order = [](const Key& a, const Key& b) -> int {
        if (!a.text && !b.text) return a.real < b.real ? -1 : (a.real > b.real ? 1 : 0);
        if (!a.text) return -1;
        if (!b.text) return 1;
        int c = std::strcmp(a.text, b.text);  // strcmp orders as unsigned bytes
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    // std::sort is not stable, so the original index breaks ties: upward when ascending, downward
    // when descending. This reproduces the insertion sort's treatment of equal values.
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        int c = order(a, b);
        if (ascending) return c != 0 ? c < 0 : a.index < b.index;
        return c != 0 ? c > 0 : a.index > b.index;
    });
    // The tolerance must agree with single-precision equality between neighbours.
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const Key& a = keys[i];
        const Key& b = keys[i + 1];
        if (a.text || b.text) continue;
        int expect = a.real == b.real ? 0 : (ascending ? -1 : 1);
        // With a precision of 1e-08, the reals 0 and 1e-09 differ as singles but compare as equal,
        // so the list is refused here. Nothing has been written to it yet.
        if (DS_Compare(&m_Values[a.index], &m_Values[b.index]) != expect) return false;
    }
    std::vector<DynValue> sorted(keys.size());
    // Each value is written back exactly once, so ownership passes through the temporary array
    // without copies or releases.
    for (size_t i = 0; i < keys.size(); ++i) sorted[i] = m_Values[keys[i].index];
    std::memcpy(m_Values, sorted.data(), sorted.size() * sizeof(DynValue));
    return true;
}

// --- priority queue ------------------------------------------------------------------------
// Slots from the count up to the capacities own nothing.

CDS_Priority::~CDS_Priority() { Clear(); }

void CDS_Priority::Add(const DynValue* givenValue, const DynValue* givenPriority) {
    using namespace KW_LOCAL;
    HeldValue heldValue(givenValue, m_Values, m_ValueCapacity);
    HeldValue heldPriority(givenPriority, m_Priorities, m_PriorityCapacity);
    const DynValue* value = heldValue.Get();
    const DynValue* priority = heldPriority.Get();
    // One entry is the same index in both arrays, so they grow together and one check serves both.
    if (m_Count >= m_ValueCapacity) {
        int32_t capacity = m_Count + 16;
        m_Values = GrowValues(m_Values, capacity);
        m_Priorities = GrowValues(m_Priorities, capacity);
        m_ValueCapacity = m_PriorityCapacity = capacity;
    }
    DS_CopyIntoRaw(&m_Values[m_Count], value);
    DS_CopyIntoRaw(&m_Priorities[m_Count], priority);
    ++m_Count;
}

int32_t CDS_Priority::FindValue(const DynValue* value) const {
    for (int32_t i = 0; i < m_Count; ++i) {
        if (DS_Compare(&m_Values[i], value) == 0) return i;
    }
    return -1;
}

const DynValue* CDS_Priority::FindPriority(const DynValue* value) const {
    int32_t i = FindValue(value);
    return i >= 0 ? &m_Priorities[i] : nullptr;
}

int32_t CDS_Priority::FindBest(bool maximum) const {
    if (m_Count <= 0) return -1;
    int32_t best = 0;
    for (int32_t i = 1; i < m_Count; ++i) {
        int c = DS_Compare(&m_Priorities[i], &m_Priorities[best]);
        // The strict comparison keeps the earliest entry on a tie: for the minimum of priorities
        // 5, 2, 2 it picks index 1.
        if (maximum ? c > 0 : c < 0) best = i;
    }
    return best;
}

const DynValue* CDS_Priority::FindMin() const {
    int32_t i = FindBest(false);
    return i >= 0 ? &m_Values[i] : nullptr;
}

const DynValue* CDS_Priority::FindMax() const {
    int32_t i = FindBest(true);
    return i >= 0 ? &m_Values[i] : nullptr;
}

// Releases entry index and moves the last entry into its place.
void CDS_Priority::RemoveAt(int32_t index) {
    DS_Release(&m_Values[index]);
    DS_Release(&m_Priorities[index]);
    int32_t last = m_Count - 1;
    // Filling the gap from the end avoids a shift but changes the order: removing A from A, B, C
    // leaves C, B. Later ties are decided by that new order. The last slots are then zeroed
    // without a release, as their content has moved.
    if (index != last) {
        m_Values[index] = m_Values[last];
        m_Priorities[index] = m_Priorities[last];
    }
    KW_LOCAL::ZeroSlot(&m_Values[last]);
    KW_LOCAL::ZeroSlot(&m_Priorities[last]);
    m_Count = last;
}

void CDS_Priority::DeleteBest(bool maximum, DynValue* out) {
    // Set first, so an empty queue answers 0.
    DynValue_SetReal(out, 0.0);
    int32_t best = FindBest(maximum);
    if (best < 0) return;
    DS_Copy(out, &m_Values[best]);
    RemoveAt(best);
}

void CDS_Priority::DeleteMin(DynValue* out) { DeleteBest(false, out); }
void CDS_Priority::DeleteMax(DynValue* out) { DeleteBest(true, out); }

void CDS_Priority::DeleteValue(const DynValue* value) {
    int32_t i = FindValue(value);
    if (i >= 0) RemoveAt(i);
}

// Changes only the first entry whose value matches, and does nothing when there is none. Entries
// are not kept sorted, so no reordering is needed.
void CDS_Priority::ChangePriority(const DynValue* value, const DynValue* priority) {
    int32_t i = FindValue(value);
    if (i >= 0) DS_Copy(&m_Priorities[i], priority);
}

void CDS_Priority::Clear() {
    KW_LOCAL::ReleaseSlots(m_Values, m_ValueCapacity);
    KW_LOCAL::ReleaseSlots(m_Priorities, m_PriorityCapacity);
    MEM_FREE(m_Values);
    MEM_FREE(m_Priorities);
    m_Values = m_Priorities = nullptr;
    m_Count = m_ValueCapacity = m_PriorityCapacity = 0;
}

void CDS_Priority::Copy(const CDS_Priority* source) {
    using namespace KW_LOCAL;
    if (source == this) return;
    Clear();
    if (!source) return;
    m_Count = source->m_Count;
    // Each array is copied up to its own capacity, spare slots included. An empty source leaves
    // both pointers null, as Clear set them.
    if (source->m_ValueCapacity > 0) {
        m_Values = GrowValues(nullptr, source->m_ValueCapacity);
        m_ValueCapacity = source->m_ValueCapacity;
        CopySlots(m_Values, source->m_Values, m_ValueCapacity);
    }
    if (source->m_PriorityCapacity > 0) {
        m_Priorities = GrowValues(nullptr, source->m_PriorityCapacity);
        m_PriorityCapacity = source->m_PriorityCapacity;
        CopySlots(m_Priorities, source->m_Priorities, m_PriorityCapacity);
    }
}
