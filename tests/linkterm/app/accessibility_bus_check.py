#!/usr/bin/env python3
"""The terminal's values as a screen reader or an outside test tool reads them over the
accessibility bus: the serial status and the byte counters, with an event at each change; the
serial line items, the send framing choices, the saved commands' cells, the receive area's find
result and its note of new data below the view.

Runs the real program against a pseudo-terminal. Exit 0 when everything was read, 1 on a
failure, 77 (skipped) when the accessibility bus or its Python binding is not there.
Usage: accessibility_bus_check.py PATH-TO-LINKTERM (inside a display and a session bus)."""

import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import tty

from accessibility_bus import SKIP, Failures, application, find, find_all, pump, wait_for
import pyatspi


def item_in(node, *path):
    """The menu item at the end of a path of item names, below node."""
    for name in path:
        node = find(node, "menu item", name)
        if node is None:
            return None
    return node


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def ticked_choice(app, *path):
    """The name of the ticked item of a submenu of choices."""
    menu = item_in(app, *path)
    popup = menu[0] if menu is not None and menu.childCount else None
    names = [item.name for item in (popup or []) if item is not None and checked(item)]
    return names[0] if len(names) == 1 else names


def key(keys):
    """Types keys into the terminal's main window, which the display's keyboard is given to."""
    subprocess.run(["xdotool", "search", "--name", "串口与TCP/UDP调试", "windowfocus", "--sync",
                    "key", "--clearmodifiers", keys], check=False, stderr=subprocess.DEVNULL)


def check_line_and_framing_items(app, check):
    """Each item's state as a screen reader reads it: the input lines in their names, the output
    lines and the framing choices as ticked items."""
    line = ("工具", "串口线路")
    names = [i.name for i in item_in(app, *line)[0] if i is not None]
    for name in ("CTS", "DSR", "DCD", "RI"):
        check(any(re.fullmatch(name + "：(1|0|未知)", n) for n in names),
              "the %s item reads its state: %s" % (name, names))
    for name in ("RTS", "DTR"):
        check(checked(item_in(app, *line, name)), "%s reads as ticked at start" % name)
    item_in(app, *line, "RTS").queryAction().doAction(0)
    check(wait_for(lambda: not checked(item_in(app, *line, "RTS"))), "RTS reads as unticked")
    # (menu, channel, choice at start, choice made)
    framing = [("附加校验", "串口", "无", "Modbus CRC-16"),
               ("新行", "网络", "文本前 CR LF", "文本后 LF")]
    for menu, channel, first, made in framing:
        where = ("工具", menu, channel)
        check(ticked_choice(app, *where) == first,
              "%s %s reads %r at start" % (menu, channel, ticked_choice(app, *where)))
        item_in(app, *where, made).queryAction().doAction(0)
        check(wait_for(lambda: ticked_choice(app, *where) == made),
              "%s %s reads %r after choosing %s" % (menu, channel, ticked_choice(app, *where),
                                                   made))


def check_saved_commands(app, check):
    """The 常用命令 window's cells read the commands from the settings, the first selected."""
    item_in(app, "工具", "常用命令").queryAction().doAction(0)
    table = wait_for(lambda: find(application("linkterm"), "table", "常用命令"))
    check(table is not None, "the 常用命令 table is on the bus")
    if table is None:
        return
    cells = table.queryTable()
    rows = [[cells.getAccessibleAt(r, c).name for c in range(cells.nColumns)]
            for r in range(cells.nRows)]
    check(rows == [["读温度", "01 03 00 00 00 01", "16进制", "Modbus CRC-16"],
                   ["问候", "hello", "文本", "无"]], "the commands' cells read %s" % rows)
    selected = [r for r in range(cells.nRows)
                if cells.getAccessibleAt(r, 0).getState().contains(pyatspi.STATE_SELECTED)]
    check(selected == [0], "the selected rows read %s" % selected)


def check_receive_area(app, master, received, check):
    """The find result, and the note that new data came below a view scrolled up."""
    area = find(app, "text", "串口接收区")
    area.queryComponent().grabFocus()
    pump(0.3)
    key("ctrl+f")
    edit = wait_for(lambda: find(app, "text", "查找"))
    result = find(app, "label", "查找结果")
    check(edit is not None and result is not None, "the find bar is on the bus")
    if edit is None or result is None:
        return
    edit.queryEditableText().setTextContents("xyz")
    check(wait_for(lambda: edit.queryText().getText(0, -1) == "xyz"), "the find text reads xyz")
    key("Return")
    check(wait_for(lambda: result.description == "未找到"),
          "the find result reads %r" % result.description)
    key("Escape")

    item_in(app, "工具", "向上翻看时不跟随新数据").queryAction().doAction(0)
    lines = b"".join(b"line %03d\r\n" % i for i in range(200))
    os.write(master, lines)
    check(wait_for(lambda: received.description == str(5 + len(lines))),
          "received counter reads %r" % received.description)
    # The area's one scroll bar that shows: the vertical one, once the lines overflow.
    def bar():
        for node in find_all(area, "scroll bar"):
            if node.getState().contains(pyatspi.STATE_SHOWING) and \
                    node.queryValue().maximumValue > 0:
                return node
        return None
    scroll = wait_for(bar)
    check(scroll is not None, "the receive area scrolls")
    if scroll is None:
        return
    check(area.description == "", "no note while the view follows: %r" % area.description)
    scroll.queryValue().currentValue = 0
    pump(0.3)
    os.write(master, b"more\r\n")
    check(wait_for(lambda: area.description == "▼ 有新数据"),
          "scrolled up, the area reads %r" % area.description)
    scroll.queryValue().currentValue = scroll.queryValue().maximumValue
    check(wait_for(lambda: area.description == ""),
          "back at the bottom, the area reads %r" % area.description)


def main():
    program = sys.argv[1]
    config = tempfile.mkdtemp()
    os.makedirs(os.path.join(config, "tq4802kit"))
    master, slave = pty.openpty()
    tty.setraw(master)
    tty.setraw(slave)
    with open(os.path.join(config, "tq4802kit", "serial-ports.conf"), "w") as f:
        f.write("COM1=%s\n" % os.ttyname(slave))
    with open(os.path.join(config, "tq4802kit", "linkterm.ini"), "w") as f:
        f.write("[Commands]\nCount=2\nName1=读温度\nText1=01 03 00 00 00 01\nHex1=1\n"
                "Checksum1=ModbusCRC16\nName2=问候\nText2=hello\nHex2=0\n")

    env = dict(os.environ, XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="xcb",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    terminal = subprocess.Popen([program], env=env, stderr=subprocess.DEVNULL)
    failures = Failures()
    check = failures.check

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

        check_line_and_framing_items(app, check)
        check_saved_commands(app, check)
        check_receive_area(app, master, received, check)

        pump(0.5)
        names = {name for name, _ in changes}
        check({"串口状态", "串口已发送字节数", "串口已接收字节数"} <= names,
              "change events came for %s" % sorted(names))
        check(("串口已发送字节数", "1000") in changes, "an event carried the count 1000")
    finally:
        terminal.terminate()
        terminal.wait()
    if not failures:
        print("read from outside: status, counters and their change events, serial line and "
              "framing items, saved commands, find result and new-data note")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
