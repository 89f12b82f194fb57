#include "dump.h"

void DumpPlayer(JsonWriter&) {}
