/* The practical floor for the merge: what any program must at least do to copy a template into a
 * result with the same first-occurrence substitution and CR LF line ends. Read 1 MiB blocks, find
 * lines with memchr, copy a line without "[" as it is, and fill the tokens of the others from a
 * hash of the table; write 1 MiB blocks.
 *
 *   floor TEMPLATE VARS RESULT
 *
 * VARS holds one variable per line, token TAB value, in table order. Values must hold no "[" (the
 * benchmark's do not): then a line's tokens can be filled in one pass from the left, the first
 * variable of a token taking its first occurrence, the second the next, as the merge does.
 * The benchmark checks that the result is byte for byte the program's. */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kBlock = 1 << 20, kMaxVars = 256, kMaxToken = 63, kSlots = 1024 };

struct Var {
    char token[kMaxToken + 1];
    int tokenLength;
    char* value;
    int valueLength;
    int next; /* the next variable with the same token, or -1 */
};

static struct Var vars[kMaxVars];
static int slots[kSlots];  /* first variable of a token, -1 when empty */
static int used[kMaxVars]; /* per line: how many variables of this group were taken */

#include "floorfill.h"

static void loadVars(const char* path) {
    FILE* f = fopen(path, "r");
    if (!f) {
        perror(path);
        exit(2);
    }
    memset(slots, -1, sizeof slots);
    char line[4096];
    for (int n = 0; n < kMaxVars && fgets(line, sizeof line, f); ++n) {
        line[strcspn(line, "\n")] = 0;
        char* tab = strchr(line, '\t');
        if (!tab)
            break;
        *tab = 0;
        struct Var* v = &vars[n];
        v->tokenLength = (int)strlen(line);
        memcpy(v->token, line, (size_t)v->tokenLength);
        v->value = strdup(tab + 1);
        v->valueLength = (int)strlen(v->value);
        v->next = -1;
        const int first = lookup(v->token, v->tokenLength);
        if (first >= 0) {
            int last = first;
            while (vars[last].next >= 0)
                last = vars[last].next;
            vars[last].next = n;
            continue;
        }
        uint32_t at = hash(v->token, v->tokenLength) & (kSlots - 1);
        while (slots[at] >= 0)
            at = (at + 1) & (kSlots - 1);
        slots[at] = n;
    }
    fclose(f);
}

static char out[2 * kBlock];
static size_t outUsed;
static int outFd;

static void put(const char* p, size_t n) {
    if (outUsed + n > sizeof out) {
        if (write(outFd, out, outUsed) != (ssize_t)outUsed)
            exit(1);
        outUsed = 0;
    }
    memcpy(out + outUsed, p, n);
    outUsed += n;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: floor TEMPLATE VARS RESULT\n");
        return 2;
    }
    loadVars(argv[2]);
    const int in = open(argv[1], O_RDONLY);
    outFd = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || outFd < 0)
        return 1;
    static char buffer[2 * kBlock];
    size_t have = 0;
    int ended = 0;
    while (!ended) {
        const ssize_t n = read(in, buffer + have, kBlock);
        if (n < 0)
            return 1;
        if (n == 0)
            ended = 1;
        const char* z = memchr(buffer + have, 0x1A, (size_t)n);
        if (z) {
            have = (size_t)(z - buffer);
            ended = 1;
        } else {
            have += (size_t)n;
        }
        const char* p = buffer;
        const char* end = buffer + have;
        for (const char* lf; (lf = memchr(p, '\n', (size_t)(end - p))); p = lf + 1) {
            const char* stop = lf > p && lf[-1] == '\r' ? lf - 1 : lf;
            if (memchr(p, '[', (size_t)(stop - p)))
                mergeLine(p, stop);
            else
                put(p, (size_t)(stop - p));
            put("\r\n", 2);
        }
        if (ended && p < end) {
            mergeLine(p, end);
            put("\r\n", 2);
            p = end;
        }
        have = (size_t)(end - p);
        memmove(buffer, p, have);
    }
    if (write(outFd, out, outUsed) != (ssize_t)outUsed)
        return 1;
    return close(outFd) == 0 ? 0 : 1;
}
