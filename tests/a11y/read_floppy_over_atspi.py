#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Marevo through the accessibility bus, as a screen reader meets it.

Starts the built program on a scratch archive and finds, over AT-SPI, its
window and every menu command by name. A telex file then arrives on the
update path; "Read floppy" is run through its action, the question is
answered "Yes" through the message box's button, and the imported telex
must be in the archive and the report in the display named "Telex".
Last, "Save and exit" ends the program.

Run it with its own session bus and at-spi2-core, e.g.
    dbus-run-session -- python3 read_floppy_over_atspi.py build/marevo
It starts a virtual display (Xvfb) of its own when DISPLAY is not set.
"""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

COMMANDS = [
    "Read floppy", "Copy telex", "Delete telex", "Move telex", "Print telex",
    "Set Rules / Add File", "Filter folder", "Check duplicates", "Change Folder",
    "Configure Program", "Save and exit", "Search", "Extended search", "About",
    "Instructions",
]
TELEX = "MV NORDIC STAR ETA ROTTERDAM 0600 LT PLS CONFIRM BERTH"
TIMEOUT = 30  # seconds for any one thing to show up on the bus


class Failed(Exception):
    pass


def start_display():
    """Starts Xvfb on a display number it picks itself: no race with other
    runs over a free number, as xvfb-run -a has."""
    read, write = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    end = time.monotonic() + TIMEOUT
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read], [], [], max(0.0, end - time.monotonic()))
        chunk = os.read(read, 16) if ready else b""
        if not chunk:
            server.kill()
            raise Failed("Xvfb did not start")
        number += chunk
    os.close(read)
    os.environ["DISPLAY"] = ":" + number.decode().strip()
    return server


def wait_for(what, probe, process, timeout=TIMEOUT):
    """Polls probe until it gives something, or fails naming what was awaited."""
    end = time.monotonic() + timeout
    delay = 0.02
    while True:
        if process.poll() is not None:
            raise Failed(f"marevo ended (status {process.returncode}) before {what}")
        try:
            found = probe()
        except Exception:  # the tree changes under the walk: try again
            found = None
        if found:
            return found
        if time.monotonic() > end:
            raise Failed(f"timed out waiting for {what}")
        time.sleep(delay)
        delay = min(delay * 2, 0.25)


def descendants(node, depth=8):
    """The nodes under node, breadth first; the entries of lists are skipped."""
    level = [node]
    for _ in range(depth):
        below = []
        for parent in level:
            if parent.getRole() in (pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE):
                continue
            for i in range(parent.childCount):
                child = parent.getChildAtIndex(i)
                if child is not None:
                    yield child
                    below.append(child)
        level = below
        if not level:
            return


def find(node, role, name):
    for child in descendants(node):
        if child.getRole() == role and child.name == name:
            return child
    return None


def press(node):
    """Runs node's press action (Qt calls it "Press"; others "click")."""
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for i, name in enumerate(names):
        if name.lower() in ("press", "click", "activate"):
            action.doAction(i)
            return name
    raise Failed(f"{node.name!r} has no press action, only {names}")


def marevo_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def run(program, scratch):
    home = os.path.join(scratch, "home")
    floppy = os.path.join(scratch, "floppy")
    os.makedirs(home)
    os.makedirs(floppy)
    env = dict(os.environ, MAREVO_HOME=home, QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    started = time.monotonic()
    process = subprocess.Popen([program, "/F:" + floppy], env=env)

    def until(what, probe):
        return wait_for(what, probe, process)

    try:
        app = until("marevo on the accessibility bus",
                       lambda: marevo_application(process.pid))
        window = until('its window "Marevo"',
                          lambda: find(app, pyatspi.ROLE_FRAME, "Marevo"))
        print(f'found window "{window.name}" of {app.name!r} '
              f"after {time.monotonic() - started:.1f} s")
        buttons = {}
        for command in COMMANDS:
            buttons[command] = until(f'the command "{command}"',
                                        lambda c=command: find(window, pyatspi.ROLE_PUSH_BUTTON, c))
        print("found every command:", ", ".join(f'"{c}"' for c in buttons))
        display = until('the display "Telex"', lambda: find(window, pyatspi.ROLE_TEXT, "Telex"))

        with open(os.path.join(floppy, "T0001.TXT"), "w", encoding="ascii") as telex:
            telex.write(TELEX + "\r\n")
        action = press(buttons["Read floppy"])
        print(f'"Read floppy": {action} action run')

        def question_yes():
            for child in descendants(app, depth=10):
                if child.getRole() == pyatspi.ROLE_PUSH_BUTTON and child.name == "Yes":
                    return child
            return None

        yes = until('the question "... Files found on floppy ..." with "Yes"', question_yes)
        question = yes.parent
        while question is not None and question.getRole() not in (
                pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG):
            question = question.parent
        texts = [c.name for c in descendants(question)
                 if c.getRole() == pyatspi.ROLE_LABEL and c.name] if question else []
        print("question:", " | ".join(texts))
        if not any("Files found on floppy" in t for t in texts):
            raise Failed(f"the question reads {texts}")
        press(yes)

        def report():
            text = display.queryText()
            shown = text.getText(0, text.characterCount)
            return shown if "1  message(s) added to" in shown else None

        shown = until("the import's report in the display", report)
        print("display:", shown.splitlines()[0])
        with open(os.path.join(home, "Default.Tx1"), "rb") as data:
            stored = data.read()
        if TELEX.lower().encode() not in stored:
            raise Failed(f"the telex is not in Default.Tx1: {stored[:80]!r}")
        print("Default.Tx1 holds the telex, lower case")

        press(buttons["Save and exit"])
        status = process.wait(timeout=TIMEOUT)
        print(f'"Save and exit" ended marevo with status {status}')
        if status != 0:
            raise Failed(f"marevo ended with status {status}")
        print(f"passed in {time.monotonic() - started:.1f} s")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def main():
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} PATH-OF-MAREVO")
    scratch = tempfile.mkdtemp(prefix=f"marevo-atspi-{os.getpid()}-")
    display = None
    try:
        if not os.environ.get("DISPLAY"):
            display = start_display()
        # The bus is found through the display: imported once there is one.
        global pyatspi
        import pyatspi
        run(os.path.abspath(sys.argv[1]), scratch)
    except Failed as failure:
        print("FAILED:", failure, file=sys.stderr)
        sys.exit(1)
    finally:
        if display is not None:
            display.terminate()
            display.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
