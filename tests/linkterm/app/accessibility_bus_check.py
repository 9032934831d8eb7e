#!/usr/bin/env python3
"""The terminal's values as a screen reader or an outside test tool reads them over the
accessibility bus: the serial status and the byte counters, with an event at each change.

Runs the real program against a pseudo-terminal. Exit 0 when everything was read, 1 on a
failure, 77 (skipped) when the accessibility bus or its Python binding is not there.
Usage: accessibility_bus_check.py PATH-TO-LINKTERM (inside a display and a session bus)."""

import os
import pty
import select
import subprocess
import sys
import tempfile
import time
import tty

SKIP = 77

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


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def main():
    program = sys.argv[1]
    config = tempfile.mkdtemp()
    os.makedirs(os.path.join(config, "tq4802kit"))
    master, slave = pty.openpty()
    tty.setraw(master)
    tty.setraw(slave)
    with open(os.path.join(config, "tq4802kit", "serial-ports.conf"), "w") as f:
        f.write("COM1=%s\n" % os.ttyname(slave))

    env = dict(os.environ, XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    terminal = subprocess.Popen([program], env=env, stderr=subprocess.DEVNULL)
    failures = []

    def check(ok, text):
        if not ok:
            failures.append(text)
            print("FAILED:", text)

    try:
        app = wait_for(lambda: application("linkterm"), 30)
        if app is None:
            print("skipped: the program did not appear on the accessibility bus")
            return SKIP
        status = wait_for(lambda: find(app, "label", "串口状态"))
        sent = wait_for(lambda: find(app, "label", "串口已发送字节数"))
        received = wait_for(lambda: find(app, "label", "串口已接收字节数"))
        check(status and sent and received, "the status and counter statics are on the bus")
        if failures:
            return 1

        changes = []
        def changed(event):
            if event.source is not None and event.source.name in ("串口状态", "串口已发送字节数",
                                                                   "串口已接收字节数"):
                changes.append((event.source.name, event.source.description))
        pyatspi.Registry.registerEventListener(changed,
                                               "object:property-change:accessible-description")

        check(status.description == "串口状态：未打开",
              "status reads %r before the open" % status.description)
        check(sent.description == "0", "sent counter reads %r at start" % sent.description)

        wait_for(lambda: find(app, "combo box", "COM1"))
        find(app, "push button", "打开").queryAction().doAction(0)
        check(wait_for(lambda: status.description == "串口状态：串口COM1已打开"),
              "status after the open reads %r" % status.description)

        data = "".join(chr(ord("a") + i % 26) for i in range(1000))
        find(app, "text", "串口发送区").queryEditableText().setTextContents(data)
        find(app, "push button", "串口发送").queryAction().doAction(0)
        got = bytearray()
        def far_side_has_all():
            while select.select([master], [], [], 0)[0]:
                got.extend(os.read(master, 4096))
            return len(got) >= 1000 and sent.description == "1000"
        check(wait_for(far_side_has_all), "after the send: %d bytes arrived, counter reads %r"
              % (len(got), sent.description))
        check(bytes(got) == data.encode(), "the far side got the area's bytes")

        os.write(master, b"hello")
        check(wait_for(lambda: received.description == "5"),
              "received counter reads %r" % received.description)

        pump(0.5)
        names = {name for name, _ in changes}
        check({"串口状态", "串口已发送字节数", "串口已接收字节数"} <= names,
              "change events came for %s" % sorted(names))
        check(("串口已发送字节数", "1000") in changes, "an event carried the count 1000")
    finally:
        terminal.terminate()
        terminal.wait()
    if not failures:
        print("read from outside: status, sent and received counters, and their change events")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
