# Sourced by scripts/test, scripts/run and scripts/bench: a private Xvfb display and Wine
# (8 or 10, see WTE_PLATFORM) prefix with a persistent, pre-warmed wineserver and Wine's virtual desktop of 1920x1080.
#   wte_start   starts everything (creates and configures the prefix on first use); with
#               WTE_EXISTING_DISPLAY=1 it uses $DISPLAY as it is instead of a private Xvfb.
#               It returns non-zero, after printing what it saw, when Wine's desktop does
#               not come up.
#   wte_stop    ends every process of this prefix and the display; safe to call twice
# Needs WINEPREFIX set by the caller.
: "${WINEPREFIX:?WINEPREFIX must name the prefix folder}"
WTE_STATE="${WINEPREFIX}.state"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="     # no Mono/Gecko install dialogs in headless runs
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8    # ANSI code page 936 (GBK)
# WTE_PLATFORM picks the Wine: wine8 (default) is Debian 12's, which runs the x86_64 build;
# wine10 is Debian 13's in the root that scripts/setup makes, which runs the shipped i686
# build too (scripts/wine10 runs programs there).
WTE_PLATFORM=${WTE_PLATFORM:-wine8}
if [ "$WTE_PLATFORM" = wine10 ]; then
  WINE="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/scripts/wine10"
  WINESERVER="$WINE-server"
else
  WINE=/usr/lib/wine/wine64                   # /usr/bin/wine would start the 32-bit loader
  WINESERVER=/usr/lib/wine/wineserver64
fi
export WINE WINESERVER WTE_PLATFORM
WTE_DESKTOP_TITLE='Wine (desktop|桌面)'

# True when display number $1 is taken: its socket file, its lock file, or its abstract
# socket. The abstract socket belongs to the network namespace, not to /tmp, so a server
# of another mount namespace (another checkout's run, a container) shows only there, and
# clients connect to it first.
wte_display_taken() {
  [ -e "/tmp/.X11-unix/X$1" ] || [ -e "/tmp/.X$1-lock" ] ||
    grep -q "@/tmp/.X11-unix/X$1\$" /proc/net/unix 2>/dev/null
}

# The first display number from $1 (default 90) on that nobody holds.
wte_free_display() {
  local n=${1:-90}
  while wte_display_taken "$n"; do n=$((n + 1)); done
  echo ":$n"
}

# Starts Xvfb on a free display and waits until it answers; tries a few display numbers,
# since another server can take one between the look and the start.
wte_start_xvfb() {
  local attempt n=90 i pid
  for attempt in 1 2 3; do
    if [ -n "${WTE_DISPLAY:-}" ] && [ "$attempt" = 1 ]; then
      DISPLAY="$WTE_DISPLAY"
    else
      DISPLAY=$(wte_free_display "$n")
    fi
    export DISPLAY
    n=$(( ${DISPLAY#:} + 1 ))
    Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
    pid=$!
    echo "$pid" > "$WTE_STATE/xvfb.pid"
    i=0
    until xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 || ! kill -0 "$pid" 2>/dev/null || [ $i -ge 200 ]; do
      sleep 0.05; i=$((i + 1))
    done
    # Our server must be the one answering: alive, and the answer must come from it.
    if kill -0 "$pid" 2>/dev/null && xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
      WTE_DISPLAY="$DISPLAY"
      return 0
    fi
    echo "wine-env: Xvfb did not come up on $DISPLAY (attempt $attempt)" >&2
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -f "$WTE_STATE/xvfb.pid"
  done
  return 1
}

# Prints what a failed start looked like, for the log of an unattended run.
wte_report() {
  echo "wine-env: Wine's desktop did not appear on DISPLAY=$DISPLAY (prefix $WINEPREFIX)" >&2
  xdpyinfo -display "$DISPLAY" 2>&1 | head -n 5 >&2 || true
  ps -eo pid,args | grep -E '[X]vfb|[w]ineserver|[e]xplorer|[h]old\.exe' >&2 || true
  grep -a 'X11-unix' /proc/net/unix >&2 || true
  WINEDEBUG=err+all timeout 20 "$WINE" "$WTE_STATE/hold.exe" --probe </dev/null 2>&1 | head -n 20 >&2 || true
}

wte_start() {
  local attempt
  for attempt in 1 2; do
    wte_start_once && return 0
    [ -z "${WTE_EXISTING_DISPLAY:-}" ] || return 1
    # Start again from nothing, on the next free display.
    wte_stop
    [ "$attempt" = 1 ] || break
    WTE_DISPLAY=$(wte_free_display $(( ${DISPLAY#:} + 1 )))
    echo "wine-env: starting again on $WTE_DISPLAY" >&2
  done
  echo "wine-env: giving up: Wine's desktop did not come up" >&2
  return 1
}

wte_start_once() {
  mkdir -p "$WTE_STATE" "$WINEPREFIX"
  if [ -z "${WTE_EXISTING_DISPLAY:-}" ]; then wte_start_xvfb || return 1; fi
  local i
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine-env: creating the Wine prefix $WINEPREFIX" >&2
    "$WINESERVER" -p </dev/null >/dev/null 2>&1
    "$WINE" wineboot -i </dev/null >/dev/null 2>&1
    "$WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >/dev/null 2>&1
    "$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1920x1080 /f </dev/null >/dev/null 2>&1
    # Wine's own fonts (Marlett draws the caption buttons) are not found where Debian puts them.
    ln -sf /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null
    "$WINESERVER" -k; "$WINESERVER" -w
  fi
  "$WINESERVER" -p </dev/null >/dev/null 2>&1
  # Start the services now with all output on /dev/null: they inherit the first client's
  # stderr and would otherwise hold a test's output pipe open.
  "$WINE" wineboot </dev/null >/dev/null 2>&1
  # A do-nothing process keeps the virtual desktop alive for the whole run. With an
  # argument it only asks for the desktop and ends (used to report a failed start).
  if [ ! -f "$WTE_STATE/hold.exe" ]; then
    printf '#include <windows.h>\nint main(int argc,char**argv){(void)argv;GetDesktopWindow();if(argc<2)Sleep(INFINITE);return 0;}\n' |
      x86_64-w64-mingw32-gcc-posix -x c -O1 -o "$WTE_STATE/hold.exe" - -luser32
  fi
  "$WINE" "$WTE_STATE/hold.exe" </dev/null >/dev/null 2>&1 &
  echo $! > "$WTE_STATE/hold.pid"
  i=0
  # Wine 8 titles it "Default - Wine desktop"; Wine 10 translates it ("Wine 桌面" here).
  until xdotool search --name "$WTE_DESKTOP_TITLE" >/dev/null 2>&1 || [ $i -ge 400 ]; do sleep 0.05; i=$((i + 1)); done
  if ! xdotool search --name "$WTE_DESKTOP_TITLE" >/dev/null 2>&1; then
    wte_report
    return 1
  fi
  echo "wine-env: Wine's desktop is up on $DISPLAY" >&2
}

wte_stop() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  "$WINESERVER" -w >/dev/null 2>&1 || true
  if [ -f "$WTE_STATE/xvfb.pid" ]; then
    kill "$(cat "$WTE_STATE/xvfb.pid")" 2>/dev/null || true
    rm -f "$WTE_STATE/xvfb.pid"
  fi
}
