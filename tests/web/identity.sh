#!/usr/bin/env bash
# One identity test of the browser build: a scenario of web-scenarios runs on the native
# vantorel-replay and on the one built for node; every shot, dump and saved game must be
# the same byte for byte, and the native run must have done what the scenario is for.
#   tests/web/identity.sh NATIVE_BUILD WEB_BUILD walk|save|boss
set -euo pipefail
native=$(cd "$1" && pwd)
web=$(cd "$2" && pwd)
scenario=$3
work=$(mktemp -d /tmp/vantorel_identity_XXXXXX)
[ -n "${VANTOREL_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

"$native/web-scenarios" "$scenario" "$work/in"

run() {  # run SIDE TOOL...
  local side=$1
  shift
  mkdir -p "$work/$side/run"
  [ -f "$work/in/SaveFile.sav" ] && cp "$work/in/SaveFile.sav" "$work/$side/run/"
  (cd "$work/$side" && "$@" --seed 4242 --workdir run "$work/in/script.txt") ||
    { echo "FAIL: the $side replay exited with status $?"; exit 1; }
  rm -f "$work/$side/run/dat"
}
run native "$native/vantorel-replay"
run web node "$web/vantorel-replay.js"

outputs=$(cd "$work/native" && find . -type f | sort)
[ -n "$outputs" ] || { echo "FAIL: the native replay wrote nothing"; exit 1; }
[ "$outputs" = "$(cd "$work/web" && find . -type f | sort)" ] ||
  { echo "FAIL: the two replays wrote different files"; diff <(cd "$work/native" && find . -type f | sort) \
      <(cd "$work/web" && find . -type f | sort); exit 1; }
status=0
for f in $outputs; do
  if ! cmp -s "$work/native/$f" "$work/web/$f"; then
    echo "FAIL: $f differs"
    case $f in *.json) diff "$work/native/$f" "$work/web/$f" | head -20 ;; esac
    status=1
  fi
done

# What the native run must show for the scenario to mean something.
check() {  # check FILE EXPRESSION (JavaScript over the dump d)
  node -e 'const d = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
           if (!eval(process.argv[2])) { console.log("FAIL: " + process.argv[1].replace(/.*\//, "") +
             ": " + process.argv[2]); process.exit(1); }' "$work/native/$1" "$2" || status=1
}
last=$(cd "$work/native" && ls *.json | sort -V | tail -1)
case $scenario in
  walk)
    check "$last" 'd.screen == "game" && d.player.rooms_explored >= 16'
    check "$last" 'd.entities.monsters_killed > 0'
    ;;
  save)
    check saved.json 'd.screen == "game"'
    check title.json 'd.screen == "menu" && d.save_exists == 1'
    check again.json 'd.screen == "game" && d.player.play_time_ms > 0'
    [ -f "$work/native/run/SaveFile.sav" ] && ! cmp -s "$work/in/SaveFile.sav" "$work/native/run/SaveFile.sav" ||
      { echo "FAIL: the save point wrote no new saved game"; status=1; }
    ;;
  boss)
    check boss_0.json 'd.screen == "game" && d.player.current_room == 999 && d.entities.live_shots > 0'
    ;;
esac
count=$(echo "$outputs" | wc -l)
[ $status = 0 ] && echo "web identity $scenario: $count files the same on both builds"
exit $status
