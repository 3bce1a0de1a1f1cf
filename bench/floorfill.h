/* What both floors share: the hash of the variable table and the one-pass fill of a line, the
 * first variable of a token taking its first occurrence, the second the next. Included after the
 * floor's struct Var (token, tokenLength, value, valueLength, next), vars, slots and used; the
 * floor defines put() for where the filled line goes. */
static void put(const char* p, size_t n);

static uint32_t hash(const char* p, int n) {
    uint32_t h = 2166136261u;
    for (int i = 0; i < n; ++i)
        h = (h ^ (unsigned char)p[i]) * 16777619u;
    return h;
}

static int lookup(const char* p, int n) {
    for (uint32_t at = hash(p, n) & (kSlots - 1); slots[at] >= 0; at = (at + 1) & (kSlots - 1)) {
        const struct Var* v = &vars[slots[at]];
        if (v->tokenLength == n && memcmp(v->token, p, (size_t)n) == 0)
            return slots[at];
    }
    return -1;
}

static void mergeLine(const char* p, const char* end) {
    int touched[kMaxVars];
    int touchedCount = 0;
    for (const char* q; (q = memchr(p, '[', (size_t)(end - p)));) {
        put(p, (size_t)(q - p));
        const size_t room = (size_t)(end - q) < kMaxToken ? (size_t)(end - q) : kMaxToken;
        const char* close = memchr(q, ']', room);
        int v = close ? lookup(q, (int)(close - q + 1)) : -1;
        if (v >= 0) {
            const int first = v;
            for (int k = used[first]; k > 0 && v >= 0; --k)
                v = vars[v].next;
            if (v >= 0) {
                if (used[first]++ == 0)
                    touched[touchedCount++] = first;
                put(vars[v].value, (size_t)vars[v].valueLength);
                p = close + 1;
                continue;
            }
        }
        put(q, 1);
        p = q + 1;
    }
    put(p, (size_t)(end - p));
    for (int i = 0; i < touchedCount; ++i)
        used[touched[i]] = 0;
}
