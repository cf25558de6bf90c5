#!/bin/sh
# Builds the Debian package from this build tree, checks its control data and contents, installs it
# on this machine, runs the installed program on the simulated sub board under a virtual X server
# (check_installed_window.py reads its window through the accessibility interface), and removes the
# package again (purged, so dpkg forgets it). Needs root for dpkg; exit code 77 means skipped.
#
# installed_package_test.sh BUILD_DIR SOURCE_DIR
set -u

build_dir=$1
source_dir=$2
package=voltaris
lock_file=/var/lock/voltaris-package-test.lock
# Left while our package is installed, so an interrupted run's package is recognised as ours.
marker=/var/lib/voltaris-package-test.installed

skip() {
    echo "SKIP: $*"
    exit 77
}
fail() {
    echo "FAIL: $*"
    exit 1
}

[ "$(id -u)" -eq 0 ] || skip "installing the package needs root (dpkg -i); run as root to test the installed program"
for tool in cpack dpkg dpkg-deb dpkg-query flock timeout xvfb-run dbus-run-session; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/install-deps installs it)"
done
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    skip "python3-gi with gir1.2-atspi-2.0 is not installed (scripts/install-deps installs them)"

work=$(mktemp -d /tmp/voltaris-package-test.XXXXXX)
installed=0
cleanup() {
    if [ "$installed" -eq 1 ]; then
        if dpkg_retry --purge "$package" >"$work/remove.log" 2>&1; then
            rm -f "$marker"
        else
            echo "FAIL: dpkg --purge $package"
            cat "$work/remove.log"
        fi
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# dpkg with its lock held elsewhere (an apt run, another checkout's test) is tried again for a while.
dpkg_retry() {
    tries=0
    while :; do
        if dpkg "$@" >"$work/dpkg.out" 2>&1; then
            cat "$work/dpkg.out"
            return 0
        fi
        if ! grep -q 'lock' "$work/dpkg.out" || [ "$tries" -ge 60 ]; then
            cat "$work/dpkg.out"
            return 1
        fi
        tries=$((tries + 1))
        sleep 5
    done
}

# --- The package -----------------------------------------------------------------------------------
echo "building the package"
if ! timeout 600 cpack -G DEB -B "$work/package" --config "$build_dir/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack could not build the package"
fi
deb=$(ls "$work"/package/${package}_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$work/cpack.log"; fail "cpack made no ${package}_*.deb"; }
echo "built $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in libqt6widgets6 libqt6gui6 libqt6core6 libqt6svg6 libudev1 fonts-ipafont-gothic; do
    echo "$depends" | grep -Eq "(^|, )$dep( |,|$)" || fail "Depends lacks $dep"
done
for field in Maintainer Description Section; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "the package has no $field"
done

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
for file in /usr/bin/voltaris \
    /usr/share/applications/com.voltaris.Voltaris.desktop \
    /usr/share/metainfo/com.voltaris.Voltaris.metainfo.xml \
    /usr/share/icons/hicolor/16x16/apps/com.voltaris.Voltaris.png \
    /usr/share/icons/hicolor/256x256/apps/com.voltaris.Voltaris.png \
    /usr/share/icons/hicolor/scalable/apps/com.voltaris.Voltaris.svg \
    /usr/lib/udev/rules.d/70-voltaris.rules \
    /usr/share/man/man1/voltaris.1.gz \
    /usr/share/doc/voltaris/copyright; do
    grep -qx "$file" "$work/contents" || fail "the package lacks $file"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -q 'postinst$' || fail "the package has no postinst"
# The command-line program comes along whenever this tree built it.
with_cli=0
if [ -x "$build_dir/cli/voltaris-cli" ]; then
    with_cli=1
    for file in /usr/bin/voltaris-cli /usr/share/man/man1/voltaris-cli.1.gz; do
        grep -qx "$file" "$work/contents" || fail "the package lacks $file"
    done
fi

# The Python package likewise, in Debian's module folder for python3.
with_python=0
if [ -f "$build_dir/python/voltaris/__init__.py" ]; then
    with_python=1
    echo "$depends" | grep -Eq "(^|, )python3-numpy( |,|$)" || fail "Depends lacks python3-numpy"
    for file in /usr/lib/python3/dist-packages/voltaris/__init__.py \
        /usr/lib/python3/dist-packages/voltaris/__init__.pyi \
        /usr/lib/python3/dist-packages/voltaris/py.typed; do
        grep -qx "$file" "$work/contents" || fail "the package lacks $file"
    done
    grep -Eq '^/usr/lib/python3/dist-packages/voltaris/_voltaris\.cpython-[^/]*\.so$' "$work/contents" ||
        fail "the package lacks the extension module voltaris/_voltaris.*.so"
fi

# --- Installed -------------------------------------------------------------------------------------
# Other checkouts on this machine run this same test; one at a time installs the package.
exec 9>"$lock_file" || fail "cannot open $lock_file"
flock -w 600 9 || fail "another run held $lock_file for 10 minutes"

if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    if [ -e "$marker" ]; then
        echo "removing the package an interrupted run left installed"
        dpkg_retry --purge "$package" >/dev/null || fail "cannot remove the package left by an interrupted run"
        rm -f "$marker"
    else
        skip "a $package package is installed on this machine already; the test leaves it alone"
    fi
fi

echo "installing the package"
touch "$marker"
installed=1
dpkg_retry -i "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "dpkg -i failed"; }
[ -x /usr/bin/voltaris ] || fail "/usr/bin/voltaris is not there after installing"
/usr/bin/voltaris --version || fail "/usr/bin/voltaris --version failed"
if [ "$with_cli" -eq 1 ]; then
    timeout 60 /usr/bin/voltaris-cli --help >/dev/null || fail "/usr/bin/voltaris-cli --help failed"
fi
if [ "$with_python" -eq 1 ]; then
    # From a neutral folder, so that nothing but the installed package can be imported.
    (cd / && timeout 60 env -u PYTHONPATH /usr/bin/python3 -c 'import voltaris, sys
assert voltaris.__file__.startswith("/usr/lib/python3/dist-packages/"), voltaris.__file__
assert voltaris.RECORD_DTYPE.names[0] == "time"') || fail "python3 -c 'import voltaris' failed after installing"
fi

echo "starting the installed program on the simulated sub board"
mkdir -p "$work/config"
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR="$work/runtime" timeout -k 10 300 dbus-run-session -- \
    xvfb-run -a -s "-screen 0 1280x1024x24" \
    /usr/bin/python3 "$source_dir/tests/packaging/check_installed_window.py" /usr/bin/voltaris "$work/config"
status=$?
[ "$status" -eq 0 ] || fail "the installed program's window check ended with $status"

echo "removing the package"
dpkg_retry --purge "$package" >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "dpkg --purge failed"; }
installed=0
rm -f "$marker"
[ ! -e /usr/bin/voltaris ] || fail "/usr/bin/voltaris is still there after dpkg --purge"
! dpkg-query -W "$package" >/dev/null 2>&1 || fail "dpkg still lists $package after dpkg --purge"
echo "PASS"
