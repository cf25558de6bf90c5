#!/bin/sh
# Validates the files an install puts beside the program: the desktop entry and the software-catalogue
# data with their distribution's validators, the rendered icons' sizes, and the udev rule's form.
# check_install_data.sh SOURCE_DIR BUILD_DIR; exit code 77 means a validator is missing.
set -u
source_dir=$1
gen=$2/packaging
id=com.voltaris.Voltaris
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

for tool in appstreamcli desktop-file-validate od; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed (scripts/install-deps installs it)"; exit 77; }
done

desktop-file-validate "$source_dir/packaging/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net --explain "$gen/$id.metainfo.xml" || fail "catalogue data"

# A PNG's width and height are the big-endian words at bytes 16 and 20.
for size in 16 22 24 32 48 64 128 256; do
    png=$gen/icons/$size.png
    dims=$(od -An -j16 -N8 -tu1 "$png" 2>/dev/null | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
    [ "$dims" = "${size}x${size}" ] || fail "$png is '$dims', not ${size}x${size}"
done

# The logged-in user gets the sub board through the uaccess tag, nobody through file modes.
rule=$gen/70-voltaris.rules
grep -Eq '^SUBSYSTEM=="hidraw", ATTRS\{idVendor\}=="[0-9a-f]{4}", ATTRS\{idProduct\}=="[0-9a-f]{4}", TAG\+="uaccess"$' "$rule" ||
    fail "$rule has no hidraw uaccess line"
! grep -Eq 'MODE|GROUP|OWNER' "$rule" || fail "$rule sets a mode, group or owner"
exit $status
