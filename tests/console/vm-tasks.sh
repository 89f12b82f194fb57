# What the emulated board does (scripts/console-vm puts this in the initramfs as
# /tasks.sh; /init runs it with busybox's sh). Lines starting with "vm: " are the
# results the host reads from the console; the identity runs' files go back through the
# second serial port as a gzipped tar in base64.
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
stty raw -echo </dev/ttyAMA1
tar -c -C /id . | gzip -1 | base64 >/dev/ttyAMA1
echo "vm: results sent"

# (c) The game from the package's launcher, on the framebuffer with the sound device.
sh /vantorel/vantorel.sh >/game.log 2>&1 &
game=$!
sleep 12
if kill -0 $game 2>/dev/null; then echo "vm: game running"; else echo "vm: game ended"; fi
echo "vm: sound $(grep -m1 '^state:' /proc/asound/card0/pcm0p/sub0/status 2>/dev/null || echo closed)"
kill -9 $game 2>/dev/null
echo "vm: game log begin"
cat /game.log
echo "vm: game log end"
