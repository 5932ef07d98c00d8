#!/usr/bin/env python3
"""Where two processes' resident memory differs, by mapping.

    bench/mappings.py REFERENCE.smaps PROGRAM.smaps

The files are what make bench keeps of each start when it reads the peak memory
(build/linux-release/bench/run/Qt-program.smaps, Qt-reference.smaps, Qt-bare.smaps).
Prints the resident kB of each file or kind of mapping in both, the largest difference
first, and the totals.
"""
import collections
import re
import sys

HEADER = re.compile(r"^[0-9a-f]+-[0-9a-f]+ ")


def resident_by_mapping(path):
    resident = collections.Counter()
    name = None
    with open(path) as smaps:
        for line in smaps:
            if HEADER.match(line):
                fields = line.split(None, 5)
                # Anonymous mappings have no name; the heap, stack and vdso are bracketed.
                name = fields[5].strip() if len(fields) > 5 else "[anonymous]"
            elif line.startswith("Rss:"):
                resident[name] += int(line.split()[1])
    return resident


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    reference, program = resident_by_mapping(argv[1]), resident_by_mapping(argv[2])
    rows = sorted(set(reference) | set(program), key=lambda n: (program[n] - reference[n], n),
                  reverse=True)
    print(f"{'difference':>10} {'reference':>9} {'program':>9}  mapping (resident kB)")
    for name in rows:
        if program[name] != reference[name]:
            print(f"{program[name] - reference[name]:>+10} {reference[name]:>9} {program[name]:>9}  {name}")
    total_r, total_p = sum(reference.values()), sum(program.values())
    print(f"{total_p - total_r:>+10} {total_r:>9} {total_p:>9}  all")


if __name__ == "__main__":
    main(sys.argv)
