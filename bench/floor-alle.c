/* The floor for the run over every object ("--alle"): what any program must at least do to merge
 * each object of a data file into a result of its own, in one process. The template is read once;
 * the data file is read line by line with the plain element rule (tag between "<" and ">", value
 * up to the next "<", the object ending at its end tag); each object's tokens are filled with the
 * same first-occurrence rule as bench/floor.c, and each result is written in one go the way the
 * program writes its results, whole or not at all and nothing left behind by a crash: an unnamed
 * file in the result's folder (O_TMPFILE), named and then renamed into place. With --rename, a
 * named temporary renamed into place (a crash may leave it); with --direct, straight under its
 * name (a crash may leave half a result).
 *
 *   floor-alle TEMPLATE DATA RESULT [--rename | --direct]
 *
 * RESULT is numbered as the program numbers it: brev.txt gives brev-00001.txt ... for 10,000
 * objects. The data file must hold no attributes on variable lines, no "[" in values and plain
 * ASCII (the benchmark's does); the benchmark checks that the results match the program's. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kMaxVars = 256, kMaxToken = 63, kSlots = 1024, kLine = 1 << 16 };

struct Var {
    char token[kMaxToken + 1];
    int tokenLength;
    char value[256];
    int valueLength;
    int next;
};

static struct Var vars[kMaxVars];
static int varCount;
static int slots[kSlots];
static int used[kMaxVars];

#include "floorfill.h"

static void addVar(const char* token, int tokenLength, const char* value, int valueLength) {
    if (varCount == kMaxVars)
        return;
    struct Var* v = &vars[varCount];
    if (tokenLength > kMaxToken)
        tokenLength = kMaxToken;
    if (valueLength > 255)
        valueLength = 255;
    memcpy(v->token, token, (size_t)tokenLength);
    v->tokenLength = tokenLength;
    memcpy(v->value, value, (size_t)valueLength);
    v->valueLength = valueLength;
    v->next = -1;
    const int first = lookup(token, tokenLength);
    if (first >= 0) {
        int last = first;
        while (vars[last].next >= 0)
            last = vars[last].next;
        vars[last].next = varCount++;
        return;
    }
    uint32_t at = hash(token, tokenLength) & (kSlots - 1);
    while (slots[at] >= 0)
        at = (at + 1) & (kSlots - 1);
    slots[at] = varCount++;
}

static char* out;
static size_t outUsed, outSize;

static void put(const char* p, size_t n) {
    if (outUsed + n > outSize) {
        outSize = 2 * (outUsed + n);
        out = realloc(out, outSize);
    }
    memcpy(out + outUsed, p, n);
    outUsed += n;
}

static char* template;
static size_t templateSize;

static void mergeTemplate(void) {
    outUsed = 0;
    const char* p = template;
    const char* end = template + templateSize;
    while (p < end) {
        const char* lf = memchr(p, '\n', (size_t)(end - p));
        const char* stop = lf ? lf : end;
        const char* text = stop > p && stop[-1] == '\r' ? stop - 1 : stop;
        if (memchr(p, '[', (size_t)(text - p)))
            mergeLine(p, text);
        else
            put(p, (size_t)(text - p));
        put("\r\n", 2);
        p = lf ? lf + 1 : end;
    }
}

enum { kUnnamed, kRename, kDirect };

static int writeResult(const char* name, int how) {
    char temporary[4096];
    const char* slash = strrchr(name, '/');
    const int folder = slash ? (int)(slash - name + 1) : 0;
    snprintf(temporary, sizeof temporary, "%.*s.%s.floor-%d", folder, name, name + folder,
             (int)getpid());
    if (how == kUnnamed) {
        char dir[4096];
        snprintf(dir, sizeof dir, "%.*s", folder, folder ? name : ".");
        const int fd = open(dir, O_WRONLY | O_TMPFILE | O_CLOEXEC, 0644);
        if (fd < 0)
            return -1;
        char proc[64];
        snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
        if (write(fd, out, outUsed) != (ssize_t)outUsed)
            return -1;
        if (linkat(AT_FDCWD, proc, AT_FDCWD, temporary, AT_SYMLINK_FOLLOW) != 0 || close(fd) != 0)
            return -1;
        return rename(temporary, name);
    }
    if (how == kDirect) {
        snprintf(temporary, sizeof temporary, "%s", name);
    }
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    if (write(fd, out, outUsed) != (ssize_t)outUsed || close(fd) != 0)
        return -1;
    return how == kDirect ? 0 : rename(temporary, name);
}

static void numberedName(char* to, int room, const char* result, long k, int width) {
    const char* slash = strrchr(result, '/');
    const char* dot = strrchr(result, '.');
    const char* nameStart = slash ? slash + 1 : result;
    if (!dot || dot <= nameStart)
        snprintf(to, (size_t)room, "%s-%0*ld", result, width, k);
    else
        snprintf(to, (size_t)room, "%.*s-%0*ld%s", (int)(dot - result), result, width, k, dot);
}

static char* trim(char* line) {
    line[strcspn(line, "\r\n")] = 0;
    while (*line == ' ')
        ++line;
    size_t n = strlen(line);
    while (n > 0 && line[n - 1] == ' ')
        line[--n] = 0;
    return line;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: floor-alle TEMPLATE DATA RESULT [--direct]\n");
        return 2;
    }
    const int how = argc < 5                           ? kUnnamed
                    : strcmp(argv[4], "--direct") == 0 ? kDirect
                    : strcmp(argv[4], "--rename") == 0 ? kRename
                                                       : -1;
    if (how < 0) {
        fprintf(stderr, "floor-alle: unknown option %s\n", argv[4]);
        return 2;
    }
    FILE* t = fopen(argv[1], "rb");
    if (!t)
        return 1;
    fseek(t, 0, SEEK_END);
    templateSize = (size_t)ftell(t);
    rewind(t);
    template = malloc(templateSize + 1);
    if (fread(template, 1, templateSize, t) != templateSize)
        return 1;
    fclose(t);
    const char* z = memchr(template, 0x1A, templateSize);
    if (z)
        templateSize = (size_t)(z - template);

    /* A first pass counts the objects, for the width of the numbers. */
    static char line[kLine];
    FILE* d = fopen(argv[2], "r");
    if (!d)
        return 1;
    long objects = 0;
    while (fgets(line, sizeof line, d))
        if (strstr(line, "</") && !strstr(line, "</f") && !strstr(line, "</kunder>"))
            ++objects;
    rewind(d);
    int width = 1;
    for (long n = objects; n >= 10; n /= 10)
        ++width;

    char name[4096];
    char end[128];
    char prefix[128];
    int prefixLength = 0;
    long k = 0;
    int inObject = 0;
    while (fgets(line, sizeof line, d) && !strstr(line, "<?xml ")) {
    }
    if (!fgets(line, sizeof line, d)) /* the root */
        return 1;
    while (fgets(line, sizeof line, d)) {
        char* s = trim(line);
        if (!inObject) {
            if (s[0] == '<' && s[1] == '/')
                break;
            const size_t n = strcspn(s + 1, " >");
            snprintf(end, sizeof end, "</%.*s>", (int)n, s + 1);
            prefixLength = snprintf(prefix, sizeof prefix, "[%.*s.", (int)n, s + 1);
            memset(slots, -1, sizeof slots);
            varCount = 0;
            inObject = 1;
            continue;
        }
        if (strstr(s, end)) {
            numberedName(name, (int)sizeof name, argv[3], ++k, width);
            mergeTemplate();
            if (writeResult(name, how) != 0) {
                perror(name);
                return 1;
            }
            inObject = 0;
            continue;
        }
        char* lt = strchr(s, '<');
        char* tag = lt ? lt + 1 : s;
        char* gt = strchr(tag, '>');
        char token[kMaxToken + 64];
        int tagLength = gt ? (int)(gt - tag) : 0;
        const char* value = gt ? gt + 1 : "";
        const char* valueEnd = strchr(value, '<');
        const int valueLength = valueEnd ? (int)(valueEnd - value) : 0;
        if (tagLength > kMaxToken)
            tagLength = kMaxToken;
        const int tokenLength =
            snprintf(token, sizeof token, "%.*s%.*s]", prefixLength, prefix, tagLength, tag);
        addVar(token, tokenLength < kMaxToken ? tokenLength : kMaxToken, value, valueLength);
    }
    fclose(d);
    return 0;
}
