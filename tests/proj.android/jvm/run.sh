#!/bin/bash
# The JVM bridge test: compiles the Java side (tests/proj.android/jvm/java, with the glue's own TessalyNative.java
# from proj.android) and runs it in a real JVM against the built native library, with the JVM's JNI
# checks on. Any JNI misuse the JVM reports fails it. The test also reads the glue's Java sources, to
# check every native method they declare and every Java method the library calls, and plays the
# game's launch from the repository's assets.
# Usage: tests/proj.android/jvm/run.sh <native library> <work dir>
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 <native library> <work dir>" >&2
    exit 2
fi
lib=$(realpath "$1")
work=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
glue="$root/proj.android/app/src/main/java"

rm -rf -- "$work/data"
mkdir -p "$work/classes" "$work/data"
mapfile -t sources < <(find "$here/java" -name '*.java' | sort)
sources+=("$glue/com/quorvelstudio/Tessaly/TessalyNative.java")
javac -encoding UTF-8 -Xlint:all -Werror -d "$work/classes" "${sources[@]}"

# A library built with AddressSanitizer needs its runtime first in the process. The JVM uses
# SIGSEGV for its own purposes and keeps memory ASan would call leaked, so those checks stay off.
preload=""
if ldd "$lib" | grep -q 'libasan'; then
    preload=$(gcc -print-file-name=libasan.so)
    export ASAN_OPTIONS="detect_leaks=0:handle_segv=0:allow_user_segv_handler=1:${ASAN_OPTIONS:-}"
fi

output="$work/output.txt"
status=0
LD_PRELOAD="$preload" java -Xcheck:jni -Djava.library.path="$(dirname "$lib")" -cp "$work/classes" \
    BridgeJvmTest "$lib" "$glue" "$root/assets" "$work/data" >"$output" 2>&1 || status=$?
cat "$output"
if grep -q -e 'WARNING in native method' -e 'FATAL ERROR in native method' "$output"; then
    echo "jvm_bridge: the JVM reported a misuse of JNI" >&2
    exit 1
fi
exit "$status"
