#!/usr/bin/env python3
# Sums a pcs= file of tools/profile/insn_plugin.c by function of a (non-PIE) binary:
#   symbolize.py PCS_FILE BINARY NM [FRAMES [LOAD_BASE]] -> the 25 costliest functions
# The third column of a pcs file (helpers=) is added to each caller's own count.
# (LOAD_BASE: where a position-independent binary was loaded, in hex; qemu-x86_64 puts
# one at 5500000000)
import bisect, subprocess, sys
pcs, binary, nm = sys.argv[1], sys.argv[2], sys.argv[3]
frames = int(sys.argv[4]) if len(sys.argv) > 4 else 1
base = int(sys.argv[5], 16) if len(sys.argv) > 5 else 0
syms = []
for line in subprocess.run([nm, "-n", "-C", binary], capture_output=True, text=True).stdout.splitlines():
    parts = line.split(" ", 2)
    if len(parts) == 3 and parts[0] and parts[1] in "tTwW":
        syms.append((int(parts[0], 16), parts[2]))
addrs = [a for a, _ in syms]
end = syms[-1][0] + 0x10000 if syms else 0
totals, helped = {}, {}
for line in open(pcs):
    f = line.split()
    pc, n = int(f[0], 16) - base, int(f[1])
    h = int(f[2]) if len(f) > 2 else 0
    i = bisect.bisect_right(addrs, pc) - 1
    name = syms[i][1] if 0 <= i and pc < end else "[shared libraries]"
    totals[name] = totals.get(name, 0) + n
    helped[name] = helped.get(name, 0) + h
all_ = sum(totals.values())
print("      self           with the helpers it called")
for name, n in sorted(totals.items(), key=lambda kv: -(kv[1] + helped[kv[0]]))[:25]:
    print(f"{n / frames / 1e3:10.1f} k {100 * n / all_:5.1f} % {(n + helped[name]) / frames / 1e3:10.1f} k  {name[:80]}")
