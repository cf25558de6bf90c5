#!/bin/sh
# Installs this build into a temporary prefix with `cmake --install` and imports the Python package
# from there, as Debian's python3 finds it under /usr: from <prefix>/lib/python3/dist-packages.
# check_python_install.sh BUILD_DIR PYTHON
set -u
build_dir=$1
python=$2
fail() {
    echo "FAIL: $*"
    exit 1
}

prefix=$(mktemp -d /tmp/voltaris-python-install.XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >"$prefix/install.log" 2>&1 || { cat "$prefix/install.log"; fail "cmake --install"; }
site=$prefix/lib/python3/dist-packages
for file in __init__.py __init__.pyi py.typed; do
    [ -f "$site/voltaris/$file" ] || fail "$site/voltaris/$file was not installed"
done
ls "$site"/voltaris/_voltaris.cpython-*.so >/dev/null 2>&1 || fail "the extension module was not installed"

# A log written and read back through the installed package, from a folder that holds no other copy.
cd "$prefix" || fail "cd $prefix"
PYTHONPATH=$site XDG_CONFIG_HOME=$prefix/config "$python" - "$site" <<'PY' || fail "the installed package does not work"
import sys
import numpy as np
import voltaris
assert voltaris.__file__.startswith(sys.argv[1]), voltaris.__file__
records = np.zeros(2, dtype=voltaris.RECORD_DTYPE)
records["time"] = np.datetime64("2024-05-01T12:00:00") + np.arange(2)
records["rsoc"] = [80, voltaris.STANDBY]
voltaris.write_log("x.txt", records)
back = voltaris.read_log("x.txt").records
assert back["rsoc"].tolist() == [80, voltaris.STANDBY], back
print("imported", voltaris.__file__)
PY
echo PASS
