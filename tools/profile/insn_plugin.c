/* A qemu TCG plugin (plugin API version 1, as qemu-user 7.2 loads) that counts the
 * guest instructions a program runs between its frame marks: a getppid system call
 * whose first argument is FRAME_MARK_MAGIC, second 1 at a frame's start and 2 at its
 * end (see frame_mark.h). Instructions are counted per virtual CPU (a thread in
 * qemu-user), so the mixer's thread does not count toward the marked one's frames.
 * At exit it writes one count a line to the file named by its out= argument; with
 * pcs=FILE also "address instructions" for every translated block that ran inside the
 * marked frames (the block's start address and the instructions it ran there); with
 * helpers=LO-HI (hex addresses) the instructions of blocks in that range (the compiler's
 * soft-float and division routines) are also charged to the block that called them,
 * as a third column; the fourth is how often the block ran there. With frames=A-B the
 * blocks are counted only in marked frames A to B (numbered from 1).
 * qemu ships no plugin header for this version: the few API functions are declared here. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef uint64_t qemu_plugin_id_t;
struct qemu_plugin_tb;
struct qemu_info_t;
enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS, QEMU_PLUGIN_CB_R_REGS, QEMU_PLUGIN_CB_RW_REGS };
typedef void (*tb_trans_cb)(qemu_plugin_id_t id, struct qemu_plugin_tb* tb);
typedef void (*udata_cb)(unsigned int vcpu_index, void* userdata);
typedef void (*syscall_cb)(qemu_plugin_id_t id, unsigned int vcpu_index, int64_t num, uint64_t a1,
                           uint64_t a2, uint64_t a3, uint64_t a4, uint64_t a5, uint64_t a6,
                           uint64_t a7, uint64_t a8);
typedef void (*exit_cb)(qemu_plugin_id_t id, void* userdata);
void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, tb_trans_cb cb);
void qemu_plugin_register_vcpu_tb_exec_cb(struct qemu_plugin_tb* tb, udata_cb cb,
                                          enum qemu_plugin_cb_flags flags, void* userdata);
size_t qemu_plugin_tb_n_insns(const struct qemu_plugin_tb* tb);
uint64_t qemu_plugin_tb_vaddr(const struct qemu_plugin_tb* tb);
void qemu_plugin_register_vcpu_syscall_cb(qemu_plugin_id_t id, syscall_cb cb);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, exit_cb cb, void* userdata);

__attribute__((visibility("default"))) int qemu_plugin_version = 1;

#define FRAME_MARK_MAGIC 0x76a7f4a3u
#define MAX_VCPUS 64

static uint64_t executed[MAX_VCPUS];
static uint64_t frame_start;
static int marked_vcpu = -1;
static uint64_t* frames;
static size_t frame_count, frame_cap;
static char out_path[4096], pcs_path[4096];

/* One translated block; kept for the life of the run (blocks are few). */
struct Block {
  uint64_t vaddr, insns, in_frames, helpers;
  struct Block* next;
};
static struct Block* blocks;
static uint64_t helpers_lo, helpers_hi;
static unsigned long long first_frame = 1, last_frame = ~0ull;
static int counting_blocks;
static struct Block* last_caller[MAX_VCPUS];

static void OnTbExec(unsigned int vcpu, void* p) {
  struct Block* b = p;
  if (vcpu >= MAX_VCPUS) return;
  executed[vcpu] += b->insns;
  if (marked_vcpu != (int)vcpu || !counting_blocks) return;
  b->in_frames += b->insns;
  if (b->vaddr >= helpers_lo && b->vaddr < helpers_hi) {
    if (last_caller[vcpu]) last_caller[vcpu]->helpers += b->insns;
  } else {
    last_caller[vcpu] = b;
  }
}

static void OnTbTrans(qemu_plugin_id_t id, struct qemu_plugin_tb* tb) {
  (void)id;
  struct Block* b = calloc(1, sizeof *b);
  if (!b) abort();
  b->vaddr = qemu_plugin_tb_vaddr(tb);
  b->insns = qemu_plugin_tb_n_insns(tb);
  b->next = blocks;
  blocks = b;
  qemu_plugin_register_vcpu_tb_exec_cb(tb, OnTbExec, QEMU_PLUGIN_CB_NO_REGS, b);
}

static void OnSyscall(qemu_plugin_id_t id, unsigned int vcpu, int64_t num, uint64_t a1,
                      uint64_t a2, uint64_t a3, uint64_t a4, uint64_t a5, uint64_t a6,
                      uint64_t a7, uint64_t a8) {
  (void)id, (void)a3, (void)a4, (void)a5, (void)a6, (void)a7, (void)a8;
  /* getppid: 64 on ARM EABI, 110 on x86-64. */
  if ((num != 64 && num != 110) || (uint32_t)a1 != FRAME_MARK_MAGIC || vcpu >= MAX_VCPUS) return;
  if (a2 == 1) {
    marked_vcpu = (int)vcpu;
    frame_start = executed[vcpu];
    counting_blocks = frame_count + 1 >= first_frame && frame_count + 1 <= last_frame;
  } else if (a2 == 2 && marked_vcpu == (int)vcpu) {
    if (frame_count == frame_cap) {
      frame_cap = frame_cap ? frame_cap * 2 : 4096;
      frames = realloc(frames, frame_cap * sizeof *frames);
      if (!frames) abort();
    }
    frames[frame_count++] = executed[vcpu] - frame_start;
    marked_vcpu = -1;
  }
}

static void OnExit(qemu_plugin_id_t id, void* p) {
  (void)id, (void)p;
  FILE* f = fopen(out_path, "w");
  if (!f) {
    fprintf(stderr, "insn_plugin: cannot write %s\n", out_path);
    return;
  }
  for (size_t i = 0; i < frame_count; i++) fprintf(f, "%llu\n", (unsigned long long)frames[i]);
  fclose(f);
  if (!pcs_path[0]) return;
  f = fopen(pcs_path, "w");
  if (!f) return;
  for (struct Block* b = blocks; b; b = b->next)
    if (b->in_frames)
      fprintf(f, "%llx %llu %llu %llu\n", (unsigned long long)b->vaddr,
              (unsigned long long)b->in_frames, (unsigned long long)b->helpers,
              (unsigned long long)(b->in_frames / b->insns));
  fclose(f);
}

__attribute__((visibility("default"))) int qemu_plugin_install(qemu_plugin_id_t id,
                                                               const struct qemu_info_t* info,
                                                               int argc, char** argv) {
  (void)info;
  for (int i = 0; i < argc; i++)
    if (!strncmp(argv[i], "out=", 4))
      snprintf(out_path, sizeof out_path, "%s", argv[i] + 4);
    else if (!strncmp(argv[i], "pcs=", 4))
      snprintf(pcs_path, sizeof pcs_path, "%s", argv[i] + 4);
    else if (!strncmp(argv[i], "helpers=", 8) &&
             sscanf(argv[i] + 8, "%llx-%llx", (unsigned long long*)&helpers_lo,
                    (unsigned long long*)&helpers_hi) != 2)
      return -1;
    else if (!strncmp(argv[i], "frames=", 7) && sscanf(argv[i] + 7, "%llu-%llu", &first_frame, &last_frame) != 2)
      return -1;
  if (!out_path[0]) {
    fprintf(stderr, "insn_plugin: give out=FILE\n");
    return -1;
  }
  qemu_plugin_register_vcpu_tb_trans_cb(id, OnTbTrans);
  qemu_plugin_register_vcpu_syscall_cb(id, OnSyscall);
  qemu_plugin_register_atexit_cb(id, OnExit, NULL);
  return 0;
}
