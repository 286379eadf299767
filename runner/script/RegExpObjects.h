// RegExp exists so that scripts find the name, but there is no regular-expression engine:
// calling or constructing RegExp and every member of its prototype raise the ReferenceError
// "unimplemented function".
#pragma once

struct ZUObjectBase;

// The RegExp prototype; the start-up of the object model makes it (null before).
extern ZUObjectBase* g_JSRegExpPrototype;
