#!/usr/bin/python3
# Lists, as a screen reader finds them, the controls of the program with the given process id that show and
# take the keyboard focus: one line each, role TAB name TAB description. Debian's Python with python3-pyatspi.
import sys

import pyatspi


def main():
    pid = int(sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    app = None
    for candidate in desktop:
        if candidate is not None and candidate.get_process_id() == pid:
            app = candidate
            break
    if app is None:
        print("no application with process id %d on the accessibility bus" % pid, file=sys.stderr)
        return 2

    def walk(node, depth):
        if node is None or depth > 60:
            return
        states = node.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            return
        if states.contains(pyatspi.STATE_FOCUSABLE) and node.getRoleName() not in ("frame", "dialog", "filler"):
            name = (node.name or "").replace("\t", " ").replace("\n", " ")
            description = (node.description or "").replace("\t", " ").replace("\n", " ")
            print("%s\t%s\t%s" % (node.getRoleName(), name, description))
        # The rows of lists and trees are values, not controls.
        if node.getRoleName() in ("tree", "list", "table", "tree table", "combo box", "page tab list"):
            return
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), depth + 1)

    for window in app:
        walk(window, 0)
    return 0


sys.exit(main())
