// A uniform grid over the instances' bounding boxes, so that a collision query tests only the
// instances whose boxes can meet its area instead of every instance of its target.
//
// Whatever may change an instance's box (its position, sprite, mask, scale, angle, a copy or a
// loaded record) queues the instance; a gathering first brings every queued instance's box up
// to date and files it again. The grid answers geometry only: which list an instance is in,
// whether it is live and in which order a target meets it are for the caller to decide.
// Instances with a skeleton (whose box follows the animation) and instances spanning very many
// cells are kept aside and gathered by every query.
#pragma once
#include <cstdint>
#include <vector>

class CInstance;

// The instance's box may have changed (also: the instance was made).
void InstanceGrid_Queue(CInstance* instance);
// The instance is being deleted.
void InstanceGrid_Forget(CInstance* instance);

// Gathers, each once, every instance whose box may meet the whole-pixel area
// [left, right] × [top, bottom] (also a box with right < left or bottom < top, or one of
// zero size). False, gathering nothing, when the area is not a number or covers so many cells
// that the caller does better to walk its target.
bool InstanceGrid_Gather(double left, double top, double right, double bottom, std::vector<CInstance*>* out);


// Whether the instance's box follows a skeleton (its sprite is a skeleton sprite): such an
// instance is gathered by every query, and its own box cannot be looked up beforehand.
bool InstanceGrid_FollowsSkeleton(CInstance* instance);
