#!/bin/sh
# Runs a compile after removing the precompiled header (.gch) it is about to write. The
# compile includes the very header it precompiles, and GCC would load the old .gch it
# finds beside it: the new one would be built on top of the old (changes to the headers
# since would not show), and the compile cache would key it on the old one's bytes, so
# that no other build folder could be served it.
prev=
for arg; do
  if [ "$prev" = "-o" ]; then
    case $arg in *.gch) rm -f "$arg" ;; esac
  fi
  prev=$arg
done
exec "$@"
