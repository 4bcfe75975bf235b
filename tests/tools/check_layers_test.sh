#!/usr/bin/env bash
# The layer check itself: a small tree in a temporary folder that keeps the layers passes,
# and each way of pointing up (one row each) is caught and named.
#   check_layers_test.sh [CHECK]   (default: tools/check-layers of this checkout)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=${1:-$here/../../tools/check-layers}
# shellcheck source-path=SCRIPTDIR source=planted.sh
source "$here/planted.sh"

# A tree that keeps the layers: each folder includes its own headers and those below it,
# links only libraries below it; the assembly in app/ reaches everything.
base() {
  local t=$1
  put "$t/platform/ui/View.h" '#pragma once'
  put "$t/platform/CMakeLists.txt" 'folvane_library(folvane_ui ${dir}/ui DEPS folvane_foundation)'
  put "$t/core/store/Cache.h" '#include "platform/ui/View.h"'
  put "$t/core/net/Client.cpp" '#include "../store/Cache.h"'
  put "$t/core/Record.cpp" '#include "core/store/Cache.h"
#include <string>'
  put "$t/core/CMakeLists.txt" 'folvane_library(folvane_core ${dir} DEPS folvane_foundation OpenSSL::Crypto)'
  put "$t/server/DemoServer.h" '#include "core/store/Cache.h"'
  put "$t/server/CMakeLists.txt" 'target_link_libraries(folvane_server PUBLIC folvane_options folvane_core folvane_text)'
  put "$t/frame/kit/QMScreenRoutes.h" '#include "core/store/Cache.h"'
  put "$t/frame/CMakeLists.txt" 'folvane_library(folvane_frame ${dir} DEPS folvane_core folvane_render)'
  put "$t/library/Shelf.h" '#include "frame/kit/QMScreenRoutes.h"'
  put "$t/store/detail/Page.h" '#include "library/Shelf.h"'
  put "$t/store/lists/ListViewController.h" '#include "store/detail/Page.h"'
  put "$t/store/CMakeLists.txt" '# store
folvane_library(folvane_store ${dir}
  DEPS folvane_core folvane_frame folvane_library)'
  put "$t/reader/screen/Screen.h" '#include "store/detail/Page.h"'
  put "$t/community/Row.cpp" '#include "reader/screen/Screen.h"
#include "frame/kit/QMScreenRoutes.h"'
  put "$t/app/AppDelegate.cpp" '#include "community/Row.cpp"
#include "store/lists/ListViewController.h"'
  put "$t/app/CMakeLists.txt" 'folvane_library(folvane_app ${dir} DEPS folvane_community)'
  git -C "$t" init -q && git -C "$t" add -A && git -C "$t" -c user.email=t@t -c user.name=t commit -qm base
}

rows=(
  # name | file | line it gets | what the message must name [| untracked: left out of git]
  'core reaches up with ../|core/Up.cpp|#include "../store/detail/Page.h"|core/Up.cpp:1'
  'an include in angle brackets|core/Angle.cpp|#include <store/detail/Page.h>|core/Angle.cpp:1'
  'an include through ./|core/Dot.cpp|#include "./reader/screen/Screen.h"|core/Dot.cpp:1'
  'a link beside DEPS|store/CMakeLists.txt|target_link_libraries(folvane_store PUBLIC folvane_reader)|folvane_reader'
  'a file git does not know yet|library/New.cpp|#include "store/detail/Page.h"|library/New.cpp:1|untracked'
  'a file under frame/app|frame/app/Tabs.cpp|#include "community/Row.cpp"|frame/app/Tabs.cpp:1'
  'core includes the server|core/Demo.cpp|#include "server/DemoServer.h"|core/Demo.cpp:1'
  'a plain include up|library/Up.cpp|#include "store/detail/Page.h"|library/Up.cpp:1'
  'another subsystem'"'"'s screen, not through the routes|community/Open.cpp|#include "store/lists/ListViewController.h"|screen routes'
  'a library reaching the assembly|frame/Start.cpp|#  include "app/AppDelegate.cpp"|frame/Start.cpp:1'
)

status=0
base "$work/base"
if ! out=$("$check" "$work/base" 2>&1); then
  echo "FAIL: the tree that keeps the layers is refused:"; echo "$out"; status=1
fi
for row in "${rows[@]}"; do
  IFS='|' read -r name file line expect untracked <<<"$row"
  tree="$work/row"
  rm -rf "$tree" && cp -r "$work/base" "$tree"
  # A new line, after what the file holds (a new file: the only line).
  mkdir -p "$(dirname "$tree/$file")" && printf '%s\n' "$line" >>"$tree/$file"
  [ -n "$untracked" ] || git -C "$tree" add -A
  if out=$("$check" "$tree" 2>&1); then
    echo "FAIL: not caught: $name ($file: $line)"; status=1
  elif [[ $out != *"$expect"* ]]; then
    echo "FAIL: caught without naming \"$expect\": $name"; echo "$out"; status=1
  else
    echo "ok: caught: $name"
  fi
done
exit "$status"
