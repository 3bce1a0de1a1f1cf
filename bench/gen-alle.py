#!/usr/bin/env python3
"""Writes the inputs of the run over every object ("--alle") into one folder.

    gen-alle.py DIR OBJECTS [VARIABLES] [TOKENS] [TEMPLATE_BYTES]

DIR/alle.xml         OBJECTS objects "kunde", each with the variables f01 .. fVARIABLES
DIR/alle.flettemal   about TEMPLATE_BYTES of text (LF) holding TOKENS tokens [kunde.fNN]

Defaults: 20 variables, 40 tokens, 2048 bytes. Standard library only, seeded: every run gets the
same files.
"""

import random
import sys


def main():
    folder = sys.argv[1]
    objects = int(sys.argv[2])
    variables = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    tokens = int(sys.argv[4]) if len(sys.argv) > 4 else 40
    size = int(sys.argv[5]) if len(sys.argv) > 5 else 2048
    rng = random.Random(20)

    with open(f"{folder}/alle.xml", "w", encoding="ascii") as out:
        out.write('<?xml version="1.0" encoding="iso-8859-1"?>\n<kunder>\n')
        for k in range(1, objects + 1):
            out.write(f'  <kunde nr="{k}">\n')
            for v in range(1, variables + 1):
                out.write(f"    <f{v:02d}>verdi {v} for kunde {k}</f{v:02d}>\n")
            out.write("  </kunde>\n")
        out.write("</kunder>\n")

    words = "kjære kunde takk for handelen vi viser til avtalen og ber om betaling innen fristen".split()
    # One token a line, the lines' text filled so that the whole comes to about `size` bytes.
    per_line = max(size // max(tokens, 1) - 14, 10)
    text = []
    used = 0
    placed = 0
    while used < size or placed < tokens:
        line = []
        while len(" ".join(line)) < per_line:
            line.append(rng.choice(words))
        if placed < tokens:
            line.insert(rng.randrange(len(line) + 1), f"[kunde.f{placed % variables + 1:02d}]")
            placed += 1
        s = " ".join(line)
        text.append(s)
        used += len(s) + 1
    with open(f"{folder}/alle.flettemal", "w", encoding="latin-1") as out:
        out.write("\n".join(text) + "\n")


main()
