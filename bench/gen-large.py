#!/usr/bin/env python3
"""Writes the inputs that once took quadratic time into one folder.

    gen-large.py DIR

DIR/ini-N/Morvikan/etc/morvikan.ini   a settings file with N sections (N = 20000, 60000,
                                      100000), each with two keys, as a large family
                                      installation may collect them
DIR/letters.xml                       a UTF-8 data file whose one variable line holds 40 MB
                                      of the letter "æ"
DIR/tiny.flettemal, DIR/tiny.xml      a one-line merge to run with them
DIR/ten.flettemal                     a ten-line template for the same data
DIR/log-N/Morvikan/log/samflyt.log    the log switched on, with N MiB of earlier lines (N = 0,
                                      100), as one audit run of two million hints leaves it
"""

import os
import sys

out = sys.argv[1]
for n in (20000, 60000, 100000):
    etc = os.path.join(out, f"ini-{n}", "Morvikan", "etc")
    os.makedirs(etc, exist_ok=True)
    with open(os.path.join(etc, "morvikan.ini"), "w", newline="") as f:
        f.write("".join(f"[Seksjon{i}]\r\nA=1\r\nB=to\r\n\r\n" for i in range(n)))
    # The folders exist, so a run does only what reading and writing the file costs.
    for folder in ("data", "log", "tmp"):
        os.makedirs(os.path.join(out, f"ini-{n}", "Morvikan", folder), exist_ok=True)

with open(os.path.join(out, "letters.xml"), "wb") as f:
    f.write(b'<?xml version="1.0" encoding="UTF-8"?>\n<rot>\n<k>\n<a>')
    f.write("æ".encode() * (20 << 20))
    f.write(b"</a>\n</k>\n</rot>\n")

with open(os.path.join(out, "tiny.flettemal"), "w") as f:
    f.write("[k.a]\n")
with open(os.path.join(out, "tiny.xml"), "w") as f:
    f.write('<?xml version="1.0" ?>\n<r>\n<k>\n<a>1</a>\n</k>\n</r>\n')

with open(os.path.join(out, "ten.flettemal"), "w") as f:
    f.write("".join(f"Linje {i}: [k.a]\n" for i in range(10)))

line = b"17.12.2026 16:45:09 HINT: Ufylt felt [faktura.kundenummer] i linje 1234567\r\n"
for mib in (0, 100):
    root = os.path.join(out, f"log-{mib}", "Morvikan")
    for folder in ("etc", "data", "log", "tmp"):
        os.makedirs(os.path.join(root, folder), exist_ok=True)
    with open(os.path.join(root, "etc", "morvikan.ini"), "w", newline="") as f:
        f.write("[STANDARD]\r\nLogToFile=1\r\n")
    with open(os.path.join(root, "log", "samflyt.log"), "wb") as f:
        lines = (mib << 20) // len(line)
        block = 10000
        for start in range(0, lines, block):
            f.write(line * min(block, lines - start))
