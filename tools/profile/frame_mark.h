// Frame marks for instruction counting under qemu (tools/profile/insn_plugin.c): a
// getppid system call with a magic first argument, which the plugin sees and the
// kernel ignores. Costs one system call a mark; used only by profiling runs.
#ifndef VANTOREL_FRAME_MARK_H
#define VANTOREL_FRAME_MARK_H

#define FRAME_MARK_MAGIC 0x76a7f4a3u

#ifdef __EMSCRIPTEN__
// No qemu in a browser or under node: the marks cost nothing there.
inline void FrameMarkBegin() {}
inline void FrameMarkEnd() {}
#else
#include <sys/syscall.h>
#include <unistd.h>

inline void FrameMarkBegin() { syscall(SYS_getppid, FRAME_MARK_MAGIC, 1); }
inline void FrameMarkEnd() { syscall(SYS_getppid, FRAME_MARK_MAGIC, 2); }
#endif

#endif
