#!/usr/bin/env bash
# reproducible_exe.sh <source> <built executable> <second folder> <epoch> <service url>
# Builds the Windows executable alone once more in a second folder and
# compares: byte-identical, no folder of either build inside, and the header's
# time stamp is the commit's time.
set -euo pipefail
source_dir="$1"
first="$2"
second_build="$3"
epoch="$4"
service_url="$5"

rm -rf "$second_build"
cmake -S "$source_dir" -B "$second_build" \
  --toolchain "$source_dir/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQELVO_BUILD_TESTS=OFF \
  -DQELVO_SOURCE_DATE_EPOCH="$epoch" -DQELVO_SERVICE_URL="$service_url" >/dev/null
cmake --build "$second_build" --target qelvochat -j2 >/dev/null
second="$second_build/src/main/QelvoChat.exe"

status=0
if ! cmp "$first" "$second"; then
  echo "the two builds differ" >&2
  status=1
fi
for folder in "$source_dir" "$(dirname "$(dirname "$(dirname "$first")")")" "$second_build"; do
  if grep -q -a -F "$folder" "$first"; then
    echo "the executable names the folder $folder" >&2
    status=1
  fi
done
# The COFF header's TimeDateStamp: 8 bytes into the PE header.
pe_offset=$(od -An -tu4 -j60 -N4 "$first" | tr -d ' ')
stamp=$(od -An -tu4 -j$((pe_offset + 8)) -N4 "$first" | tr -d ' ')
if [ "$stamp" != "$epoch" ]; then
  echo "time stamp $stamp, expected the commit's $epoch" >&2
  status=1
fi
rm -rf "$second_build"
exit "$status"
