#!/usr/bin/python3
"""What a screen reader's client sees of the Linux program over AT-SPI.

    atspi_client.py EXPECTED_LINES_TOOL

The program runs already, on the same display and accessibility bus. The client checks
the tree, types a name, presses the button through its action and follows the panel's
text event by event; then a second run with another name. EXPECTED_LINES_TOOL NAME
prints what the panel must read after a run for NAME, one line each.
"""
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# The bindings call some of the interface getters deprecated; they are what they offer.
warnings.filterwarnings("ignore", category=DeprecationWarning)

DEADLINE_S = 30
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)
    return condition


def wait_for(condition, what, seconds=DEADLINE_S):
    """Runs the main loop (so events arrive) until condition() holds or time is up."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        value = condition()
        if value:
            return value
        context.iteration(False)
        time.sleep(0.01)
    check(False, "timed out waiting for " + what)
    return None


def children(obj):
    return [obj.get_child_at_index(i) for i in range(obj.get_child_count())]


def find_app():
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app is not None and app.get_name() == "yaoheng":
            return app
    return None


def text_of(obj):
    text = obj.get_text_iface()
    return text.get_text(0, text.get_character_count()) if text else None


def relation_targets(obj, kind):
    targets = []
    for relation in obj.get_relation_set():
        if relation.get_relation_type() == kind:
            targets += [relation.get_target(i) for i in range(relation.get_n_targets())]
    return targets


def expected_lines(tool, name):
    out = subprocess.run([tool, name], check=True, capture_output=True, text=True).stdout
    return out.split("\n")[:-1]


def main():
    tool = sys.argv[1]
    app = wait_for(find_app, "the program on the accessibility bus")
    if not app:
        return 1

    # The tree: a frame titled with the window's title, holding the four controls.
    frames = children(app)
    check(len(frames) == 1, "one top level, not %d" % len(frames))
    frame = frames[0]
    check(frame.get_role() == Atspi.Role.FRAME, "top level is a frame, not %s" % frame.get_role_name())
    check(frame.get_name() == "曜衡匣", "frame titled 曜衡匣, not %r" % frame.get_name())
    by_role = {}
    for child in children(frame):
        by_role.setdefault(child.get_role(), []).append(child)
    edits = [c for c in by_role.get(Atspi.Role.TEXT, []) if c.get_state_set().contains(Atspi.StateType.EDITABLE)]
    panels = [c for c in by_role.get(Atspi.Role.TEXT, []) if not c.get_state_set().contains(Atspi.StateType.EDITABLE)]
    labels = by_role.get(Atspi.Role.LABEL, [])
    buttons = by_role.get(Atspi.Role.PUSH_BUTTON, [])
    if not (check(len(edits) == 1, "one editable text") and check(len(panels) == 1, "one read-only text")
            and check(len(labels) == 1, "one label") and check(len(buttons) == 1, "one push button")):
        return 1
    edit, panel, label, button = edits[0], panels[0], labels[0], buttons[0]
    check(edit.get_name() == "名称", "name box named 名称, not %r" % edit.get_name())
    check(label.get_name() == "名称:", "label reads 名称:, not %r" % label.get_name())
    labelled_by = relation_targets(edit, Atspi.RelationType.LABELLED_BY)
    check(len(labelled_by) == 1 and labelled_by[0].get_name() == "名称:",
          "name box labelled by the label")
    check(button.get_name() == "计算", "button named 计算, not %r" % button.get_name())
    action = button.get_action_iface()
    actions = [action.get_action_name(i) for i in range(action.get_n_actions())] if action else []
    check("Press" in actions, "button has a press action, has %r" % actions)
    states = panel.get_state_set()
    check(states.contains(Atspi.StateType.READ_ONLY) and states.contains(Atspi.StateType.MULTI_LINE)
          and not states.contains(Atspi.StateType.FOCUSABLE), "panel read-only, multi-line, not focusable")
    check(text_of(panel) == "", "panel empty before a run, reads %r" % text_of(panel))

    # Every change of the panel's text and every announcement, as they arrive.
    inserts, removals, notices = [], [], []

    def on_event(event):
        if event.source != panel and event.type.startswith("object:text-changed"):
            return
        if event.type.startswith("object:text-changed:insert"):
            inserts.append((event.detail1, event.any_data, text_of(panel)))
        elif event.type.startswith("object:text-changed:delete"):
            removals.append(event.any_data)
        elif event.type.startswith("object:state-changed:showing") and event.detail1:
            if event.source.get_role() == Atspi.Role.NOTIFICATION:
                notices.append(event.source.get_name())

    listener = Atspi.EventListener.new(on_event)
    for kind in ("object:text-changed:insert", "object:text-changed:delete",
                 "object:state-changed:showing"):
        listener.register(kind)

    editable = edit.get_editable_text_iface()
    for run, name in enumerate(["abc", "dg"]):
        lines = expected_lines(tool, name)
        before = text_of(panel)
        del inserts[:], removals[:], notices[:]
        # The name as typed into the box, then the button's own action.
        editable.set_text_contents(name)
        wait_for(lambda: text_of(edit) == name, "the name %r in the box" % name)
        check(action.do_action(actions.index("Press")), "press action done")
        wait_for(lambda: text_of(panel) == "\n".join(lines) and len(notices) >= len(lines),
                 "the panel to read the run for %r" % name)
        # One insertion per line, each adding its line below the ones before.
        got = [data for _, data, _ in inserts]
        want = [("\n" if i else "") + line for i, line in enumerate(lines)]
        check(got == want, "run %d: inserted %r, expected %r" % (run + 1, got, want))
        for i, (position, _, now) in enumerate(inserts):
            earlier = "\n".join(lines[:i])
            check(now is not None and now.startswith(earlier),
                  "run %d: the text grows line by line" % (run + 1))
            check(position == len(earlier), "run %d: line %d inserted at the end" % (run + 1, i + 1))
        check(notices == lines, "run %d: announced %r" % (run + 1, notices))
        print("run %d for %r: %d lines, %d insertions, %d notices" %
              (run + 1, name, len(lines), len(inserts), len(notices)), flush=True)
        check(lines[-2].startswith("正在准备") or lines[-3].startswith("正在准备"),
              "run ends with the red line and the comment")
        check(any(line.startswith("计算完成,你的人品是:") for line in lines), "a score line")
        # The second run's Clear took the first run's text away in one removal.
        check(removals == ([before] if before else []),
              "run %d: removed %r before the lines" % (run + 1, removals))

    listener.deregister("object:text-changed:insert")
    print("%d checks failed" % len(failures) if failures else "all checks passed", flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
