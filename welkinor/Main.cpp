// welkinor: the sky editor. The runner's start-up, the same as kilnrun's, with the
// application's link record and its data file built into the program.
#include <cstdint>

#include "core/ProcessExit.h"
#include "game/Startup.h"
#include "kilnrun/KilnRun.h"
#include "kilnrun/Seams.h"
#include "welkinor/controller/ControllerEvents.h"
#include "welkinor/link/LinkRecord.h"

// The packed resources (made by welkinor_pack at build time).
extern const uint8_t kWelkinorDataFile[];
extern const int32_t kWelkinorDataFileSize;

namespace {
namespace KW_LOCAL {

CompiledLinkInfo* Link(CompiledLinkInfo* info) {
    return WelkinorLink_Fill(info, kWelkinorDataFile, kWelkinorDataFileSize);
}

}  // namespace KW_LOCAL
}  // namespace

int main(int argc, char** argv) {
    Compiled_SetLinkProvider(KW_LOCAL::Link);
    KilnRun_InstallSubsystems();
    Controller_InstallViewReaders();
    KilnRun_CheckSeams();
    Process_Exit(Startup_Main(argc, argv));
}
