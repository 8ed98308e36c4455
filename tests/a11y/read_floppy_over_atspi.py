#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Marevo through the accessibility bus, as a screen reader meets it.

Starts the built program on a scratch archive and finds, over AT-SPI, its
window and every menu command by name. A telex file then arrives on the
update path; "Read floppy" is run through its action, the question is
answered "Yes" through the message box's button, and the imported telex
must be in the archive and the report in the display named "Telex".

Then what a screen reader hears only from the bus's events: in the rules
window, a new folder and a rule typed into "Contain", whose changed preview
must come as a new description of that box (read with it while it has the
focus); in the calendar of the extended search, the focus on the chosen
day, read by its full date, when the calendar opens and after each move by
its buttons, up to a month that puts the chosen day into the same cell as
the month before. Last, "Save and exit" ends the program.

Run it with its own session bus and at-spi2-core, e.g.
    dbus-run-session -- python3 read_floppy_over_atspi.py build/marevo
It starts a virtual display (Xvfb) of its own when DISPLAY is not set.
"""

import calendar as calendar_module
import datetime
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


def pump():
    """Hands the bus's waiting events to the listeners."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


class Heard:
    """The focus and description events of the bus, as a screen reader gets them."""

    def __init__(self):
        self.events = []
        pyatspi.Registry.registerEventListener(
            self.hear, "object:state-changed:focused",
            "object:property-change:accessible-description")

    def hear(self, event):
        try:
            if event.type.startswith("object:state-changed:focused"):
                if event.detail1:
                    self.events.append(("focus", event.source.getRoleName(), event.source.name))
            else:
                # Read anew: Qt 6.4 sends the object, not its new description.
                self.events.append(("description", event.source.name, event.source.description))
        except Exception:  # the source went away meanwhile
            pass

    def focus(self, role, name):
        """Whether the focus last went to a node of role and name."""
        focused = [e for e in self.events if e[0] == "focus"]
        return bool(focused) and focused[-1][1:] == (role, name)


def wait_for(what, probe, process, timeout=TIMEOUT):
    """Polls probe until it gives something, or fails naming what was awaited."""
    end = time.monotonic() + timeout
    delay = 0.02
    while True:
        pump()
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


def press(node, kinds=("press", "click", "activate")):
    """Runs node's press action (Qt calls it "Press"; others "click"), or
    another of kinds ("toggle" for a check box)."""
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for i, name in enumerate(names):
        if name.lower() in kinds:
            action.doAction(i)
            return name
    raise Failed(f"{node.name!r} has no press action, only {names}")


def dialog(app, name, until, having=None):
    """The dialog of app named name (holding a node of role having, if given)."""
    def probe():
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if (window is not None and window.getRole() == pyatspi.ROLE_DIALOG
                    and window.name == name and window.getState().contains(pyatspi.STATE_SHOWING)
                    and (having is None
                         or any(c.getRole() == having for c in descendants(window)))):
                return window
        return None
    return until(f'the window "{name}"', probe)


def answer(app, title, text, until):
    """Types text into the input box titled title and presses its "OK"."""
    box = dialog(app, title, until, having=pyatspi.ROLE_TEXT)
    field = [c for c in descendants(box) if c.getRole() == pyatspi.ROLE_TEXT][0]
    field.queryEditableText().setTextContents(text)
    press(until('its "OK"', lambda: find(box, pyatspi.ROLE_PUSH_BUTTON, "OK")))


def hear_the_preview(app, buttons, heard, until):
    """The rules window's preview, heard as the description of the box that
    has the focus when a typed rule changes it."""
    press(buttons["Set Rules / Add File"])
    rules = dialog(app, "Filter Rules Setup", until)
    press(until('"New Filter"', lambda: find(rules, pyatspi.ROLE_PUSH_BUTTON, "New Filter")))
    answer(app, "New Folder", "nordic", until)
    before = "These rules would take 0 of the 1 telexes of the Default folder."
    until(f'the preview "{before}"', lambda: find(rules, pyatspi.ROLE_LABEL, before))
    contain = until('the box "Contain"', lambda: find(rules, pyatspi.ROLE_TEXT, "Contain"))
    contain.queryEditableText().setTextContents("nordic star")
    after = "These rules would take 1 of the 1 telexes of the Default folder."
    until(f'"{after}" told as the new description of "Contain"',
          lambda: ("description", "Contain", after) in heard.events)
    print(f'rules window: "{after}" told as the new description of "Contain"')
    press(find(rules, pyatspi.ROLE_PUSH_BUTTON, "Update"))
    close = find(rules, pyatspi.ROLE_PUSH_BUTTON, "Close")
    until('"Close" enabled', lambda: close.getState().contains(pyatspi.STATE_ENABLED))
    press(close)


def full_date(day):
    """A date as Qt's long format of the C locale writes it."""
    return f"{day:%A}, {day.day} {day:%B %Y}"


def hear_the_calendar(app, buttons, heard, until):
    """The calendar's chosen day, focused and read by its full date when the
    calendar opens and after every move, also into the same cell."""
    press(buttons["Extended search"])
    search = dialog(app, "Search", until)
    press(until('"From"', lambda: find(search, pyatspi.ROLE_CHECK_BOX, "From")),
          ("toggle", "press"))
    opener = until('"Calendar for the from date"',
                   lambda: find(search, pyatspi.ROLE_PUSH_BUTTON, "Calendar for the from date"))
    until("the calendar button enabled",
          lambda: opener.getState().contains(pyatspi.STATE_ENABLED))
    press(opener)
    today = datetime.date.today()
    until(f"the focus on {full_date(today)}",
          lambda: heard.focus("table cell", full_date(today)))
    calendar = dialog(app, "Calendar", until, having=pyatspi.ROLE_TABLE)

    def move(button, year, month, day):
        """Presses the button whose name begins so; the day kept is the month's
        last where it is shorter, and stays so."""
        press(until(f'"{button}"', lambda: next(
            (c for c in descendants(calendar) if c.getRole() == pyatspi.ROLE_PUSH_BUTTON
             and c.name.startswith(button)), None)))
        day = min(day, calendar_module.monthrange(year, month)[1])
        chosen = datetime.date(year, month, day)
        until(f"the focus on {full_date(chosen)}",
              lambda: heard.focus("table cell", full_date(chosen)))
        return day

    # On to a February of 28 days: March has its days in the same cells.
    year, month, day = today.year, today.month, today.day
    while month != 2:
        year, month = (year + 1, 1) if month == 12 else (year, month + 1)
        day = move("Next month", year, month, day)
    if calendar_module.isleap(year):
        year += 1
        day = move("Next year", year, month, day)
    day = move("Next month", year, 3, day)
    print(f"calendar: the focus heard on {full_date(today)} at the start and on each day "
          f"after, to {full_date(datetime.date(year, 3, day))} in the same cell as February's")
    press(find(calendar, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))
    until('the calendar closed', lambda: not calendar.getState().contains(pyatspi.STATE_SHOWING))
    press(find(search, pyatspi.ROLE_PUSH_BUTTON, "Cancel"))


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

        heard = Heard()
        hear_the_preview(app, buttons, heard, until)
        hear_the_calendar(app, buttons, heard, until)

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
        global pyatspi, GLib
        import pyatspi
        from gi.repository import GLib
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
