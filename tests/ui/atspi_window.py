#!/usr/bin/python3
"""The installed program as a screen reader meets it, through AT-SPI.

Run inside `dbus-run-session` under X: starts the accessibility bus, then the
program with accessibility on, and reads its tree from outside the process.
Checks that the main controls are there by name and role, that a button is
pressed through the Action interface, and that Tab moves are announced as
focus changes. Nothing here starts a scan.
Usage: atspi_window.py PROGRAM
"""

import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import pyatspi

EXPECTED = [
    ("push button", "Start scan"),
    ("push button", "Appearance settings"),
    ("push button", "Close app"),
    ("push button", "Paste"),
    ("push button", "Copy top 5"),
    ("push button", "Build configs"),
    ("heading", "Mosswick"),
    ("progress bar", "0 of 254 probed"),
]


def walk(node, depth=0):
    if node is None or depth > 60:
        return
    yield node
    for i in range(node.childCount):
        try:
            yield from walk(node.getChildAtIndex(i), depth + 1)
        except Exception:  # a node gone while walking
            continue


def find_app(name, timeout=90, pid=None):
    """The application `name` once it shows a window; with `pid`, only that
    process's (a program just ended may still be listed for a moment). The
    deadline is generous: a loaded machine starts a program slowly, and the
    wait ends as soon as the window is there."""
    end = time.time() + timeout
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is None or app.name != name or app.childCount == 0:
                    continue
                if pid is not None and app.get_process_id() != pid:
                    continue
            except Exception:  # an application gone while looking
                continue
            return app
        time.sleep(0.2)
    return None


def find(app, role, name):
    for node in walk(app):
        try:
            if node.getRoleName() == role and node.name == name:
                return node
        except Exception:
            continue
    return None


def main():
    program = sys.argv[1]
    failures = []
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    time.sleep(1)
    # A copy of the program in a folder of its own keeps its settings file there.
    folder = tempfile.mkdtemp()
    copy = os.path.join(folder, "mosswick")
    shutil.copy(program, copy)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    app_process = subprocess.Popen([copy], env=env)
    try:
        app = find_app("Mosswick", pid=app_process.pid)
        if app is None:
            print("FAIL: the application shows no window through AT-SPI")
            return 1
        for role, name in EXPECTED:
            if find(app, role, name) is None:
                failures.append(f"no {role} named {name!r}")

        # Tab walks the page; each move must be announced.
        focused = []

        def on_focus(event):
            if event.detail1 == 1:
                focused.append(event.source.name)

        def press_tabs():
            time.sleep(0.5)
            for _ in range(3):
                subprocess.run(["xdotool", "key", "Tab"], check=False)
                time.sleep(0.4)
            time.sleep(0.5)
            pyatspi.Registry.stop()

        pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
        threading.Thread(target=press_tabs, daemon=True).start()
        pyatspi.Registry.start()
        pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
        if len(focused) < 2:
            failures.append(f"Tab moves were not announced (focus events: {focused})")

        # The gear pressed through its action opens the appearance page.
        gear = find(app, "push button", "Appearance settings")
        if gear is not None:
            action = gear.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
            if "Press" not in names:
                failures.append(f"the gear offers no Press action ({names})")
            else:
                action.doAction(names.index("Press"))
                end = time.time() + 10
                while time.time() < end and find(app, "push button", "Back") is None:
                    time.sleep(0.2)
                if find(app, "push button", "Back") is None:
                    failures.append("pressing the gear through AT-SPI did not open the appearance page")
    finally:
        app_process.terminate()
        app_process.wait(10)
        launcher.terminate()
        shutil.rmtree(folder, ignore_errors=True)

    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(EXPECTED) + 2 - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
