#!/usr/bin/env bash
# Builds the .deb with cpack, checks its control fields and contents, installs
# it into a throwaway root with dpkg, validates the installed desktop entry and
# AppStream metadata, and runs both installed programs.
#   check_deb.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
passes=0 failures=0
pass() { echo "PASS   : $1"; passes=$((passes + 1)); }
fail() { echo "FAIL!  : $1"; failures=$((failures + 1)); }
expect() { # expect NAME COMMAND...: the command succeeds
    local name="$1"; shift
    if "$@" >"$work/out" 2>&1; then pass "$name"; else fail "$name"; sed 's/^/    /' "$work/out"; fi
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out-deb" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; echo "FAIL!  : cpack"; exit 1; }
deb="$(ls "$work"/out-deb/*.deb)"
arch="$(dpkg --print-architecture)"
expect "file name" test "$(basename "$deb")" = "mosswick_${version}_${arch}.deb"

field() { dpkg-deb -f "$deb" "$1"; }
expect "Package" test "$(field Package)" = mosswick
expect "Version" test "$(field Version)" = "$version"
expect "Architecture" test "$(field Architecture)" = "$arch"
expect "Section" test "$(field Section)" = net
expect "Maintainer" test -n "$(field Maintainer)"
depends="$(field Depends)"
# Libraries come from dpkg-shlibdeps, with versions; what Qt loads at run time
# from the package list.
expect "Depends: Qt libraries from shlibdeps" grep -Eq 'libqt6core6 \(>= [0-9.]+\)' <<<"$depends"
expect "Depends: libc from shlibdeps" grep -Eq 'libc6 \(>= [0-9.]+\)' <<<"$depends"
expect "Depends: QML modules" grep -q 'qml6-module-qtquick-controls' <<<"$depends"
expect "Depends: platform plugins" grep -q 'qt6-qpa-plugins' <<<"$depends"

# Every dependency names a real package that this machine (which runs the
# program in the other tests) satisfies.
unmet=()
IFS=',' read -ra deps <<<"$depends"
for dep in "${deps[@]}"; do
    read -r name relation wanted <<<"$(tr '()' '  ' <<<"$dep")"
    have="$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null || true)"
    if [[ -z "$have" ]] || { [[ -n "${wanted:-}" ]] && ! dpkg --compare-versions "$have" "$relation" "$wanted"; }; then
        unmet+=("$dep")
    fi
    unset relation wanted
done
if ((${#unmet[@]} == 0)); then
    pass "Depends: all met on this machine"
else
    fail "Depends: all met on this machine"
    printf '    unmet:%s\n' "${unmet[@]}"
fi

root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
expect "installs into a throwaway root" \
    dpkg --root="$root" --force-depends --force-not-root --log=/dev/null -i "$deb"
expect "installed state" grep -q '^Status: install ok installed' <(dpkg --root="$root" -s mosswick)

app_id=org.mosswick.Mosswick
owned="$(dpkg --root="$root" -L mosswick || true)"
for path in usr/bin/mosswick usr/bin/mosswick-scan \
            "usr/share/applications/$app_id.desktop" \
            "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
            "usr/share/metainfo/$app_id.metainfo.xml" \
            usr/share/man/man1/mosswick-scan.1.gz \
            usr/share/man/man1/mosswick.1.gz \
            usr/lib/systemd/user/mosswick-serve.service; do
    expect "owns /$path" grep -qx "/$path" <<<"$owned"
done

desktop="$root/usr/share/applications/$app_id.desktop"
expect "desktop entry validates" desktop-file-validate "$desktop"
expect "desktop entry: Categories Network" grep -qx 'Categories=Network;' "$desktop"
expect "desktop entry: icon installed" test "$(sed -n 's/^Icon=//p' "$desktop")" = "$app_id"
expect "desktop entry: runs the installed program" test "$(sed -n 's/^Exec=//p' "$desktop")" = mosswick
# validate-tree also checks that the metainfo's launchable and icon exist.
expect "AppStream metadata validates" appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"
expect "AppStream tree validates" appstreamcli validate-tree --no-net "$root"
expect "AppStream release is this version" \
    grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$app_id.metainfo.xml"
expect "icon is an SVG" grep -q '<svg ' "$root/usr/share/icons/hicolor/scalable/apps/$app_id.svg"

man_text="$(gzip -dc "$root/usr/share/man/man1/mosswick-scan.1.gz")"
expect "man page names the program" grep -q '^\.TH MOSSWICK-SCAN 1' <<<"$man_text"
expect "man page holds its help" grep -q 'probe TEXT IP' <<<"$man_text"
expect "man page holds each command's help" grep -qx '\.SH COMMAND SCAN' <<<"$man_text"
expect "man page has examples" grep -qx '\.SH EXAMPLES' <<<"$man_text"
expect "man page holds serve's help" grep -qx '\.SH COMMAND SERVE' <<<"$man_text"
expect "user unit: SIGTERM is a clean stop" grep -qx 'SuccessExitStatus=143' "$root/usr/lib/systemd/user/mosswick-serve.service"
app_man="$(gzip -dc "$root/usr/share/man/man1/mosswick.1.gz")"
expect "app man page names the program" grep -q '^\.TH MOSSWICK 1 .*mosswick '"$version" <<<"$app_man"
expect "app man page: shortcuts" grep -q 'Ctrl+Shift+C' <<<"$app_man"
expect "app man page: where settings live" grep -q 'quorvel_scanner_prefs.json' <<<"$app_man"

expect "installed mosswick --version" grep -qx "Mosswick $version" <("$root/usr/bin/mosswick" --version)
expect "installed mosswick-scan --version" grep -qx "mosswick-scan $version" <("$root/usr/bin/mosswick-scan" --version)
expect "installed mosswick-scan --help" "$root/usr/bin/mosswick-scan" --help

# An installed copy run as root keeps its settings, the UUID among them, out
# of the package manager's folders, though root could write there. In a
# private mount namespace the installed programs appear in /usr/local/bin
# (bound from the throwaway root, so anything written beside them lands
# there); the program starts without a display and is traced until it has
# read its settings. Without root, a user namespace makes the caller root.
installed_as_root() {
    local trace="$work/trace" home="$work/home"
    mkdir -p "$home"
    local as_root=(--mount)
    [[ "$(id -u)" -eq 0 ]] || as_root=(--map-root-user --mount)
    unshare "${as_root[@]}" bash -c '
        mount --make-rprivate / && mount --bind "$1/usr/bin" /usr/local/bin || exit 1
        env -u XDG_CONFIG_HOME HOME="$2" QT_QPA_PLATFORM=offscreen \
            strace -f -qq -e trace=%file -o "$3" /usr/local/bin/mosswick >/dev/null 2>&1 &
        tracer=$!
        for _ in $(seq 200); do
            grep -q quorvel_scanner_prefs "$3" 2>/dev/null && break
            sleep 0.1
        done
        # The program first: a tracer stopped alone would leave it running.
        kill -KILL $(pgrep -P "$tracer") "$tracer" 2>/dev/null
        wait
        exit 0' _ "$root" "$home" "$trace" 2>/dev/null || return 1
    echo "settings file the program used:"
    grep -o '"[^"]*quorvel_scanner_prefs[^"]*"' "$trace" | sort -u
    # It used the configuration folder, and touched nothing under /usr but to read.
    grep -q "\"$home/.config/Mosswick/quorvel_scanner_prefs.json\"" "$trace" || return 1
    ! grep -E '"/usr[/"]' "$trace" | grep -E 'O_WRONLY|O_RDWR|O_CREAT|^[0-9]+ +(mkdir|rename|unlink|link|symlink|creat|rmdir)' \
        || return 1
    test "$(ls -A "$root/usr/bin" | sort | tr '\n' ' ')" = "mosswick mosswick-scan "
}
if command -v strace >/dev/null; then
    expect "installed copy run as root writes nothing under /usr" installed_as_root
else
    fail "installed copy run as root writes nothing under /usr: strace is missing (scripts/packages.txt [test])"
fi

echo "Totals: $passes passed, $failures failed"
((failures == 0))
