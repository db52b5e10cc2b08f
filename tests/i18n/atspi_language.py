#!/usr/bin/python3
"""The real window in each language, read through AT-SPI as a screen reader does.

Run inside `dbus-run-session` under X. Starts the program with LANG set to
Persian, Chinese and C in turn and checks the controls' accessible names in
that language, that the Persian header runs right to left (the close button
left of the gear) and the others left to right; then, under LANG=C, picks
Persian in the settings page and checks that the page's texts and a text the
program builds itself (the scan button's label) change at once.
Usage: atspi_language.py PROGRAM
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

# The tree walk and look-ups of the window's own AT-SPI test.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui"))
from atspi_window import find, find_app, walk  # noqa: E402

# (role, name) the home page shows; the scan button's label is built in C++.
HOME = {
    "fa": [("push button", "شروع اسکن"), ("push button", "تنظیمات ظاهر"), ("push button", "بستن برنامه"),
           ("push button", "چسباندن"), ("push button", "ساخت کانفیگ")],
    "zh_CN": [("push button", "开始扫描"), ("push button", "外观设置"), ("push button", "关闭应用"),
              ("push button", "粘贴"), ("push button", "生成配置")],
    "C": [("push button", "Start scan"), ("push button", "Appearance settings"), ("push button", "Close app"),
          ("push button", "Paste"), ("push button", "Build configs"), ("heading", "Mosswick"),
          ("progress bar", "0 of 254 probed")],
}
LANGS = {"fa": "fa_IR.UTF-8", "zh_CN": "zh_CN.UTF-8", "C": "C"}


def wait_for(app, role, name, timeout=30):
    end = time.time() + timeout
    while time.time() < end:
        node = find(app, role, name)
        if node is not None:
            return node
        time.sleep(0.2)
    return None


def left(node):
    return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index("Press"))


class Program:
    """The program copied into a folder of its own, so its settings stay there."""

    def __init__(self, program, lang):
        self.folder = tempfile.mkdtemp()
        copy = os.path.join(self.folder, "mosswick")
        shutil.copy(program, copy)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LANG=lang, LANGUAGE="")
        env.pop("LC_ALL", None)
        env.pop("LC_MESSAGES", None)
        self.process = subprocess.Popen([copy], env=env)

    def close(self):
        self.process.terminate()
        self.process.wait(10)
        shutil.rmtree(self.folder, ignore_errors=True)


def check_language(program, code, failures):
    running = Program(program, LANGS[code])
    try:
        app = find_app("Mosswick", pid=running.process.pid)
        if app is None:
            failures.append(f"{code}: the application shows no window through AT-SPI")
            return
        for role, name in HOME[code]:
            if wait_for(app, role, name) is None:
                failures.append(f"{code}: no {role} named {name!r}")
        gear = find(app, "push button", HOME[code][1][1])
        close = find(app, "push button", HOME[code][2][1])
        if gear is not None and close is not None:
            mirrored = left(close) < left(gear)
            if mirrored != (code == "fa"):
                failures.append(f"{code}: the header runs {'right to left' if mirrored else 'left to right'}")
    finally:
        running.close()


def check_switch(program, failures):
    running = Program(program, "C")
    try:
        app = find_app("Mosswick", pid=running.process.pid)
        if app is None:
            failures.append("switch: the application shows no window through AT-SPI")
            return
        gear = wait_for(app, "push button", "Appearance settings")
        if gear is None:
            failures.append("switch: no gear")
            return
        time.sleep(1) # the window takes presses once it is shown
        press(gear)
        if wait_for(app, "push button", "Back") is None:
            failures.append("switch: the gear did not open the settings page")
            return
        persian = wait_for(app, "push button", "فارسی")
        if persian is None:
            radios = [n.name for n in walk(app) if n.getRoleName() == "push button"]
            failures.append(f"switch: the settings page offers no Persian (buttons: {radios})")
            return
        press(persian)
        back = wait_for(app, "push button", "بازگشت")
        if back is None:
            failures.append("switch: the settings page did not turn Persian")
            return
        press(back)
        if wait_for(app, "push button", "شروع اسکن") is None:
            failures.append("switch: the scan button's label (built in C++) did not turn Persian")
        gear = find(app, "push button", "تنظیمات ظاهر")
        close = find(app, "push button", "بستن برنامه")
        if gear is None or close is None or not left(close) < left(gear):
            failures.append("switch: the header did not turn right to left")
    finally:
        running.close()


def main():
    program = sys.argv[1]
    failures = []
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    time.sleep(1)
    try:
        for code in ("fa", "zh_CN", "C"):
            check_language(program, code, failures)
        check_switch(program, failures)
    finally:
        launcher.terminate()
    for failure in failures:
        print("FAIL:", failure)
    print("passed" if not failures else f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
