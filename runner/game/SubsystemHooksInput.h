// Binds the input seam of the step to the input tables and the window procedure.
#pragma once

void Hooks_InstallGameInput();
