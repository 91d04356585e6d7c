#!/usr/bin/env bash
# The layers depend downward only. Each rule names a folder and the include paths its code must not
# use; the check lists every include that breaks one and fails if there is any.
#   platform/engine                      -> nothing of the platform's other libraries
#   platform/audio|android|skeleton|timeline -> platform/engine only, not one another
#   platform/host                        -> the platform libraries above
#   framework/ (one library)             -> the platform, without the host
#   game/shell -> game/scene_base -> game/scenes/* -> the framework, without the host
#   game/app                             -> everything
# Relative paths that climb out of a folder ("../") would hide an include from these rules, so the
# libraries use none. Which scene library may use another is the build's business: each library's
# include folder holds only its own headers, so an undeclared dependency does not compile.
set -u
root="${1:?usage: check_layers.sh <source folder>}"
cd "$root" || exit 2

rules=(
  "platform|framework|game"
  "platform/engine|audio|android|skeleton|timeline|host"
  "platform/audio|android|skeleton|timeline|host"
  "platform/android|audio|skeleton|timeline|host"
  "platform/skeleton|audio|android|timeline|host"
  "platform/timeline|audio|android|skeleton|host"
  "framework|game|host"
  "game/shell|game/scene_base|game/scenes|game/app|host"
  "game/scene_base|game/scenes|game/app|host"
  "game/scenes|game/app|host"
)

includes_of() { # folder, alternatives of the include paths' first segments
  [ -d "$1" ] || return 0
  grep -rnE "#[[:space:]]*include[[:space:]]*[<\"]($2)/" "$1" --include='*.h' --include='*.hpp' \
    --include='*.c' --include='*.cpp'
}

up=""
for rule in "${rules[@]}"; do
  found=$(includes_of "${rule%%|*}" "${rule#*|}")
  [ -n "$found" ] && up+="$found"$'\n'
done
for folder in platform framework game; do
  found=$(includes_of "$folder" '\.\.')
  [ -n "$found" ] && up+="$found"$'\n'
done

if [ -n "$up" ]; then
  echo "includes that reach up a layer or sideways:"
  printf '%s' "$up"
  exit 1
fi
echo "layers: no include reaches up"
