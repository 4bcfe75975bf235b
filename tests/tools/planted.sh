# shellcheck shell=bash
# What the tools' tests share, sourced by each: a temporary folder for the planted trees
# ($work, removed at the exit) and put FILE TEXT, which writes TEXT and a line end to FILE,
# making its folders.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
put() { mkdir -p "$(dirname "$1")" && printf '%s\n' "$2" >"$1"; }
