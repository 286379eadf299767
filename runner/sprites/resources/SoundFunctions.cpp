// The sound rows of the family. Sounds live in the audio engine, which this build does not
// have yet: each of them raises the run-time error naming it.
#include "sprites/resources/ResourceHandlers.h"

KW_RESOURCE_HANDLER(F_SoundNotAvailable) {
    Runtime_Error("%s: not available in this build", g_CurrentFunctionName != nullptr ? g_CurrentFunctionName : "");
}
