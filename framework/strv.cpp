// String vectors: each array handed out is the data() of a std::vector<char *>
// kept in a registry, so its capacity is known exactly and growing it never
// overruns.  The strings are malloc'd so that callers may free or keep them.
#include "framework/strv.h"

#include "framework/fatal.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace {

// data() of each live vector -> the vector.  A vector is re-keyed whenever
// it grows and its data moves.
std::map<char **, std::unique_ptr<std::vector<char *>>> &registry() {
    static std::map<char **, std::unique_ptr<std::vector<char *>>> r;
    return r;
}

char *copy_piece(const char *start, size_t len) {
    char *s = static_cast<char *>(xalloc(nullptr, len + 1));
    std::memcpy(s, start, len);
    s[len] = '\0';
    return s;
}

// Registers v (which ends with its null) and returns its array.
char **adopt(std::unique_ptr<std::vector<char *>> v) {
    char **data = v->data();
    registry()[data] = std::move(v);
    return data;
}

// The registered vector behind vec, taken out of the registry; null when vec
// was not made here.
std::unique_ptr<std::vector<char *>> take(char **vec) {
    auto &r = registry();
    auto it = r.find(vec);
    if (it == r.end())
        return nullptr;
    auto v = std::move(it->second);
    r.erase(it);
    return v;
}

// Pushes with the framework's own out-of-memory end, so a failed allocation
// is reported like every other.
void push(std::vector<char *> &v, char *s) {
    try {
        v.push_back(s);
    } catch (const std::bad_alloc &) {
        fw_no_memory();
    }
}

} // namespace

int strv_count(char *const *vec) {
    int n = 0;
    if (vec)
        while (vec[n])
            ++n;
    return n;
}

char **strv_split(const char *text, const char *delims) {
    auto v = std::make_unique<std::vector<char *>>();
    if (text) {
        if (!delims || !*delims) {
            if (*text)
                push(*v, copy_piece(text, std::strlen(text)));
        } else {
            const char *p = text;
            while (*p) {
                size_t len = std::strcspn(p, delims);
                if (len > 0)
                    push(*v, copy_piece(p, len));
                p += len;
                if (*p)
                    ++p;
            }
        }
    }
    push(*v, nullptr);
    return adopt(std::move(v));
}

char **strv_append(char **vec, char **more) {
    if (!more)
        return vec;
    if (!vec) {
        // Nothing to append to: `more` itself is the result.
        return more;
    }
    auto v = take(vec);
    if (!v) {
        v = std::make_unique<std::vector<char *>>();
        for (char **p = vec; *p; ++p)
            push(*v, *p);
        push(*v, nullptr);
    }
    v->pop_back(); // the null; it comes back from `more`
    for (char **p = more; *p; ++p)
        push(*v, *p);
    push(*v, nullptr);
    // The strings moved; only the array of `more` goes.
    take(more);
    return adopt(std::move(v));
}

char **strv_append_split(char **vec, const char *text, const char *delims) {
    return strv_append(vec, strv_split(text, delims));
}

void strv_free(char **vec) {
    if (!vec)
        return;
    for (char **p = vec; *p; ++p)
        std::free(*p);
    take(vec);
}
