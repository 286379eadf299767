// The "#" line breaks of the runner's texts.
#pragma once
#include <cstdint>

// Rewrites UTF-8 text in place: every "#" becomes a carriage return (13), except one that
// directly follows a backslash: the pair becomes a single "#". Answers the number of characters
// of the result; 0 for null.
int32_t Text_HashToNewline(char* text);
