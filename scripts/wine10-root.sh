# Sourced by scripts/setup, scripts/test, scripts/run, scripts/bench and the Wine 10 wrappers:
# a Debian 13 root, kept in a cache folder outside the clone, whose Wine 10 runs 32-bit
# Windows programs in its "new WoW64" mode (Debian 12's Wine 8 runs only 64-bit ones here).
#   w10_ensure_root   builds the root once per machine; quick when it is complete
#   w10_root_complete true when the root was finished by this recipe
#   w10_mount_into    the mounts a run in the root needs (see scripts/wine10, which runs
#                     programs there)
# The variables W10_ROOT (the root) and W10_WINE / W10_WINESERVER (Wine 10's programs inside).

W10_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
W10_CACHE=${VARNHOLT_CACHE:-/var/cache/varnholt}
W10_ROOT="$W10_CACHE/wine10-trixie"
W10_WINE=/usr/lib/wine/wine64
W10_WINESERVER=/usr/lib/wine/wineserver
# Bumped whenever what goes into the root changes, so that an older root is made again.
W10_RECIPE="wine10-trixie 2: wine wine64 libwine libwine:i386(i386-windows) fonts-wine fonts-wqy-microhei locales zh_CN.UTF-8 xdotool x11-utils imagemagick e2fsprogs procps"
W10_PACKAGES=(wine wine64 libwine fonts-wine fonts-wqy-microhei locales xdotool x11-utils imagemagick e2fsprogs procps)

w10_root_complete() {
  [ -f "$W10_ROOT/.varnholt-root" ] && [ "$(cat "$W10_ROOT/.varnholt-root")" = "$W10_RECIPE" ] &&
    [ -x "$W10_ROOT$W10_WINE" ] && [ -f "$W10_ROOT/usr/lib/x86_64-linux-gnu/wine/i386-windows/ntdll.dll" ]
}

# The Debian mirror this machine's own apt sources name (deb822 or one-line form); the
# security archive is skipped, since it carries no full distribution.
w10_mirror() {
  local uri
  uri=$( { sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | tr ' ' '\n'
           sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\?\([^[:space:]]\+\).*/\2/p' \
             /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null; } |
         grep -E '^https?://' | grep -v -- '-security' | grep -E '/debian/?$' | head -n 1)
  [ -n "$uri" ] || { echo "wine10-root: no Debian mirror in this machine's apt sources" >&2; return 1; }
  echo "${uri%/}"
}

# Mounts the host's proc, dev and /tmp into root $1, and each further folder at its own path
# (one inside a folder already bound is skipped). Called only inside a private mount
# namespace (unshare --mount), so that every mount goes with the namespace's last process,
# also when a run fails or is interrupted, and none is ever seen outside.
w10_mount_into() {
  local root=$1 dir bound=(/tmp) b skip
  shift
  mount -t proc proc "$root/proc"
  mount --rbind /dev "$root/dev"
  mount --bind /tmp "$root/tmp"
  for dir in "$@"; do
    [ -n "$dir" ] && [ -d "$dir" ] || continue
    skip=
    for b in "${bound[@]}"; do case "$dir/" in "$b"/*) skip=1 ;; esac; done
    [ -z "$skip" ] || continue
    mkdir -p "$root$dir"
    mount --bind "$dir" "$root$dir"
    bound+=("$dir")
  done
}

w10_ensure_root() {
  w10_root_complete && return 0
  command -v debootstrap >/dev/null || { echo "wine10-root: debootstrap is missing" >&2; return 1; }
  local mirror partial="$W10_ROOT.partial" started=$SECONDS
  mirror=$(w10_mirror) || return 1
  echo "wine10-root: making the Wine 10 root $W10_ROOT from $mirror (once per machine, a few minutes)" >&2
  mkdir -p "$W10_CACHE"
  # A root left half-made (or made by another recipe) is made again from nothing; rm stays
  # on this file system, so that nothing mounted inside (there should be nothing) is touched.
  rm -rf --one-file-system "$partial" "$W10_ROOT"
  debootstrap --variant=minbase trixie "$partial" "$mirror" >"$W10_CACHE/debootstrap.log" 2>&1 ||
    { tail -n 20 "$W10_CACHE/debootstrap.log" >&2; echo "wine10-root: debootstrap failed" >&2; return 1; }
  # The rest runs in the root, in a mount namespace of its own (see w10_mount_into).
  W10_PARTIAL=$partial W10_PACKAGE_LIST="${W10_PACKAGES[*]}" \
  unshare --mount --propagation private -- bash -euo pipefail -c '
    . "$0"
    w10_mount_into "$W10_PARTIAL"
    in_root() { chroot "$W10_PARTIAL" /usr/bin/env DEBIAN_FRONTEND=noninteractive LC_ALL=C \
                  PATH=/usr/sbin:/usr/bin:/sbin:/bin "$@"; }
    in_root dpkg --add-architecture i386
    in_root apt-get update -qq
    in_root apt-get install -y -qq --no-install-recommends $W10_PACKAGE_LIST >/dev/null
    sed -i "s/^# *\(zh_CN.UTF-8 UTF-8\)/\1/" "$W10_PARTIAL/etc/locale.gen"
    grep -q "^zh_CN.UTF-8 UTF-8" "$W10_PARTIAL/etc/locale.gen" || echo "zh_CN.UTF-8 UTF-8" >>"$W10_PARTIAL/etc/locale.gen"
    in_root locale-gen >/dev/null
    # The 32-bit Windows DLLs are packaged only in libwine:i386, which cannot be installed
    # beside the amd64 one; its i386-windows folder is copied where the amd64 Wine looks.
    in_root sh -ec "d=\$(mktemp -d) && cd \"\$d\" && apt-get download -qq libwine:i386 2>/dev/null &&
      dpkg-deb -x libwine_*_i386.deb x &&
      cp -a x/usr/lib/i386-linux-gnu/wine/i386-windows/. /usr/lib/x86_64-linux-gnu/wine/i386-windows/ &&
      cd / && rm -rf \"\$d\""
    in_root apt-get clean
  ' "$W10_HERE/wine10-root.sh" || { echo "wine10-root: making the root failed; it will be made again next time" >&2; return 1; }
  printf '%s\n' "$W10_RECIPE" >"$partial/.varnholt-root"
  mv "$partial" "$W10_ROOT"
  w10_root_complete || { echo "wine10-root: the root is incomplete after making it" >&2; return 1; }
  echo "wine10-root: done in $((SECONDS - started)) s" >&2
}
