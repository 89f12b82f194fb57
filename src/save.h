// The save file "SaveFile.sav": a gzip stream of scrambled bytes.
#ifndef VANTOREL_SAVE_H
#define VANTOREL_SAVE_H

extern int save_counter;

void SaveGame();
void WriteSaveFile(const char* path);
void OpenSaveFile(const char* path);
void CloseSaveFile();
int SaveFileExists();
void WriteByte(int value);
int ReadByte();
void WriteInt(int value);
int ReadInt();
void WriteMap();
void ReadMap();

#endif
