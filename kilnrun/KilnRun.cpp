/*
 * Binds the subsystems' hooks, has the seam list checked against the result, then passes the
 * command line to Startup_Main and returns its answer.
 */
#include "kilnrun/KilnRun.h"

#include "game/Startup.h"
#include "kilnrun/Seams.h"

void KilnRun_InstallSubsystems() {
    KilnRun_InstallGraphics();
    KilnRun_InstallResources();
    KilnRun_InstallSprites();
    KilnRun_InstallGame();
    KilnRun_InstallDialogs();
    KilnRun_InstallFamilies();
    KilnRun_InstallParticles();
}

int KilnRun_Main(int argc, const char* const* argv) {
    KilnRun_InstallSubsystems();
    KilnRun_CheckSeams();
    return Startup_Main(argc, argv);
}
