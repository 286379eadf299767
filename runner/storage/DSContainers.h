// The sequence containers behind the stack, queue, list and priority-queue built-ins. Each
// owns copies of the script values it holds, in flat memory-manager arrays that only grow.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

// The most values one container may be asked to hold (by an index or a count that comes
// from a script or a stored text); larger requests are refused before anything is allocated.
constexpr int32_t DS_MAX_ELEMENTS = 1 << 26;

class CDS_Stack {
public:
    CDS_Stack() = default;
    virtual ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    void Push(const DynValue* value);
    // The former top value, readable until the next operation on the stack; null when empty.
    const DynValue* Pop();
    const DynValue* Top() const;
    bool Empty() const { return m_Count == 0; }
    int32_t Size() const { return m_Count; }
    void Clear();
    void Copy(const CDS_Stack* source);
    char* WriteText() const;
    bool ReadText(const char* text, bool legacy);

    int32_t Capacity() const { return m_Capacity; }
    const DynValue* Values() const { return m_Values; }

private:
    int32_t m_Count = 0;
    int32_t m_Capacity = 0;
    DynValue* m_Values = nullptr;
};

class CDS_Queue {
public:
    CDS_Queue() = default;
    virtual ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    void Enqueue(const DynValue* value);
    // The head value, readable until the next operation on the queue; null when empty.
    const DynValue* Dequeue();
    const DynValue* Head() const;
    const DynValue* Tail() const;
    bool Empty() const { return m_Head == m_Tail; }
    int32_t Size() const { return m_Tail - m_Head; }
    void Clear();
    void Copy(const CDS_Queue* source);
    char* WriteText() const;
    bool ReadText(const char* text, bool legacy);

    int32_t HeadIndex() const { return m_Head; }
    int32_t TailIndex() const { return m_Tail; }
    int32_t Capacity() const { return m_Capacity; }
    const DynValue* Values() const { return m_Values; }

private:
    int32_t m_Tail = 0;
    int32_t m_Head = 0;
    int32_t m_Capacity = 0;
    DynValue* m_Values = nullptr;
};

class CDS_List {
public:
    CDS_List() = default;
    virtual ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    void Add(const DynValue* value);
    void Insert(int32_t index, const DynValue* value);
    // previous (optional) takes a copy of the slot's old content. False when nothing was
    // stored (a negative index, or one beyond the largest list there can be).
    bool Set(int32_t index, const DynValue* value, DynValue* previous = nullptr);
    void Replace(int32_t index, const DynValue* value);
    void Delete(int32_t index);
    int32_t FindIndex(const DynValue* value) const;
    const DynValue* GetItem(int32_t index) const;
    // The stored slot itself (marks can be set on it); null outside the list.
    DynValue* GetItemForWrite(int32_t index);
    bool Empty() const { return m_Count == 0; }
    int32_t Size() const { return m_Count; }
    void Sort(bool ascending);
    void Shuffle();
    // Releases every value and destroys the maps and lists that marked values own.
    void Clear();
    void Copy(const CDS_List* source);
    char* WriteText() const;
    bool ReadText(const char* text, bool legacy);

    int32_t Capacity() const { return m_Capacity; }
    const DynValue* Values() const { return m_Values; }

private:
    void GrowTo(int32_t capacity);
    void SortInsertion(bool ascending);
    bool SortFast(bool ascending);

    int32_t m_Count = 0;
    int32_t m_Capacity = 0;
    DynValue* m_Values = nullptr;
};

class CDS_Priority {
public:
    CDS_Priority() = default;
    virtual ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    void Add(const DynValue* value, const DynValue* priority);
    const DynValue* FindPriority(const DynValue* value) const;
    const DynValue* FindMin() const;
    const DynValue* FindMax() const;
    void DeleteMin(DynValue* out);
    void DeleteMax(DynValue* out);
    void DeleteValue(const DynValue* value);
    void ChangePriority(const DynValue* value, const DynValue* priority);
    bool Empty() const { return m_Count == 0; }
    int32_t Size() const { return m_Count; }
    void Clear();
    void Copy(const CDS_Priority* source);
    char* WriteText() const;
    bool ReadText(const char* text, bool legacy);

    const DynValue* Values() const { return m_Values; }
    const DynValue* Priorities() const { return m_Priorities; }

private:
    int32_t FindBest(bool maximum) const;
    int32_t FindValue(const DynValue* value) const;
    void RemoveAt(int32_t index);
    void DeleteBest(bool maximum, DynValue* out);

    int32_t m_Count = 0;
    int32_t m_ValueCapacity = 0;
    DynValue* m_Values = nullptr;
    int32_t m_PriorityCapacity = 0;
    DynValue* m_Priorities = nullptr;
};

// Random source of the shuffles: a number in 0 .. |n| - 1 (the runner's generator).
int32_t DS_RandomInt(int32_t n);
