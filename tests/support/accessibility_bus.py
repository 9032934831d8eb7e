"""What a check that reads a program over the accessibility bus needs: the bus's Python binding
(exit 77, skipped, without it), a wait that keeps the bus's events flowing, and the search of
a program's tree of accessible objects by role and name."""

import sys
import time

SKIP = 77  # the exit status ctest takes as skipped

try:
    import pyatspi
    from gi.repository import GLib
except Exception as e:  # no binding on this machine
    print("skipped: no pyatspi (%s)" % e)
    sys.exit(SKIP)


def pump(seconds):
    end = time.time() + seconds
    context = GLib.MainContext.default()
    while time.time() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)


def wait_for(what, seconds=15):
    end = time.time() + seconds
    while time.time() < end:
        try:
            value = what()
            if value:
                return value
        except Exception:
            pass
        pump(0.05)
    return None


def find(node, role, name):
    for child in node:
        if child is None:
            continue
        if child.getRoleName() == role and child.name == name:
            return child
        found = find(child, role, name)
        if found:
            return found
    return None


def find_all(node, role):
    for child in node:
        if child is None:
            continue
        if child.getRoleName() == role:
            yield child
        yield from find_all(child, role)


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


class Failures(list):
    """What a check found wrong, each said as it is found."""

    def check(self, ok, text):
        if not ok:
            self.append(text)
            print("FAILED:", text)
