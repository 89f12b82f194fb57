// Every data file of dat/ by name: the data generator writes exactly these (and checks
// it), the game and the tools open them by these names, and the tests check both ways.
// A new file is a line here plus the code that writes and reads it.
#ifndef VANTOREL_ASSETS_H
#define VANTOREL_ASSETS_H

// Keeps each data file's identifier and path together in one list, which is expanded twice below:
// first into a string constant per file, then into kDataFiles, a table of those constants in the
// same order, so the names and the table cannot drift apart. All of it is settled at compile time.
// F is applied to the rows with nothing between them, so a macro passed in must bring its own
// semicolon or comma. The list is a single macro: each row but the last needs its backslash, and
// notes inside it must be block comments, because a line comment would swallow the rows joined
// after it.
#define DATA_FILES(F) \
  /* images */ \
  F(DAT_I_AGATE, "dat/i/agate.png")                                   \
  F(DAT_I_ARTIFACTS, "dat/i/artifacts.png")                           \
  F(DAT_I_AUTOMAP, "dat/i/automap.png")                               \
  F(DAT_I_BOSS1, "dat/i/boss1.png")                                   \
  F(DAT_I_BOSS2, "dat/i/boss2.png")                                   \
  F(DAT_I_BOSS3, "dat/i/boss3.png")                                   \
  F(DAT_I_BOSS4, "dat/i/boss4.png")                                   \
  F(DAT_I_BOSS_ICON, "dat/i/boss_icon.png")                           \
  F(DAT_I_CIRCUITS_1, "dat/i/circuits_1.png")                         \
  F(DAT_I_FIN, "dat/i/fin.png")                                       \
  F(DAT_I_GEM, "dat/i/gem.png")                                       \
  F(DAT_I_GLITTER, "dat/i/glitter.png")                               \
  F(DAT_I_HIDDEN_MONSTER, "dat/i/hidden_monster.png")                 \
  F(DAT_I_ICON, "dat/i/icon.png")                                     \
  F(DAT_I_INRANGE, "dat/i/inrange.png")                               \
  F(DAT_I_METER, "dat/i/meter.png")                                   \
  F(DAT_I_MONS1, "dat/i/mons1.png")                                   \
  F(DAT_I_MONS10, "dat/i/mons10.png")                                 \
  F(DAT_I_MONS2, "dat/i/mons2.png")                                   \
  F(DAT_I_MONS3, "dat/i/mons3.png")                                   \
  F(DAT_I_MONS4, "dat/i/mons4.png")                                   \
  F(DAT_I_MONS5, "dat/i/mons5.png")                                   \
  F(DAT_I_MONS6, "dat/i/mons6.png")                                   \
  F(DAT_I_MONS7, "dat/i/mons7.png")                                   \
  F(DAT_I_MONS8, "dat/i/mons8.png")                                   \
  F(DAT_I_MONS9, "dat/i/mons9.png")                                   \
  F(DAT_I_OSTREL, "dat/i/ostrel.png")                                 \
  F(DAT_I_PLAYER, "dat/i/player.png")                                 \
  F(DAT_I_RETICLE, "dat/i/reticle.png")                               \
  F(DAT_I_STAR1, "dat/i/star1.png")                                   \
  F(DAT_I_STAR2, "dat/i/star2.png")                                   \
  F(DAT_I_STAR3, "dat/i/star3.png")                                   \
  F(DAT_I_STREAM, "dat/i/stream.png")                                 \
  F(DAT_I_TELEFLASH, "dat/i/teleflash.png")                           \
  F(DAT_I_THEEND, "dat/i/theend.png")                                 \
  F(DAT_I_TILESET, "dat/i/tileset.png")                               \
  F(DAT_I_TITLE, "dat/i/title.png")                                   \
  F(DAT_I_TRUE_END, "dat/i/true_end.png")                             \
  F(DAT_I_WUSS_ENDING, "dat/i/wuss_ending.png")                       \
  /* sounds */ \
  F(DAT_A_CIRCUITCHARGE, "dat/a/circuitcharge.wav")                   \
  F(DAT_A_CIRCUITRECOVER, "dat/a/circuitrecover.wav")                 \
  F(DAT_A_CIRCUITRELEASE, "dat/a/circuitrelease.wav")                 \
  F(DAT_A_CRYSTAL, "dat/a/crystal.wav")                               \
  F(DAT_A_CRYSTAL2, "dat/a/crystal2.wav")                             \
  F(DAT_A_ENEMYHIT, "dat/a/enemyhit.wav")                             \
  F(DAT_A_MONS0SHOT, "dat/a/mons0shot.wav")                           \
  F(DAT_A_MONS10SHOT, "dat/a/mons10shot.wav")                         \
  F(DAT_A_MONS1SHOT, "dat/a/mons1shot.wav")                           \
  F(DAT_A_MONS2SHOT, "dat/a/mons2shot.wav")                           \
  F(DAT_A_MONS3SHOT, "dat/a/mons3shot.wav")                           \
  F(DAT_A_MONS4SHOT, "dat/a/mons4shot.wav")                           \
  F(DAT_A_MONS5SHOT, "dat/a/mons5shot.wav")                           \
  F(DAT_A_MONS6SHOT, "dat/a/mons6shot.wav")                           \
  F(DAT_A_MONS7SHOT, "dat/a/mons7shot.wav")                           \
  F(DAT_A_MONS8SHOT, "dat/a/mons8shot.wav")                           \
  F(DAT_A_MONS9SHOT, "dat/a/mons9shot.wav")                           \
  F(DAT_A_PLAYERHURT, "dat/a/playerhurt.wav")                         \
  F(DAT_A_SHIELDHIT, "dat/a/shieldhit.wav")                           \
  F(DAT_A_TONE, "dat/a/tone.wav")                                     \
  /* music modules */ \
  F(DAT_M_AMBLIGHT, "dat/m/amblight.xm")                              \
  F(DAT_M_CAVE, "dat/m/cave.xm")                                      \
  F(DAT_M_CAVE06, "dat/m/cave06.s3m")                                 \
  F(DAT_M_CAVERN, "dat/m/cavern.xm")                                  \
  F(DAT_M_CT_BOSS, "dat/m/CT_BOSS.MOD")                               \
  F(DAT_M_CV_BOSS, "dat/m/Cv_boss.mod")                               \
  F(DAT_M_FEAR2, "dat/m/fear2.mod")                                   \
  F(DAT_M_FINALBAT, "dat/m/FINALBAT.s3m")                             \
  F(DAT_M_FR_BOSS, "dat/m/Fr_boss.mod")                               \
  F(DAT_M_ICEFRONT, "dat/m/ICEFRONT.S3M")                             \
  F(DAT_M_RPG_BAT1, "dat/m/rpg_bat1.xm")                              \
  F(DAT_M_TOVRA_KNARKLOADER_FINAL, "dat/m/tovra_knarkloader_final.xm") \
  F(DAT_M_WOOD, "dat/m/Wood.s3m")                                     \
  /* font, room templates, help text and the icon mask */ \
  F(DAT_D_BOSSROOM, "dat/d/bossroom.loc")                             \
  F(DAT_D_CENTRE, "dat/d/centre.loc")                                 \
  F(DAT_D_CSTREAM, "dat/d/cstream.loc")                               \
  F(DAT_D_FBOSSROOM, "dat/d/fbossroom.loc")                           \
  F(DAT_D_FONT, "dat/d/font.dat")                                     \
  F(DAT_D_HELPFILE, "dat/d/helpfile.txt")                             \
  F(DAT_D_ICON_BITMASK, "dat/d/icon_bitmask.dat")                     \
  F(DAT_D_WEAPON, "dat/d/weapon.loc")

// Turns a row into a definition: F(DAT_I_AGATE, "dat/i/agate.png") becomes a char array
// DAT_I_AGATE holding the 15 characters and the closing zero, so its sizeof is 16, not a pointer's
// size. Being inline, it is one object shared by every source file that includes this header.
// Being constexpr, it can stand in compile-time tables: the monster rows store these names, and
// MonsterRowsFit reads the first character of a sound's name inside a static_assert.
#define DATA_FILE_NAME(id, path) inline constexpr char id[] = path;
// Must come before kDataFiles, whose entries are the identifiers defined here. An identifier
// listed twice stops the build as a redefinition, but two identifiers with the same path compile
// and put that path in the table twice. Rows follow the spelling of the names, so DAT_I_MONS10
// sits between DAT_I_MONS1 and DAT_I_MONS2: a position in the table is not a monster's number.
DATA_FILES(DATA_FILE_NAME)
#undef DATA_FILE_NAME

#define DATA_FILE_ENTRY(id, path) id,
inline constexpr const char* kDataFiles[] = {DATA_FILES(DATA_FILE_ENTRY)};
#undef DATA_FILE_ENTRY
// The table's bytes divided by those of one pointer: with 8-byte pointers, three rows would give
// 24 / 8 = 3. The count follows the list by itself, and the comma after the last entry adds no
// element. Valid indexes run from 0 to DATA_FILE_COUNT - 1; the cast to int lets a loop with an
// int index compare against it without mixing signed and unsigned.
inline constexpr int DATA_FILE_COUNT = (int)(sizeof kDataFiles / sizeof kDataFiles[0]);

#endif
