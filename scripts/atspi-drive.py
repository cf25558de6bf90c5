#!/usr/bin/python3
"""Drives the running Voltaris window through its accessibility interface (AT-SPI).

  atspi-drive.py press NAME       presses the button whose accessible name is NAME
  atspi-drive.py wait-text TEXT   waits until some object's name is TEXT (status panes, labels)
  atspi-drive.py dump             prints the accessible tree of the window

Used for the documentation screenshots; needs at-spi2-core, python3-gi and gir1.2-atspi-2.0, and a
window started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on a session bus where the registry runs.
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def application(name="Voltaris", timeout=20.0):
    end = time.time() + timeout
    while time.time() < end:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == name:
                return app
        time.sleep(0.2)
    sys.exit(f"no application named {name!r} on the accessibility bus")


def walk(node, depth=0):
    yield node, depth
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)


def find(app, name):
    for node, _ in walk(app):
        if node.get_name() == name:
            return node
    return None


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    command = sys.argv[1]
    app = application()
    if command == "dump":
        for node, depth in walk(app):
            print("  " * depth + f"{node.get_role_name()}: {node.get_name()!r}")
    elif command == "press":
        node = find(app, sys.argv[2])
        if node is None:
            sys.exit(f"no object named {sys.argv[2]!r}")
        action = node.get_action_iface()
        for i in range(action.get_n_actions()):
            if action.get_action_name(i) in ("Press", "press", "click"):
                action.do_action(i)
                return
        sys.exit(f"{sys.argv[2]!r} cannot be pressed")
    elif command == "wait-text":
        end = time.time() + 30
        while time.time() < end:
            if find(app, sys.argv[2]) is not None:
                return
            time.sleep(0.3)
        sys.exit(f"no object named {sys.argv[2]!r} within 30 s")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
