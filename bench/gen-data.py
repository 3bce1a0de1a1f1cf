#!/usr/bin/env python3
"""Writes the benchmark inputs into one folder.

    gen-data.py DIR MEGABYTES [SEED]

DIR/data.xml         one object "rec" with the variables v001 .. v256
DIR/template         80-character lines, LF; about one line in twenty holds
                     one to three distinct [rec.vNNN] tokens
DIR/template.env     the same text with ${V_NNN} in place of each token (envsubst)
DIR/script.sed       one s/// per variable, in data-file order
DIR/vars.sh          export V_NNN='...' for every variable
DIR/vars.tsv         token TAB value for every variable, in data-file order (the C floor)

    gen-data.py DIR MEGABYTES SEED dense

DIR/template.dense   80-character lines, each with five distinct tokens

Standard library only. The plain lines come from a fixed pool, so 200 MB take a
few seconds; the random generator is seeded, so every run gets the same files.
"""

import os
import random
import sys

VARIABLES = 256
LINE = 80                 # characters before the LF
TOKEN_EVERY = 20          # on average one token line in this many
CHUNK = 8 << 20           # bytes gathered before each write

WORDS = (
    "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
    "incididunt ut labore et dolore magna aliqua faktura kunde belop forfall konto "
    "adresse postnummer poststed dato side sum mva. rabatt, antall pris total: "
    "Ut enim ad minim veniam quis nostrud exercitation ullamco laboris nisi (ut) "
    "aliquip ex ea commodo consequat - 0123456789 / 42 % 7.50 ; Duis aute irure"
).split()


def value(n):
    return f"value number {n}"


def filler(rng, length):
    """Plain text of exactly `length` characters: words and spaces, no '[' and no '$'."""
    out = []
    size = 0
    while size < length:
        w = rng.choice(WORDS)
        out.append(w)
        size += len(w) + 1
    return " ".join(out)[:length].ljust(length)


def token_line(rng):
    """One line with 1-3 distinct tokens at random places, in both spellings."""
    picks = rng.sample(range(1, VARIABLES + 1), rng.randint(1, 3))
    room = LINE - len(picks) * len("[rec.v000]")
    cuts = sorted(rng.randint(0, room) for _ in picks)
    bounds = [0] + cuts + [room]
    text = filler(rng, room)
    pieces = [text[bounds[i]:bounds[i + 1]] for i in range(len(bounds) - 1)]
    plain, env = [pieces[0]], [pieces[0]]
    for n, piece in zip(picks, pieces[1:]):
        plain += [f"[rec.v{n:03d}]", piece]
        env += [f"${{V_{n:03d}}}", piece]
    return "".join(plain) + "\n", "".join(env) + "\n"


def write_support_files(folder):
    with open(os.path.join(folder, "data.xml"), "w", encoding="latin-1", newline="\n") as f:
        f.write('<?xml version="1.0" encoding="iso-8859-1"?>\n<data>\n<rec>\n')
        for n in range(1, VARIABLES + 1):
            f.write(f"<v{n:03d}>{value(n)}</v{n:03d}>\n")
        f.write("</rec>\n</data>\n")
    with open(os.path.join(folder, "script.sed"), "w", newline="\n") as f:
        # No /g: the first occurrence in each line, as the merge does.
        for n in range(1, VARIABLES + 1):
            f.write(f"s/\\[rec\\.v{n:03d}\\]/{value(n)}/\n")
    with open(os.path.join(folder, "vars.sh"), "w", newline="\n") as f:
        for n in range(1, VARIABLES + 1):
            f.write(f"export V_{n:03d}='{value(n)}'\n")
    with open(os.path.join(folder, "vars.tsv"), "w", newline="\n") as f:
        for n in range(1, VARIABLES + 1):
            f.write(f"[rec.v{n:03d}]\t{value(n)}\n")


def write_templates(folder, total_bytes, seed):
    rng = random.Random(seed)
    pool = [filler(rng, LINE) + "\n" for _ in range(4096)]
    lines_wanted = -(-total_bytes // (LINE + 1))
    written = 0
    with open(os.path.join(folder, "template"), "wb") as fp, \
         open(os.path.join(folder, "template.env"), "wb") as fe:
        plain_buf, env_buf, buffered = [], [], 0
        while written < lines_wanted:
            # A run of plain lines (mean TOKEN_EVERY - 1), then one token line.
            run = min(rng.randint(1, 2 * TOKEN_EVERY - 3), lines_wanted - written)
            start = rng.randrange(len(pool) - run)
            block = "".join(pool[start:start + run])
            plain_buf.append(block)
            env_buf.append(block)
            written += run
            buffered += len(block)
            if written < lines_wanted:
                p, e = token_line(rng)
                plain_buf.append(p)
                env_buf.append(e)
                written += 1
                buffered += len(p)
            if buffered >= CHUNK or written >= lines_wanted:
                fp.write("".join(plain_buf).encode("ascii"))
                fe.write("".join(env_buf).encode("ascii"))
                plain_buf, env_buf, buffered = [], [], 0
    return written


def write_dense(folder, total_bytes, seed):
    """Every line holds five distinct tokens: the worst case for the merge's token work."""
    rng = random.Random(seed)
    pool = []
    for _ in range(4096):
        picks = rng.sample(range(1, VARIABLES + 1), 5)
        room = LINE - 5 * len("[rec.v000]")
        text = filler(rng, room)
        cuts = sorted(rng.randint(0, room) for _ in picks)
        bounds = [0] + cuts + [room]
        pieces = [text[bounds[i]:bounds[i + 1]] for i in range(len(bounds) - 1)]
        line = pieces[0] + "".join(f"[rec.v{n:03d}]{p}" for n, p in zip(picks, pieces[1:]))
        pool.append(line + "\n")
    lines = -(-total_bytes // (LINE + 1))
    with open(os.path.join(folder, "template.dense"), "wb") as f:
        for start in range(0, lines, len(pool)):
            f.write("".join(pool[: min(len(pool), lines - start)]).encode("ascii"))
    return lines


def main():
    if len(sys.argv) not in (3, 4, 5):
        sys.exit("usage: gen-data.py DIR MEGABYTES [SEED] [dense]")
    folder = sys.argv[1]
    total = int(float(sys.argv[2]) * 1024 * 1024)
    seed = int(sys.argv[3]) if len(sys.argv) >= 4 else 1
    write_support_files(folder)
    if len(sys.argv) == 5 and sys.argv[4] == "dense":
        print(write_dense(folder, total, seed))
        return
    lines = write_templates(folder, total, seed)
    print(lines)


if __name__ == "__main__":
    main()
