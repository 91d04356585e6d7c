#!/usr/bin/env bash
# The layers depend downward only: platform/ includes nothing of framework/ or game/, and
# framework/ nothing of game/. Lists every include that reaches up and fails if there is one.
set -u
root="${1:?usage: check_layers.sh <source folder>}"
cd "$root" || exit 2
up=$( { grep -rnE '#[[:space:]]*include[[:space:]]*[<"](framework|game)/' platform;
        grep -rnE '#[[:space:]]*include[[:space:]]*[<"]game/' framework; } 2>/dev/null)
if [ -n "$up" ]; then
  echo "includes that reach up a layer:"
  echo "$up"
  exit 1
fi
echo "layers: no include reaches up"
