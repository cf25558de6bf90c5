#!/usr/bin/python3
"""Starts an installed Voltaris on the simulated sub board and reads its window through the
accessibility interface (AT-SPI), as a screen reader would: the application must be found by its
name, and its status bar must come to read "Detect : QX81A". The window is then closed through its
"Close" menu item, and the settings file must appear in the user's configuration folder, never
beside the installed program.

Usage: check_installed_window.py PROGRAM CONFIG_HOME
Run inside a D-Bus session and an X server (dbus-run-session, xvfb-run). Every wait is bounded, and
the program is killed whatever happens.
"""

import ctypes
import os
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

APP_NAME = "Voltaris"
DETECTED = "Detect : QX81A"
START_TIMEOUT_S = 90
DETECT_TIMEOUT_S = 90
EXIT_TIMEOUT_S = 30
MAX_NODES = 5000


def die_with_parent():
    # The program must not outlive this script, even when the script itself is killed.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def walk(node, seen=None):
    """Every accessible object below node (node included), depth first, bounded."""
    seen = [] if seen is None else seen
    if node is None or len(seen) >= MAX_NODES:
        return seen
    seen.append(node)
    try:
        count = node.get_child_count()
    except gi.repository.GLib.Error:
        return seen
    for i in range(count):
        try:
            child = node.get_child_at_index(i)
        except gi.repository.GLib.Error:
            continue
        walk(child, seen)
    return seen


def name_of(node):
    try:
        return node.get_name() or ""
    except gi.repository.GLib.Error:
        return ""


def find_application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        try:
            if app.get_name() == APP_NAME and app.get_process_id() == pid:
                return app
        except gi.repository.GLib.Error:
            continue
    return None


def wait_for(what, timeout_s, probe, proc):
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            raise SystemExit(f"FAIL: the program ended (exit code {proc.returncode}) while waiting for {what}")
        result = probe()
        if result:
            return result
        time.sleep(0.5)
    raise SystemExit(f"FAIL: no {what} within {timeout_s} s")


def fresh(app):
    # Read names from the application itself, not from what libatspi cached earlier.
    app.clear_cache()
    return walk(app)


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    program, config_home = sys.argv[1], sys.argv[2]
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)  # the X server given by xvfb-run
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    env["XDG_CONFIG_HOME"] = config_home
    beside = os.path.join(os.path.dirname(os.path.realpath(program)), "Voltaris.ini")
    beside_before = os.stat(beside).st_mtime_ns if os.path.exists(beside) else None
    proc = subprocess.Popen([program, "--simulate"], env=env, preexec_fn=die_with_parent)
    try:
        app = wait_for(f'an accessible application named "{APP_NAME}"', START_TIMEOUT_S,
                       lambda: find_application(proc.pid), proc)
        print(f'found "{APP_NAME}" (pid {proc.pid}) on the accessibility bus')

        def detected():
            return any(name_of(n) == DETECTED for n in fresh(app))

        wait_for(f'status text "{DETECTED}"', DETECT_TIMEOUT_S, detected, proc)
        print(f'read "{DETECTED}" in the status bar')

        close = [n for n in fresh(app) if name_of(n) == "Close" and n.get_role() == Atspi.Role.MENU_ITEM]
        if not close:
            raise SystemExit('FAIL: no "Close" menu item in the accessible tree')
        if close[0].get_n_actions() < 1:
            raise SystemExit('FAIL: the "Close" menu item offers no action')
        close[0].do_action(0)
        try:
            code = proc.wait(timeout=EXIT_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            raise SystemExit(f'FAIL: the window did not close within {EXIT_TIMEOUT_S} s of "Close"')
        if code != 0:
            raise SystemExit(f"FAIL: the program ended with exit code {code}")
        print("closed through the menu")

        settings = os.path.join(config_home, "Voltaris", "Voltaris.ini")
        if os.path.exists(beside) and os.stat(beside).st_mtime_ns != beside_before:
            raise SystemExit(f"FAIL: the installed program wrote {beside}")
        if not os.path.isfile(settings):
            raise SystemExit(f"FAIL: no settings file at {settings}")
        print(f"settings written to {settings}")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait(timeout=10)


if __name__ == "__main__":
    main()
