#!/usr/bin/env bash
# Runs a Windows program under Wine in the prefix $WINEPREFIX (the build's own, never the
# user's ~/.wine), quietly, and headless unless WINE_DISPLAY names an X display:
#   WINEPREFIX=DIR wine.sh PROGRAM.exe ARGS...
#   WINEPREFIX=DIR wine.sh --prepare    makes a fresh prefix (exit 77: Wine cannot start)
#   WINEPREFIX=DIR wine.sh --end        ends the programs and the server of the prefix
# No Mono or Gecko: nothing is downloaded and no prompt appears.
# WINE_LOCALE (ru_RU.UTF-8, en_US.UTF-8) is the Windows a program finds: its interface
# language and its code pages, which Wine takes from LC_ALL. Wine's file names need the
# locale itself too (its character set), so it is compiled once into a cache of our own
# (LOCPATH): nothing of the machine's own locales changes.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX names the prefix}"
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;${WINEDLLOVERRIDES:-}"
if [ -n "${WINE_DISPLAY:-}" ]; then
  export DISPLAY=$WINE_DISPLAY
else
  unset DISPLAY WAYLAND_DISPLAY
fi

case "${1:-}" in
  --prepare)
    command -v wine >/dev/null && command -v wineboot >/dev/null ||
      { echo "SKIP: Wine is not installed (bash tools/setup.sh)" >&2; exit 77; }
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    if ! wineboot -i >"$WINEPREFIX.log" 2>&1 || ! wineserver -w; then
      echo "SKIP: Wine cannot start here: $(tail -n 3 "$WINEPREFIX.log")" >&2
      exit 77
    fi
    # The server stays up between the programs of the run, so each starts in a second.
    wineserver -p 120 </dev/null >/dev/null 2>&1
    echo "Wine prefix ready in $WINEPREFIX"
    ;;
  --end)
    wineserver -k 2>/dev/null || true
    ;;
  *)
    [ -f "$WINEPREFIX/system.reg" ] || { echo "SKIP: no Wine prefix in $WINEPREFIX (test wine.prefix)" >&2; exit 77; }
    # Wine's services start with the first program and keep the output they were given
    # open as long as they run: they get files, and the output follows when it ends.
    out=$(mktemp)
    err=$(mktemp)
    trap 'rm -f "$out" "$err"' EXIT
    status=0
    locale=()
    if [ -n "${WINE_LOCALE:-}" ]; then
      locales=${XDG_CACHE_HOME:-$HOME/.cache}/sprayrush-windows/locales
      if [ ! -d "$locales/$WINE_LOCALE" ]; then
        mkdir -p "$locales"
        made=$(mktemp -d "$locales/.made.XXXXXX")
        # Its status is 1 for warnings as well: what counts is the locale made.
        localedef -i "${WINE_LOCALE%%.*}" -f "${WINE_LOCALE#*.}" "$made/$WINE_LOCALE" >&2 || true
        [ -d "$made/$WINE_LOCALE" ] ||
          { echo "wine.sh: cannot make the locale $WINE_LOCALE (package locales)" >&2; exit 1; }
        # Two runs at once: the first one's stays.
        mv -T "$made/$WINE_LOCALE" "$locales/$WINE_LOCALE" 2>/dev/null || true
        rm -rf "$made"
      fi
      locale=(LOCPATH="$locales" LC_ALL="$WINE_LOCALE")
    fi
    env "${locale[@]}" wine "$@" >"$out" 2>"$err" || status=$?
    cat "$out"
    cat "$err" >&2
    exit "$status"
    ;;
esac
