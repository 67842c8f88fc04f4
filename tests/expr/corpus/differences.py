#!/usr/bin/env python3
"""differences.py PREFIX WHAT: the differences between PREFIX.b/.be (the base's
standard output with its exit status, standard error) and PREFIX.n/.ne (the new
build's) that are not a level the base refused as too complex; prints each as
a line starting DIFF, and a count of the texts the new build derives further."""
import re
import sys

prefix, what = sys.argv[1], sys.argv[2]
base = open(prefix + ".b", errors="replace").read().split("\n")
new = open(prefix + ".n", errors="replace").read().split("\n")
problems = []
further = set()  # line numbers of the texts derived further
if " derive" in " " + what.split(" ", 1)[1] and len(base) == len(new):
    texts = (len(base) - 2) // 4  # four lines a text, then the exit status
    for i in range(texts):
        for k in range(4):
            b, n = base[4 * i + k], new[4 * i + k]
            if b == n:
                continue
            if b == "No derivative: Too complex." and all(x == "" for x in base[4 * i + k + 1:4 * i + 4]):
                further.add(i + 1)
            else:
                problems.append("text %d line %d: base %r new %r" % (i + 1, k + 1, b[:80], n[:80]))
            break
    if base[-2:] != new[-2:] and not further:
        problems.append("exit status %s, was %s" % (new[-2], base[-2]))
elif base != new:
    problems.append("the answers differ")


def messages(path):
    kept = []
    for part in re.split(r"(?=line \d+: )", open(path, errors="replace").read()):
        m = re.match(r"line (\d+): ", part)
        if not (m and int(m.group(1)) in further):
            kept.append(part)
    return kept


if messages(prefix + ".be") != messages(prefix + ".ne"):
    problems.append("the messages differ")
if further:
    print("%s: %d texts derived further than the base" % (what, len(further)))
for p in problems[:5]:
    print("DIFF %s: %s" % (what, p))
