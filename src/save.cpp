// The save file. Until the save records exist, "Continue" starts a new world.
#include "save.h"

#include <stdio.h>

int save_counter;

void SaveGame() {}
void WriteSaveFile(const char*) {}
void OpenSaveFile(const char*) {}
void CloseSaveFile() {}

int SaveFileExists() {
  FILE* f = fopen("SaveFile.sav", "rb");
  if (!f) return 0;
  fclose(f);
  return 1;
}

void WriteByte(int) {}
int ReadByte() { return 0; }
void WriteInt(int) {}
int ReadInt() { return 0; }
void WriteMap() {}
void ReadMap() {}
