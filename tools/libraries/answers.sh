#!/usr/bin/env bash
# bash tools/libraries/answers.sh LIB FILE "SOURCE=VERSION TOOLCHAIN"
# Prints the known answers of LIB's configure checks from what a build found (FILE: the
# logs/LIB-CMakeCache.txt or logs/LIB-config.log tools/libraries.sh keeps), for the
# versions named; after a version change, the build without answers leaves these behind.
set -euo pipefail
lib=$1 file=$2 for=$3
echo "# Known answers of $lib's configure checks for the web, from tools/libraries/answers.sh."
echo "# for $for"
case $file in
*CMakeCache.txt)
  # The check modules' results: internal entries described "Have ..." or "Test ...".
  awk '/^\/\/(Have|Test) / { doc = substr($0, 3); next }
       doc != "" && /^[A-Za-z0-9_]+:INTERNAL=/ {
         split($0, kv, ":INTERNAL="); printf "set(%s \"%s\" CACHE INTERNAL \"%s\")\n", kv[1], kv[2], doc }
       { doc = "" }' "$file"
  ;;
*config.log)
  # autoconf's cache variables, but for this machine's own (build type, tools' paths) and
  # those of the environment, which configure takes from the command line.
  sed -n '/^## Cache variables. ##/,/^## Output variables/p' "$file" | grep -E '^(ac|am|lt)_cv_' |
    grep -vE '^ac_cv_(env_|build=|host=|target=|path_|prog_[A-Z])|^(am|lt)_cv_(path|prog|sys|ar_at|nm_interface|to_tool|to_host|sharedlib_from)' | sort
  ;;
*)
  echo "answers.sh: $file is neither a CMakeCache.txt nor a config.log" >&2
  exit 1
  ;;
esac
