// kilnrun: plays the game data file named with -game (or data.win beside the executable).
// The program carries no compiled code of its own: the data file's code entries hold bytecode,
// which the load checks and the interpreter runs; an entry without bytecode runs nothing.
#include "core/ProcessExit.h"
#include "kilnrun/KilnRun.h"

int main(int argc, char** argv) { Process_Exit(KilnRun_Main(argc, argv)); }
