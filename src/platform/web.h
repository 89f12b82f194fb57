// What the browser backend learns from the launcher around the game (main_entry_web).
#ifndef VANTOREL_WEB_H
#define VANTOREL_WEB_H

// The launcher's test for the help viewer being open: START (Esc) pressed there closes
// it as SELECT would, as on the desktop.
void WebSetHelpCheck(int (*is_open)());
// The launcher's reading of the volume (0..128): a change is shown on the page.
void WebSetVolumeCheck(int (*volume)());

#endif
