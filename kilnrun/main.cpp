// kilnrun: plays the game data file named with -game (or data.win beside the executable).
// Code of a data file that is not compiled into the program runs nothing: the runner has no
// bytecode interpreter.
#include "core/ProcessExit.h"
#include "kilnrun/KilnRun.h"

int main(int argc, char** argv) { Process_Exit(KilnRun_Main(argc, argv)); }
