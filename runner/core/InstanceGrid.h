// A uniform grid over the instances' bounding boxes, so that a collision query tests only the
// instances whose boxes can meet its area instead of every instance of its target.
//
// Whatever may change an instance's box (its position, sprite, mask, scale, angle, a copy or a
// loaded record) or the object lists it is in queues the instance; a gathering first brings
// every queued instance's box up to date and files it again, unless none of them is in a list
// it asks for. An instance filed again after a move is filed with a few pixels to spare on
// each side, and is left as it is while its box stays within those. A cell keeps its entries
// in groups, one for each set of object lists their instances are in, so that a gathering for
// a list reads only the groups of the sets that hold it; each entry keeps the box it was filed
// with, so that a gathering refuses what cannot meet without reading the instance. Whether an
// instance is live, whether it meets and in which order a target meets it are for the caller
// to decide. Instances with a skeleton (whose box follows the animation) and instances
// spanning very many cells are kept aside and gathered by every query.
#pragma once
#include <cstdint>
#include <vector>

class CInstance;
struct ObjectInstanceList;

// A set of object lists instances are in, one record for every instance in the same lists (made
// when an instance first comes into them, kept for the run): the lists and their bits together.
struct InstanceGridSet {
    std::vector<const ObjectInstanceList*> lists;
    uint64_t bits = 0;
};

// The instance's box may have changed (also: the instance was made).
void InstanceGrid_Queue(CInstance* instance);
// The instance is again as it was before it was last queued (a move for a test undone): out of
// the queue, its entries left as they are.
void InstanceGrid_Unqueue(CInstance* instance);
// The instance entered an object's list (its links are complete again).
void InstanceGrid_ListsChanged(CInstance* instance);
// The instance is being deleted.
void InstanceGrid_Forget(CInstance* instance);

// Gathers, each once, every instance whose box may meet the whole-pixel area
// [left, right] × [top, bottom] (also a box with right < left or bottom < top, or one of
// zero size), leaving out skip and, when list is given, instances that are surely not in it
// (one that is gathered may still not be in it, nor meet the area). A queued skip stays
// queued. False, gathering nothing, when the area is not a number or covers so many cells that
// the caller does better to walk its target.
bool InstanceGrid_Gather(double left, double top, double right, double bottom, const ObjectInstanceList* list,
                         const CInstance* skip, std::vector<CInstance*>* out);

// Start fetching what a gathering over the filed instance's box reads: the slot of its first
// cell, then, once that slot is at hand, the cell's entries.
void InstanceGrid_PrefetchSlot(const CInstance* instance);
void InstanceGrid_PrefetchEntries(const CInstance* instance);

// Whether the instance's box follows a skeleton (its sprite is a skeleton sprite): such an
// instance is gathered by every query, and its own box cannot be looked up beforehand.
bool InstanceGrid_FollowsSkeleton(CInstance* instance);
