#include "dump.h"

void DumpShell(JsonWriter&) {}
