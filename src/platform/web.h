// What the browser backend learns from the launcher around the game (main_entry_web).
#ifndef VANTOREL_WEB_H
#define VANTOREL_WEB_H

// The launcher's test for the help viewer being open: START (Esc) pressed there closes
// it as SELECT would, as on the desktop.
void WebSetHelpCheck(int (*is_open)());
// The launcher's reading of the volume (0..128): a change is shown on the page.
void WebSetVolumeCheck(int (*volume)());
// The game's screen ("splash", "menu", "game", "help", "gameover", "ending"...), whether
// it is paused, and whether a game is in play and not paused (a hidden page pauses it);
// the page hears the first two every frame.
void WebSetGameState(const char* (*screen)(), int (*paused)(), int (*playing)());
// The volume (0..128) the page kept from the last visit, or -1 for none.
int WebKeptVolume();
// The save at path cannot be offered: the page takes it out of the game's folder (its
// stored copy stays as it is) and shows the damaged-save message.
void WebRefuseSave(const char* path);
// After the program's end: the page shows its "Play again" screen; returns when the
// player asks to play again.
void WebAwaitPlayAgain();

#endif
