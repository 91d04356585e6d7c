#!/usr/bin/env bash
# Only platform/ talks to GL: framework/ and game/ draw through the engine's renderer. Lists every
# GL call outside platform/ and fails if there is one.
set -u
root="${1:?usage: check_gl_calls.sh <source folder>}"
cd "$root" || exit 2
calls=$(grep -rnE '\bgl[A-Z][A-Za-z0-9]*[[:space:]]*\(' --include='*.cpp' --include='*.h' --include='*.hpp' \
          --include='*.cc' --include='*.inl' framework game 2>/dev/null)
if [ -n "$calls" ]; then
  echo "GL calls outside platform/:"
  echo "$calls"
  exit 1
fi
echo "gl: no GL call outside platform/"
