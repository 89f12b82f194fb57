# What the emulated board does (scripts/console-vm puts this in the initramfs as
# /tasks.sh; /init runs it with busybox's sh). Lines starting with "vm: " are the
# results the host reads from the console; the identity runs' files and the framebuffer
# grabs go back through the second serial port as a gzipped tar in base64.
echo "vm: up, Linux $(uname -r), $(cat /proc/cpuinfo | grep -m1 'model name' | sed 's/.*: //')"
echo "vm: framebuffer $(cat /sys/class/graphics/fb0/virtual_size) at $(cat /sys/class/graphics/fb0/bits_per_pixel) bits"

# (a) The console replay tool on the identity scenarios.
seed=$(cat /id/seed)
for dir in /id/*/; do
  name=$(basename "$dir")
  cd "$dir/arm" || continue
  /vantorel-replay --seed "$seed" --workdir work --trace trace.txt ../script.txt >../arm.log 2>&1
  echo "vm: replay $name status $?"
done
cd /

# (b, c) The game from the package's launcher on the framebuffer, driven by a virtual
# pad from a script (it grabs the framebuffer at its named points); the clock is set
# so that the game's seed is known to within a second or two.
/vm-pad /vm-pad.txt >/pad.log 2>&1 &
pad=$!
sleep 1
date -s "2001-09-09 01:46:40" >/dev/null
sh /vantorel/vantorel.sh >/game.log 2>&1 &
game=$!
sleep 12
if kill -0 $game 2>/dev/null; then echo "vm: game running"; else echo "vm: game ended early"; fi
echo "vm: sound $(grep -m1 '^state:' /proc/asound/card0/pcm0p/sub0/status 2>/dev/null || echo closed)"
wait $pad
sleep 3
if kill -0 $game 2>/dev/null; then
  echo "vm: game did not end"
  kill -9 $game
else
  wait $game
  echo "vm: game exit status $?"
fi
sed 's/^/vm: /' /pad.log
echo "vm: game log begin"
cat /game.log
echo "vm: game log end"

stty raw -echo </dev/ttyAMA1
tar -c id grabs | gzip -1 | base64 >/dev/ttyAMA1
echo "vm: results sent"
