#!/usr/bin/env bash
# Writes the open-source notices of a library of the suite: one block for each Debian package
# whose shared libraries the library links, directly or through the suite's own libraries beside
# it. A block is the package's name, its installed version, and its copyright file as Debian
# ships it (copyright holders and licence texts). Lines end in CR LF; blocks are separated by a
# blank line.
#
#   make_oss_notices.sh <library.so> <notices.txt>
set -euo pipefail

library=$1
output=$2
folder=$(dirname "$library")

# Libraries of the suite to look into, and the system libraries they name.
declare -A seen=()
declare -A system=()
queue=("$library")
while ((${#queue[@]})); do
  current=${queue[0]}
  queue=("${queue[@]:1}")
  [[ -n ${seen[$current]:-} ]] && continue
  seen[$current]=1
  while read -r name; do
    if [[ -f $folder/$name ]]; then
      queue+=("$folder/$name")
    else
      system[$name]=1
    fi
  done < <(objdump -p "$current" | awk '$1 == "NEEDED" { print $2 }')
done

# The file each system library resolves to, and the package that installed it.
declare -A packages=()
while read -r name arrow path _; do
  [[ $arrow == "=>" && -n ${system[$name]:-} && -f $path ]] || continue
  real=$(realpath "$path")
  package=""
  for candidate in "$path" "$real" "${real#/usr}" "/usr$real"; do
    package=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1) || true
    [[ -n $package ]] && break
  done
  [[ -n $package ]] && packages[$package]=1
done < <(ldd "$library")

tmp="$output.tmp"
: > "$tmp"
for package in $(printf '%s\n' "${!packages[@]}" | sort); do
  version=$(dpkg-query -W -f='${Version}' "$package" 2>/dev/null || echo unknown)
  {
    printf '%s\n%s\n' "$package" "$version"
    copyright=/usr/share/doc/$package/copyright
    if [[ -r $copyright ]]; then
      cat "$copyright"
    else
      echo "(no copyright file installed)"
    fi
    echo
  } | sed 's/\r$//; s/$/\r/' >> "$tmp"
done
mv "$tmp" "$output"
