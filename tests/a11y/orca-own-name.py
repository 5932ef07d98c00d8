#!/usr/bin/python3
# Debian's Orca, started as its own launcher starts it, under a process name of its own.
# The stock launcher refuses to start while any other process named "orca" runs for the
# same user, and every other Orca refuses while this one runs: two reader tests at once
# (two trees) or a person's own reader would collide for no fault of the program. This
# reader lives in a session of its own (X display, buses, home), so it looks for no other.
import sys

LAUNCHER = "/usr/bin/orca"
launcher = {"__name__": "orca_launcher", "__file__": LAUNCHER}
with open(LAUNCHER, encoding="utf-8") as source:
    exec(compile(source.read(), LAUNCHER, "exec"), launcher)
set_name = launcher["setProcessName"]
launcher["setProcessName"] = lambda _name: set_name("yaoheng-orca")
launcher["otherOrcas"] = lambda: []
sys.exit(launcher["main"]())
