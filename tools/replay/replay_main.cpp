// vantorel-replay [--seed N] [--workdir DIR] SCRIPT
#include "dump.h"

int main(int argc, char** argv) { return ReplayMain(argc, argv); }
