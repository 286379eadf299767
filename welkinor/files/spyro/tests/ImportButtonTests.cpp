#include "welkinor/files/spyro/tests/SpyroGame.h"
