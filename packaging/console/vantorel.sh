#!/bin/sh
# Starts vantorel in its own folder on any Linux device: dat/ and vantorel.ini are read
# and SaveFile.sav kept there.
cd "$(dirname "$0")" || exit 1
exec ./vantorel
