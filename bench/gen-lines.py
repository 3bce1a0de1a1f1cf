#!/usr/bin/env python3
"""Writes the inputs of the long-line and merge-audit cases into one folder.

    gen-lines.py DIR LINE_MB ATTRIBUTE_MB

DIR/dataline-M.xml       a data file whose one variable line holds M MiB of plain words, for
                         M = LINE_MB and LINE_MB / 4 (only its first 255 characters are used)
DIR/attributes-M.xml     a data file whose one variable line holds M MiB of attributes, for
                         M = ATTRIBUTE_MB and ATTRIBUTE_MB / 4
DIR/line.flettemal       "[k.a]": the merge that reads those data files
DIR/brackets.flettemal   one line of "[f." 800 000 times, then "]" (2.4 MB)
DIR/unfilled.flettemal   a million lines, each with one token of the object that no variable
                         has (a million hints with the audit)
DIR/f.xml                the data file of those two: object f with the variables a and b
DIR/appdata-NAME         settings: "log" with the log on, "audit" with the log and the merge
                         audit on, "quiet" with neither, "quiet-audit" with the audit alone
"""

import os
import sys

out, line_mb, attribute_mb = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
CHUNK = 8 << 20


def write_line_file(path, head, piece, mib, tail):
    """head, then `piece` repeated to `mib` MiB, then tail, in chunks."""
    total = mib << 20
    block = piece * (CHUNK // len(piece))
    with open(path, "wb") as f:
        f.write(head)
        written = 0
        while written + len(block) <= total:
            f.write(block)
            written += len(block)
        rest = (total - written) // len(piece)
        f.write(piece * rest)
        f.write(tail)


DECLARATION = b'<?xml version="1.0" encoding="iso-8859-1"?>\n<rot>\n<k>\n'
END = b"\n<b>2</b>\n</k>\n</rot>\n"
for mib in (line_mb, line_mb // 4):
    write_line_file(os.path.join(out, f"dataline-{mib}.xml"), DECLARATION + b"<a>",
                    b"lorem ipsum dolor sit amet, faktura kunde belop ", mib, b"</a>" + END)
for mib in (attribute_mb, attribute_mb // 4):
    write_line_file(os.path.join(out, f"attributes-{mib}.xml"), DECLARATION + b"<a",
                    b' valuta="NOK" type="sum"', mib, b">100</a>" + END)
with open(os.path.join(out, "line.flettemal"), "wb") as f:
    f.write(b"[k.a] [k.b]\n")

with open(os.path.join(out, "f.xml"), "wb") as f:
    f.write(b'<?xml version="1.0" ?>\n<r>\n<f>\n<a>1</a>\n<b>2</b>\n</f>\n</r>\n')
with open(os.path.join(out, "brackets.flettemal"), "wb") as f:
    f.write(b"[f." * 800000 + b"]\n")
with open(os.path.join(out, "unfilled.flettemal"), "wb") as f:
    for start in range(0, 1000000, 100000):
        f.write(b"".join(b"Kunde %d: [f.mangler%d] [f.a]\n" % (n, n)
                         for n in range(start, start + 100000)))

for name, options in (("log", "LogToFile=1\r\n"),
                      ("audit", "LogToFile=1\r\nLogUnresolvedTokens=1\r\n"),
                      ("quiet", ""),
                      ("quiet-audit", "LogUnresolvedTokens=1\r\n")):
    etc = os.path.join(out, f"appdata-{name}", "Morvikan", "etc")
    os.makedirs(etc, exist_ok=True)
    with open(os.path.join(etc, "morvikan.ini"), "w", newline="") as f:
        f.write("[STANDARD]\r\n" + options)
    for folder in ("data", "log", "tmp"):
        os.makedirs(os.path.join(out, f"appdata-{name}", "Morvikan", folder), exist_ok=True)
