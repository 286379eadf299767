// The legacy sound list: the sounds of the data file (SOND chunk, bound to their wave data in
// the AUDO chunk) and those added at run time, by sound index, with their names.
#pragma once
#include <cstdint>

struct DataChunk;
struct DataFileView;
class SoundResource;

void Sound_Clear();
// The SOND chunk; false (with the load error given) when a count, offset or text lies outside
// the file.
bool Sound_Init(const DataFileView& view, const DataChunk& chunk);
// The AUDO chunk: every sound gets the entry its audio index names (none for an index outside
// the list); false when the list or an entry it names lies outside the file.
bool Wave_Init(const DataFileView& view, const DataChunk& chunk);
// Prepares the sounds marked for preloading; true (a sound that fails stays unprepared).
bool Sound_PrepareAll();
void Sound_FreeAll();

int32_t Sound_Count();
bool Sound_Exists(int32_t index);
SoundResource* Sound_Get(int32_t index);
// The name, "<undefined>" for an index without a sound.
const char* Sound_GetName(int32_t index);
// The lowest index whose sound has exactly this name (case-sensitive); -1 when none.
int32_t Sound_Find(const char* name);
// A new index named by the path; answers it, or -1 when the file cannot be loaded (the index
// stays, with an empty sound).
int32_t Sound_Add(const char* path, int32_t kind, bool preload);
bool Sound_Replace(int32_t index, const char* path, int32_t kind, bool preload);
bool Sound_Delete(int32_t index);
