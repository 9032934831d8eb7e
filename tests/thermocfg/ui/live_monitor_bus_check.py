#!/usr/bin/env python3
"""The live monitor's values as a screen reader reads them over the accessibility bus: each row
of the current values under its row's name, the plot's latest values as its description, the
status line and the cursor's reading.

Runs the real configuration tool against the simulated module (channel 2's sensor broken, so
that a gap is read too), opens the port and the monitor as a user does, polls a few rounds and
stops. Exit 0 when everything was read, 1 on a failure, 77 (skipped) when the accessibility bus
or its Python binding is not there.
Usage: live_monitor_bus_check.py PATH-TO-THERMOCFG PATH-TO-TQ4802-SIM (inside a display and a
session bus)."""

import os
import re
import subprocess
import sys
import tempfile

from accessibility_bus import SKIP, Failures, application, find, find_all, pump, wait_for

TEMPERATURE = r"-?\d+\.\d ℃"
# (row name, what its current value reads)
ROWS = [("CH1 实时温度", TEMPERATURE), ("CH2 实时温度", "错误"), ("CH3 实时温度", TEMPERATURE),
        ("CH4 实时温度", TEMPERATURE), ("模块温度", TEMPERATURE)] + \
       [("IN%d" % n, "有效|无效") for n in range(1, 5)]
PLOT = "CH1 {t}, CH2 错误, CH3 {t}, CH4 {t}".format(t=TEMPERATURE)


def named(node, name):
    """The first object below node with that name, whatever its role."""
    for child in node:
        if child is None:
            continue
        if child.name == name:
            return child
        found = named(child, name)
        if found:
            return found
    return None


def main():
    tool, sim_program = sys.argv[1], sys.argv[2]
    config = tempfile.mkdtemp()
    os.makedirs(os.path.join(config, "tq4802kit"))
    with open(os.path.join(config, "tq4802kit", "thermocfg.ini"), "w") as f:
        f.write("[Config]\nBaudrate=5\n")  # 9600, the simulator's rate
    env = dict(os.environ, XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    sim = subprocess.Popen([sim_program, "--broken", "2"], env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL)
    first = sim.stdout.readline().decode()  # "COM<n> <device path>" once it is registered
    program = subprocess.Popen([tool], env=env, stderr=subprocess.DEVNULL)
    failures = Failures()
    check = failures.check

    try:
        if not first.startswith("COM"):
            print("FAILED: the simulator did not start:", first)
            return 1
        app = wait_for(lambda: application("thermocfg"), 30)
        if app is None:
            print("skipped: the program did not appear on the accessibility bus")
            return SKIP
        opener = wait_for(lambda: find(app, "push button", "cmdOpenPort"), 30)
        station = find(app, "text", "Slaveaddr")
        check(opener and station, "the main window is on the bus")
        if failures:
            return 1
        station.queryEditableText().setTextContents("1")
        opener.queryAction().doAction(0)
        monitor_item = find(app, "menu item", "实时监测")
        monitor_item.queryAction().doAction(0)
        def monitor():
            found = [find(app, "push button", "开始"), find(app, "table", "当前值"),
                     find(app, "label", "状态"), find(app, "label", "光标读数"),
                     named(app, "温度曲线")]
            return found if all(found) else None
        found = wait_for(monitor)
        check(found, "the live monitor is on the bus")
        if failures:
            return 1
        start, table, status, cursor, plot = found
        check(status.description == "未开始", "status reads %r at start" % status.description)
        boxes = [(box.name, box.description) for box in find_all(app, "combo box")]
        check(("最近5分钟", "显示范围") in boxes, "the display range reads as %s" % boxes)

        start.queryAction().doAction(0)
        values = table.queryTable()

        def rows():
            return [(values.getRowHeader(r).name, values.getAccessibleAt(r, 0).name)
                    for r in range(values.nRows)]

        def all_read():
            got = rows()
            return len(got) == len(ROWS) and all(
                name == want_name and re.fullmatch(want, value)
                for (name, value), (want_name, want) in zip(got, ROWS))
        check(wait_for(all_read, 30), "the current values read %s" % rows())
        check(wait_for(lambda: re.fullmatch(PLOT, plot.description)),
              "the plot reads %r" % plot.description)
        check(re.fullmatch(r"监测中：站地址 1，9600 bit/s", status.description),
              "status reads %r while polling" % status.description)

        # The pointer over the plot: the cursor line's reading.
        x, y, w, h = plot.queryComponent().getExtents(0)  # screen coordinates
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2)], check=False)
        check(wait_for(lambda: cursor.description != ""),
              "the cursor reading reads %r" % cursor.description)

        wait_for(lambda: find(app, "push button", "停止")).queryAction().doAction(0)
        check(wait_for(lambda: re.fullmatch(r"已停止，共 [1-9]\d* 轮", status.description)),
              "status reads %r after the stop" % status.description)
    finally:
        program.terminate()
        program.wait()
        sim.terminate()
        sim.wait()
    if not failures:
        print("read from outside: the live monitor's values, plot, status and cursor reading")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
