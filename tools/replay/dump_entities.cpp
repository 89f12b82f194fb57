#include "dump.h"

void DumpEntities(JsonWriter&) {}
