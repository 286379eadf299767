// With-blocks: the body runs once for each instance a target designates, with that instance as
// self and the instance that entered the block as other. The targets are collected once,
// before the body first runs, so what the body creates, destroys or moves does not change
// which instances are visited.
//
// The compiled loop:
//     WithIterator it;
//     if (WithIterator_Begin(&it, &self, &other, target) > 0) {
//         do {
//             ... body ...
//         } while (WithIterator_Next(&it, &self));
//     }
//     WithIterator_End(&it, &self, &other);
#pragma once
#include <cstdint>

class CInstance;

struct WithIterator {
    CInstance* savedSelf = nullptr;
    CInstance* savedOther = nullptr;
    // Element 0 is the end sentinel (null); elements 1 .. n-1 are the collected instances but
    // the last one, which is visited first as self.
    CInstance** targets = nullptr;
    CInstance** cursor = nullptr;  // one past the next element to visit
};

// Answers the number of instances to visit (0 or -1: none); with at least one, self becomes
// the first to visit and other the saved self.
int32_t WithIterator_Begin(WithIterator* iterator, CInstance** self, CInstance** other, int32_t target);
bool WithIterator_Next(WithIterator* iterator, CInstance** self);
// Frees the targets and restores self and other; called on every exit from the block.
void WithIterator_End(WithIterator* iterator, CInstance** self, CInstance** other);

// The visit list (de-duplicates the instances collected for an object target; also the
// interpreter's collection list).
void VisitList_Init();
void VisitList_Clear();
int32_t VisitList_Count();
// True when the instance was already in the list (else it is added).
bool VisitList_TestAndAdd(CInstance* instance);
// Writes the entries shifted by one place (a null first), stores the last entry in *lastSelf
// (the interpreter frame's self field), and answers the position after the last written
// element. The output must hold count + 1 entries.
CInstance** VisitList_CopyOut(CInstance** output, CInstance** lastSelf);
// Frees the visit list (process end, tests).
void VisitList_Free();
