// Shared by the resource family's handler files: the handler form, its result helpers, and the
// handlers the registration lists. Arguments are read through GameArgs, which pads a call
// with fewer arguments than a handler reads (a missing one is undefined, which the typed
// getters refuse with their error).
#pragma once
#include <cstdint>

#include "core/RuntimeError.h"
#include "sprites/GameFunctionsCommon.h"

// Followed by a semicolon it declares a handler, followed by a body it defines one, which keeps
// the two signatures identical. The bodies use the parameter names result, argc and args directly,
// so renaming one here breaks them all.
#define KW_RESOURCE_HANDLER(name) \
    void name(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args)

// Accepts a null result, which writes nothing, and a null text, which becomes empty text. Handlers
// can thus pass on a name lookup without testing it.
inline void ResourceText(DynValue* result, const char* text) {
    if (result != nullptr) DynValue_SetString(result, text != nullptr ? text : "");
}
// Flags reach scripts as the reals 1 and 0, not as a separate boolean kind.
inline void ResourceFlag(DynValue* result, bool value) { GameResult(result, value ? 1.0 : 0.0); }
// A non-fatal run-time error; the handler then returns without further effect.
inline void ResourceError(const char* message) { ReportRuntimeError(message, false); }
// For a built-in that needs something to exist: false, after the error and the answer
// `missing`, when it does not.
inline bool ResourceRequire(DynValue* result, bool exists, const char* error, double missing) {
    // Nothing is written to the result on this path; the handler still has to give its own answer.
    if (exists) return true;
    ResourceError(error);
    // Deleting a background that does not exist, for example, reports the error, answers 0 here,
    // and the handler returns at once on the false below.
    GameResult(result, missing);
    return false;
}

// Sprites.
KW_RESOURCE_HANDLER(F_SpriteExists);
KW_RESOURCE_HANDLER(F_SpriteGetName);
KW_RESOURCE_HANDLER(F_SpriteGetNumber);
KW_RESOURCE_HANDLER(F_SpriteGetWidth);
KW_RESOURCE_HANDLER(F_SpriteGetHeight);
KW_RESOURCE_HANDLER(F_SpriteGetTransparent);
KW_RESOURCE_HANDLER(F_SpriteGetSmooth);
KW_RESOURCE_HANDLER(F_SpriteGetPreload);
KW_RESOURCE_HANDLER(F_SpriteGetXOffset);
KW_RESOURCE_HANDLER(F_SpriteGetYOffset);
KW_RESOURCE_HANDLER(F_SpriteGetBBoxMode);
KW_RESOURCE_HANDLER(F_SpriteGetBBoxLeft);
KW_RESOURCE_HANDLER(F_SpriteGetBBoxRight);
KW_RESOURCE_HANDLER(F_SpriteGetBBoxTop);
KW_RESOURCE_HANDLER(F_SpriteGetBBoxBottom);
KW_RESOURCE_HANDLER(F_SpriteGetPrecise);
KW_RESOURCE_HANDLER(F_SpriteCollisionMask);
KW_RESOURCE_HANDLER(F_ResourceCacheSize);
KW_RESOURCE_HANDLER(F_SpriteSetOffset);
KW_RESOURCE_HANDLER(F_SpriteSetBBoxMode);
KW_RESOURCE_HANDLER(F_SpriteSetBBox);
KW_RESOURCE_HANDLER(F_SpriteSetPrecise);
KW_RESOURCE_HANDLER(F_SpriteSetAlphaFromSprite);
KW_RESOURCE_HANDLER(F_SpriteAdd);
KW_RESOURCE_HANDLER(F_SpriteCreateFromScreen);
KW_RESOURCE_HANDLER(F_SpriteAddFromScreen);
KW_RESOURCE_HANDLER(F_SpriteCreateFromSurface);
KW_RESOURCE_HANDLER(F_SpriteAddFromSurface);
KW_RESOURCE_HANDLER(F_SpriteReplace);
KW_RESOURCE_HANDLER(F_ResourceUnsupported);
KW_RESOURCE_HANDLER(F_SpriteSaveStrip);
KW_RESOURCE_HANDLER(F_SpriteDelete);
KW_RESOURCE_HANDLER(F_SpriteDuplicate);
KW_RESOURCE_HANDLER(F_SpriteAssign);
KW_RESOURCE_HANDLER(F_SpriteMerge);
KW_RESOURCE_HANDLER(F_SpriteSave);
KW_RESOURCE_HANDLER(F_SpritePrefetch);
KW_RESOURCE_HANDLER(F_SpritePrefetchMulti);

// Backgrounds.
KW_RESOURCE_HANDLER(F_BackgroundExists);
KW_RESOURCE_HANDLER(F_BackgroundGetName);
KW_RESOURCE_HANDLER(F_BackgroundGetWidth);
KW_RESOURCE_HANDLER(F_BackgroundGetHeight);
KW_RESOURCE_HANDLER(F_BackgroundGetTransparent);
KW_RESOURCE_HANDLER(F_BackgroundGetSmooth);
KW_RESOURCE_HANDLER(F_BackgroundGetPreload);
// One of the handlers that write no result, like the assigning and saving ones.
KW_RESOURCE_HANDLER(F_BackgroundSetAlphaFromBackground);
KW_RESOURCE_HANDLER(F_BackgroundCreateColour);
KW_RESOURCE_HANDLER(F_BackgroundReplace);
// Accepts exactly six or seven arguments; the surface form instead treats its eighth as optional.
KW_RESOURCE_HANDLER(F_BackgroundCreateFromScreen);
KW_RESOURCE_HANDLER(F_BackgroundCreateFromSurface);
KW_RESOURCE_HANDLER(F_BackgroundCreateGradient);
KW_RESOURCE_HANDLER(F_BackgroundAdd);
KW_RESOURCE_HANDLER(F_BackgroundDelete);
KW_RESOURCE_HANDLER(F_BackgroundDuplicate);
KW_RESOURCE_HANDLER(F_BackgroundAssign);
// Has two ways to fail: a missing background or a name that is not a string is a run-time error,
// while a background without bitmap data gives only a console line.
KW_RESOURCE_HANDLER(F_BackgroundSave);
KW_RESOURCE_HANDLER(F_BackgroundPrefetch);
KW_RESOURCE_HANDLER(F_BackgroundPrefetchMulti);

// Sounds.
KW_RESOURCE_HANDLER(F_SoundExists);
KW_RESOURCE_HANDLER(F_SoundGetName);
KW_RESOURCE_HANDLER(F_SoundGetKind);
KW_RESOURCE_HANDLER(F_SoundGetPreload);
KW_RESOURCE_HANDLER(F_SoundDiscard);
KW_RESOURCE_HANDLER(F_SoundRestore);
KW_RESOURCE_HANDLER(F_SoundAdd);
KW_RESOURCE_HANDLER(F_SoundReplace);
KW_RESOURCE_HANDLER(F_SoundDelete);

// Fonts.
KW_RESOURCE_HANDLER(F_FontExists);
KW_RESOURCE_HANDLER(F_FontGetName);
KW_RESOURCE_HANDLER(F_FontGetFontName);
KW_RESOURCE_HANDLER(F_FontGetSize);
KW_RESOURCE_HANDLER(F_FontGetBold);
KW_RESOURCE_HANDLER(F_FontGetItalic);
KW_RESOURCE_HANDLER(F_FontGetFirst);
KW_RESOURCE_HANDLER(F_FontGetLast);
KW_RESOURCE_HANDLER(F_FontAdd);
KW_RESOURCE_HANDLER(F_FontReplace);
KW_RESOURCE_HANDLER(F_FontAddSprite);
KW_RESOURCE_HANDLER(F_FontAddSpriteExt);
KW_RESOURCE_HANDLER(F_FontReplaceSprite);
KW_RESOURCE_HANDLER(F_FontReplaceSpriteExt);
KW_RESOURCE_HANDLER(F_FontDelete);

// Scripts.
KW_RESOURCE_HANDLER(F_ScriptExists);
KW_RESOURCE_HANDLER(F_ScriptGetName);
KW_RESOURCE_HANDLER(F_ScriptGetText);
KW_RESOURCE_HANDLER(F_ScriptExecute);

// Paths.
KW_RESOURCE_HANDLER(F_PathExists);
KW_RESOURCE_HANDLER(F_PathGetName);
KW_RESOURCE_HANDLER(F_PathGetLength);
// Unlike the getters beside it, takes a position as well as the path.
KW_RESOURCE_HANDLER(F_PathGetTime);
KW_RESOURCE_HANDLER(F_PathGetKind);
KW_RESOURCE_HANDLER(F_PathGetClosed);
KW_RESOURCE_HANDLER(F_PathGetPrecision);
KW_RESOURCE_HANDLER(F_PathGetNumber);
KW_RESOURCE_HANDLER(F_PathGetPointX);
KW_RESOURCE_HANDLER(F_PathGetPointY);
KW_RESOURCE_HANDLER(F_PathGetPointSpeed);
KW_RESOURCE_HANDLER(F_PathGetX);
KW_RESOURCE_HANDLER(F_PathGetY);
KW_RESOURCE_HANDLER(F_PathGetSpeed);
KW_RESOURCE_HANDLER(F_PathSetKind);
KW_RESOURCE_HANDLER(F_PathSetClosed);
KW_RESOURCE_HANDLER(F_PathSetPrecision);
KW_RESOURCE_HANDLER(F_PathAdd);
KW_RESOURCE_HANDLER(F_PathDuplicate);
KW_RESOURCE_HANDLER(F_PathAssign);
KW_RESOURCE_HANDLER(F_PathAppend);
KW_RESOURCE_HANDLER(F_PathDelete);
KW_RESOURCE_HANDLER(F_PathAddPoint);
KW_RESOURCE_HANDLER(F_PathInsertPoint);
KW_RESOURCE_HANDLER(F_PathChangePoint);
KW_RESOURCE_HANDLER(F_PathDeletePoint);
KW_RESOURCE_HANDLER(F_PathClearPoints);
KW_RESOURCE_HANDLER(F_PathReverse);
KW_RESOURCE_HANDLER(F_PathMirror);
KW_RESOURCE_HANDLER(F_PathFlip);
KW_RESOURCE_HANDLER(F_PathRotate);
KW_RESOURCE_HANDLER(F_PathRescale);
KW_RESOURCE_HANDLER(F_PathShift);

// Time lines.
KW_RESOURCE_HANDLER(F_TimeLineExists);
KW_RESOURCE_HANDLER(F_TimeLineGetName);
KW_RESOURCE_HANDLER(F_TimeLineAdd);
KW_RESOURCE_HANDLER(F_TimeLineDelete);
KW_RESOURCE_HANDLER(F_TimeLineMomentClear);
KW_RESOURCE_HANDLER(F_TimeLineClear);
KW_RESOURCE_HANDLER(F_TimeLineMomentAdd);
KW_RESOURCE_HANDLER(F_TimeLineMomentAddScript);
KW_RESOURCE_HANDLER(F_TimeLineSize);
KW_RESOURCE_HANDLER(F_TimeLineMaxMoment);

// Objects.
KW_RESOURCE_HANDLER(F_ObjectExists);
KW_RESOURCE_HANDLER(F_ObjectGetName);
// A missing object answers -1, as for depth, mask and parent.
KW_RESOURCE_HANDLER(F_ObjectGetSprite);
// Tests one bit of the object's flags. A missing object answers 0, so it cannot be told from one
// that is not solid.
KW_RESOURCE_HANDLER(F_ObjectGetSolid);
KW_RESOURCE_HANDLER(F_ObjectGetVisible);
KW_RESOURCE_HANDLER(F_ObjectGetDepth);
KW_RESOURCE_HANDLER(F_ObjectGetPersistent);
KW_RESOURCE_HANDLER(F_ObjectGetMask);
KW_RESOURCE_HANDLER(F_ObjectGetParent);
KW_RESOURCE_HANDLER(F_ObjectGetPhysics);
// The search starts at the parent's record, so an object without a parent answers 0 for any
// ancestor.
KW_RESOURCE_HANDLER(F_ObjectIsAncestor);
// Stores the number without checking that such a sprite exists, and does nothing for a missing
// object.
KW_RESOURCE_HANDLER(F_ObjectSetSprite);
// Sets or clears its own bit and leaves the object's other flags as they were.
KW_RESOURCE_HANDLER(F_ObjectSetSolid);
KW_RESOURCE_HANDLER(F_ObjectSetVisible);
KW_RESOURCE_HANDLER(F_ObjectSetDepth);
KW_RESOURCE_HANDLER(F_ObjectSetPersistent);
KW_RESOURCE_HANDLER(F_ObjectSetMask);
// Keeps the parent index and the parent pointer in step, and makes the event lists again after
// either changes. A cycle is refused: if object 1 descends from object 2, giving 2 the parent 1 is
// an error and changes nothing. Naming an object as its own parent is ignored silently.
KW_RESOURCE_HANDLER(F_ObjectSetParent);
KW_RESOURCE_HANDLER(F_ObjectAdd);
// Refuses while the object's instance list is not empty. Its answer comes from looking the index
// up again after the deletion.
KW_RESOURCE_HANDLER(F_ObjectDelete);
// Does nothing when the object or the event is missing; otherwise the event's code is released
// before the event lists are made again.
KW_RESOURCE_HANDLER(F_ObjectEventClear);
// Adds no event: it only prints a console line.
KW_RESOURCE_HANDLER(F_ObjectEventAdd);

// Rooms.
KW_RESOURCE_HANDLER(F_RoomExists);
KW_RESOURCE_HANDLER(F_RoomGetName);
KW_RESOURCE_HANDLER(F_RoomSetWidth);
KW_RESOURCE_HANDLER(F_RoomSetHeight);
KW_RESOURCE_HANDLER(F_RoomSetCaption);
KW_RESOURCE_HANDLER(F_RoomSetPersistent);
KW_RESOURCE_HANDLER(F_RoomSetCode);
KW_RESOURCE_HANDLER(F_RoomSetBackgroundColour);
KW_RESOURCE_HANDLER(F_RoomSetBackground);
KW_RESOURCE_HANDLER(F_RoomSetView);
KW_RESOURCE_HANDLER(F_RoomSetViewEnabled);
KW_RESOURCE_HANDLER(F_RoomAdd);
KW_RESOURCE_HANDLER(F_RoomDuplicate);
KW_RESOURCE_HANDLER(F_RoomAssign);
KW_RESOURCE_HANDLER(F_RoomInstanceAdd);
KW_RESOURCE_HANDLER(F_RoomInstanceClear);
KW_RESOURCE_HANDLER(F_RoomTileAdd);
KW_RESOURCE_HANDLER(F_RoomTileAddExt);
KW_RESOURCE_HANDLER(F_RoomTileClear);

// Assets.
KW_RESOURCE_HANDLER(F_AssetGetIndex);
// The order of the search decides when kinds share a name: a time line and a script of the same
// name answer 8, the time line's code, since time lines are tried first. A null name or one that
// is not found answers -1.
KW_RESOURCE_HANDLER(F_AssetGetType);
