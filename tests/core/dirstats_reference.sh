#!/bin/sh
# Folder statistics of tree $1 by find: files, folders, total size, depth.
# With "nohidden" as $2, entries under a name starting with "." are left out.
set -eu
T=$1
if [ "${2:-}" = nohidden ]; then
  files=$(find "$T" -type f -not -path '*/.*' | wc -l)
  folders=$(find "$T" -mindepth 1 -type d -not -path '*/.*' | wc -l)
  size=$(find "$T" -type f -not -path '*/.*' -printf '%s\n' | awk '{s += $1} END {printf "%d", s}')
  depth=$(find "$T" -type d -not -path '*/.*' -printf '%d\n' | sort -n | tail -1)
else
  files=$(find "$T" -type f | wc -l)
  folders=$(find "$T" -mindepth 1 -type d | wc -l)
  size=$(find "$T" -type f -printf '%s\n' | awk '{s += $1} END {printf "%d", s}')
  depth=$(find "$T" -type d -printf '%d\n' | sort -n | tail -1)
fi
echo "$files $folders $size $depth"
