// The keyed message file reader.  Loaded files are kept in one owning list
// for the whole run; the chain links them newest first.
#include "seclayer/msgfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "seclayer/diagnostics.h"
#include "seclayer/msgfile_format.h"

// Points into the name_store and messages of its msgfile. Several names may share one message.
struct mf_name {
    const char *name;
    mf_msg *msg;
};

// The vectors must not be resized once load_into has filled them, since names and preloaded texts
// are pointers into them. An open file means that texts are still read on demand.
struct msgfile {
    std::FILE *file = nullptr;
    std::vector<mf_name> names;
    std::vector<mf_msg> messages;
    std::vector<char> name_store;
    std::vector<char> text_store; // the preloaded texts
    msgfile *next = nullptr;

    // Preloaded texts lie in text_store and lack the owned flag, so only texts from malloc are
    // freed here. A load that failed halfway is cleaned up here too.
    ~msgfile() {
        if (file)
            std::fclose(file);
        for (auto &m : messages)
            if (m.flags & MF_TEXT_OWNED)
                std::free(m.text);
    }
};

namespace {

// Holding pointers keeps each msgfile at its address while the vector grows, which the chain and
// the callers rely on.
std::vector<std::unique_ptr<msgfile>> &loaded_files() {
    static std::vector<std::unique_ptr<msgfile>> files;
    return files;
}
msgfile *chain = nullptr;
// Points at string literals, so nothing frees it. Success does not clear it; it means something
// only right after a failure.
const char *last_error = "";
int last_oom = 0;

// Serves mf_get_default when not even a small record can be allocated.
mf_msg spare_record;

// A failed step: remembers why and returns false.
bool fail(const char *why, int oom = 0) {
    last_error = why;
    last_oom = oom;
    return false;
}

// Reads `n` bytes into `buf` and adds them to the running check-sum.
bool read_summed(std::FILE *fp, void *buf, size_t n, uint32_t *sum) {
    if (n && std::fread(buf, 1, n, fp) != n)
        return false;
    *sum = mffmt::checksum(*sum, buf, n);
    return true;
}

bool read_word(std::FILE *fp, uint32_t *v, uint32_t *sum) {
    unsigned char b[4];
    if (!read_summed(fp, b, 4, sum))
        return false;
    *v = mffmt::get32(b);
    return true;
}

// The size of `out` on entry says how many words to read.
bool read_words(std::FILE *fp, std::vector<uint32_t> &out, uint32_t *sum) {
    std::vector<unsigned char> raw(out.size() * 4);
    if (!read_summed(fp, raw.data(), raw.size(), sum))
        return false;
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = mffmt::get32(raw.data() + 4 * i);
    return true;
}

// A text of `len` bytes ends with its only NUL.
bool ends_with_nul(const char *s, uint32_t len) {
    // Comparing the first NUL with the last byte refuses both a missing NUL and an early one: "ab"
    // with its NUL has len 3 and the NUL at s + 2. `len` must not be 0, which the callers have
    // ruled out.
    return std::memchr(s, '\0', len) == s + len - 1;
}

// Goes through the file once from front to back: counts, name tables, message tables, index
// check-sum, texts, text check-sum. On failure `mf` stays half filled and the caller must destroy
// it.
bool load_into(msgfile &mf, const char *path, int flags) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    // Once fdopen succeeds the stream owns the descriptor; only when it fails must fd be closed by
    // hand.
    if (fd < 0 || !(mf.file = ::fdopen(fd, "rb"))) {
        if (fd >= 0)
            ::close(fd);
        return fail("Cannot open file");
    }
    std::FILE *fp = mf.file;
    struct stat st {};
    // When fstat fails the size counts as 0, and the size test below then refuses the file.
    uint64_t size = ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;

    uint32_t sum = 0, word = 0, n = 0, m = 0;
    if (!read_word(fp, &word, &sum) || word != mffmt::magic)
        return fail("Invalid or missing magic number");
    if (!read_word(fp, &n, &sum))
        return fail("File corrupted - missing number of names");
    if (!read_word(fp, &m, &sum))
        return fail("File corrupted - missing number of messages");
    if (n == 0 || m == 0 || n < m)
        return fail("File corrupted - inconsistent number of messages");
    // Tables the file cannot hold are refused before anything is allocated
    // for them, with the text reading them would give.
    if (12 + 4 * uint64_t(n) > size)
        return fail("File corrupted - missing name length table");

    std::vector<uint32_t> lengths;
    // Each allocation has its own try block so that the error names the table that did not fit.
    try {
        mf.names.resize(n);
    } catch (const std::bad_alloc &) {
        return fail("Cannot allocate message index", 1);
    }
    try {
        mf.messages.resize(m);
    } catch (const std::bad_alloc &) {
        return fail("Cannot allocate contents table", 1);
    }
    try {
        lengths.resize(n);
    } catch (const std::bad_alloc &) {
        return fail("Cannot allocate length/xref table", 1);
    }

    if (!read_words(fp, lengths, &sum))
        return fail("File corrupted - missing name length table");
    // Summed in 64 bits, as 32-bit lengths could wrap and slip past the size test.
    uint64_t name_bytes = 0;
    for (uint32_t len : lengths) {
        if (len == 0)
            return fail("File corrupted - zero length name");
        name_bytes += len;
    }
    if (12 + 4 * uint64_t(n) + name_bytes > size)
        return fail("File corrupted - missing name list");
    try {
        mf.name_store.resize(name_bytes + 1);
    } catch (const std::bad_alloc &) {
        return fail("Cannot allocate name storage", 1);
    }
    if (!read_summed(fp, mf.name_store.data(), name_bytes, &sum))
        return fail("File corrupted - missing name list");
    // Names lie end to end: lengths 4 and 6 put them at 0 and 4. Each must end exactly where its
    // length says, or the following ones would start at the wrong place.
    size_t at = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const char *name = mf.name_store.data() + at;
        if (!ends_with_nul(name, lengths[i]))
            return fail("File corrupted - bad name length");
        mf.names[i].name = name;
        at += lengths[i];
    }

    // The name lengths are done with, so the vector is used again, now for each name's message
    // number.
    if (!read_words(fp, lengths, &sum))
        return fail("File corrupted - missing index table");
    for (uint32_t i = 0; i < n; ++i) {
        // Message numbers count from 1: with m = 3, numbers 1 to 3 give elements 0 to 2, while 0
        // and 4 are refused.
        if (lengths[i] < 1 || lengths[i] > m)
            return fail("File corrupted - invalid message index");
        mf.names[i].msg = &mf.messages[lengths[i] - 1];
    }

    uint64_t text_bytes = 0;
    for (auto &msg : mf.messages) {
        if (!read_word(fp, &msg.length, &sum))
            return fail("File corrupted - missing message length");
        if (msg.length == 0)
            return fail("File corrupted - zero length string");
        text_bytes += msg.length;
    }
    // For 2 names of 10 bytes in all and 1 message this is 16 + 16 + 10 + 8 = 50.
    uint64_t start = mffmt::strings_start(n, name_bytes, m);
    for (auto &msg : mf.messages) {
        if (!read_word(fp, &msg.offset, &sum))
            return fail("File corrupted - missing message seek position");
    }
    // The stored word is not part of its own sum, so reading it feeds a throwaway variable.
    uint32_t stored = 0, ignored = 0;
    if (!read_word(fp, &stored, &ignored) || stored != sum)
        return fail("Invalid or missing index check-sum");
    // Each text must lie inside the text block, so a lazy read can never
    // pick up bytes of the tables or run past the file.
    for (auto &msg : mf.messages)
        if (msg.offset < start || msg.offset + uint64_t(msg.length) > start + text_bytes)
            return fail("File corrupted - bad string length");

    sum = 0;
    bool preloaded = false;
    if (flags & MF_PRELOAD) {
        // Running out of memory here is no error: the load goes on as if MF_PRELOAD had not been
        // given, and the file stays open.
        try {
            mf.text_store.resize(text_bytes + 1);
            preloaded = true;
        } catch (const std::bad_alloc &) {
        }
    }
    if (preloaded) {
        if (text_bytes > size || !read_summed(fp, mf.text_store.data(), text_bytes, &sum))
            return fail("File corrupted - missing some messages");
        for (auto &msg : mf.messages) {
            // Offsets count from the start of the file, the store from the first text: with start
            // 50, offset 62 is byte 12. The range test above keeps this inside the store.
            char *text = mf.text_store.data() + (msg.offset - start);
            if (!ends_with_nul(text, msg.length))
                return fail("File corrupted - bad string length");
            // MF_TEXT_OWNED stays clear, so a release does not try to free a piece of text_store.
            msg.text = text;
        }
    } else {
        // The texts are read through only for their check-sum, which comes out the same whatever
        // the chunk size. read_text tests the NUL of each one when it is fetched.
        char chunk[4096];
        for (uint64_t left = text_bytes; left > 0;) {
            size_t part = left < sizeof chunk ? size_t(left) : sizeof chunk;
            if (!read_summed(fp, chunk, part, &sum))
                return fail("File corrupted - missing some messages");
            left -= part;
        }
    }
    if (!read_word(fp, &stored, &ignored) || stored != sum)
        return fail("Invalid or missing string check-sum");
    // With every text in memory the file is no longer needed; the null pointer keeps the
    // destructor from closing it twice.
    if (preloaded) {
        std::fclose(mf.file);
        mf.file = nullptr;
    }
    return true;
}

// Binary search over the half-open range lo to hi. It needs the names in ascending strcmp order;
// in a file sorted otherwise, keys that are present could be missed.
mf_msg *find(msgfile *file, const char *key) {
    size_t lo = 0, hi = file->names.size();
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        int c = std::strcmp(key, file->names[mid].name);
        if (c == 0)
            return file->names[mid].msg;
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return nullptr;
}

// Reads a record's text from its file; false with the last error set.
bool read_text(msgfile *file, mf_msg *msg) {
    char *text = static_cast<char *>(std::malloc(msg->length));
    if (!text)
        return fail("Cannot allocate temporary message", 1);
    // Straight from the descriptor at the offset: the stream's buffer may
    // hold bytes of an earlier read.
    ssize_t got = file->file ? ::pread(fileno(file->file), text, msg->length, msg->offset) : -1;
    // A short read counts as a failure, as does a file that is not open, which gives -1.
    if (got != static_cast<ssize_t>(msg->length)) {
        std::free(text);
        return fail("File corrupted - missing message");
    }
    if (!ends_with_nul(text, msg->length)) {
        std::free(text);
        return fail("File corrupted - bad string length");
    }
    // Set only after both tests, so a failed read leaves the text null and the next mf_get tries
    // again.
    msg->text = text;
    msg->flags |= MF_TEXT_OWNED;
    return true;
}

mf_msg *lookup(msgfile *file, const char *key, msgfile **found_in) {
    // A given file is searched alone, in a single turn; a null one starts the walk along the
    // chain.
    for (msgfile *f = file ? file : chain; f; f = file ? nullptr : f->next) {
        if (mf_msg *msg = find(f, key)) {
            *found_in = f;
            return msg;
        }
    }
    fail("Message not found");
    return nullptr;
}

// The record of a key that is not there: `def`, or the last error and the key.
mf_msg *missing_record(const char *key, const char *def) {
    // Copied first, so the text built below carries the reason of the lookup that has just failed.
    std::string why = mf_error();
    mf_msg *rec = new (std::nothrow) mf_msg;
    if (rec) {
        rec->flags = MF_RECORD_OWNED;
    } else {
        // There is one spare record, so it can serve only one holder at a time; a count above 0
        // means it is still in use. Its flags are cleared so that a release will not delete a
        // static object.
        if (spare_record.refcount > 0)
            diag_fatal("Internal error - No messages available: %s", key);
        rec = &spare_record;
        rec->flags = 0;
    }
    rec->refcount = 1;
    if (def) {
        // The default is borrowed, not copied, and must outlive the record. Without the owned flag
        // a release leaves it alone.
        rec->text = const_cast<char *>(def);
        return rec;
    }
    std::string text = why + ": " + key;
    rec->text = static_cast<char *>(std::malloc(text.size() + 1));
    if (!rec->text)
        diag_fatal("Can't allocate message - %s: %s", why.c_str(), key);
    std::memcpy(rec->text, text.c_str(), text.size() + 1);
    rec->flags |= MF_TEXT_OWNED;
    return rec;
}

} // namespace

msgfile *mf_load(const char *path, int flags) {
    std::unique_ptr<msgfile> mf(new (std::nothrow) msgfile);
    if (!mf) {
        fail("Cannot allocate memory for message table", 1);
        return nullptr;
    }
    // On failure the unique_ptr destroys the partly loaded file.
    if (!load_into(*mf, path, flags))
        return nullptr;
    msgfile *file = mf.get();
    loaded_files().push_back(std::move(mf));
    // An unchained file is still owned by the list, but is found only by a caller that passes it.
    if (!(flags & MF_UNCHAINED)) {
        file->next = chain;
        chain = file;
    }
    return file;
}

const char *mf_error(int *oom) {
    if (oom)
        *oom = last_oom;
    return last_error;
}

mf_msg *mf_get(msgfile *file, const char *key) {
    msgfile *found_in = nullptr;
    mf_msg *msg = lookup(file, key, &found_in);
    if (!msg)
        return nullptr;
    // The count goes up only once the text is there, so a failed read leaves no reference behind.
    if (!msg->text && !read_text(found_in, msg))
        return nullptr;
    ++msg->refcount;
    return msg;
}

mf_msg *mf_hold(mf_msg *msg) {
    if (msg)
        ++msg->refcount;
    return msg;
}

int mf_release(mf_msg *msg) {
    // A count already at 0 stays there, so a surplus release of a file's record does no harm.
    if (!msg || msg->refcount <= 0)
        return 0;
    if (--msg->refcount > 0)
        return msg->refcount;
    // Clearing pointer and flag together makes the next mf_get read the text again. A preloaded
    // text is not owned and stays in place.
    if (msg->flags & MF_TEXT_OWNED) {
        std::free(msg->text);
        msg->text = nullptr;
        msg->flags &= ~MF_TEXT_OWNED;
    }
    // Records from missing_record end here; those of a file belong to its messages vector and
    // remain.
    if (msg->flags & MF_RECORD_OWNED)
        delete msg;
    return 0;
}

mf_msg *mf_get_default(msgfile *file, const char *key, const char *def) {
    if (mf_msg *msg = mf_get(file, key))
        return msg;
    // Any failure of mf_get leads here, so `def` also stands in for a text that could not be read.
    return missing_record(key, def);
}

mf_msg *mf_fetch(msgfile *file, const char *key) {
    return mf_get_default(file, key, nullptr);
}

void mf_check_version(msgfile *file, const char *path, const char *module, const char *key,
                      const char *expected) {
    mf_msg *msg = mf_get(file, key);
    // A missing key and a wrong text are handled alike; the null test must come first, as strcmp
    // needs a text.
    if (!msg || std::strcmp(msg->text, expected) != 0) {
        diag_warn("Wrong %s message file loaded: %s", module, path);
        diag_warn("Wanted version: %s", expected);
        diag_fatal("Loaded version: %s", msg ? msg->text : "(unknown)");
    }
    mf_release(msg);
}

void mf_load_standard(msgfile *file, const char *path, const char *module, const stdmsg *rows, int count) {
    int missing = 0;
    for (int i = 0; i < count; ++i) {
        // This reference is kept on purpose: the row stores only the bare pointer, and a release
        // could free the text under it.
        if (mf_msg *msg = mf_get(file, rows[i].key)) {
            *rows[i].text = msg->text;
            continue;
        }
        ++missing;
        mf_msg *fmt = mf_get_default(nullptr, "missing-fmt,init,kvf", "Missing standard %s message: %s");
        diag_warn("%s", format_message(fmt->text, "ss", module, rows[i].key).c_str());
        mf_release(fmt);
    }
    if (missing) {
        mf_msg *fmt =
            mf_get_default(nullptr, "summary-fmt,init,kvf", "%d standard %s message(s) missing: %s");
        // Formatted into a string of its own, because the format record is released before the
        // text is used.
        std::string text = format_message(fmt->text, "dss", missing, module, path);
        mf_release(fmt);
        diag_fatal("%s", text.c_str());
    }
}

int mftab_load_checked(mftab *rows, int count, int strict) {
    int missing = 0;
    for (int i = 0; i < count; ++i) {
        mftab &row = rows[i];
        // A filled row gains one more reference, so every load needs its own mftab_release. A row
        // holding a not-found text passes here too and is not counted as missing on a second load.
        if (row.msg && row.msg->text) {
            mf_hold(row.msg);
            continue;
        }
        mf_msg *msg = mf_get(row.file, row.key);
        if (!msg) {
            ++missing;
            if (strict)
                diag_warn("%s: %s", mf_error(), row.key);
            row.msg = missing_record(row.key, nullptr);
            continue;
        }
        // A row can hold a record whose text has been freed; the lookup should then lead back to
        // that same record.
        if (row.msg && row.msg != msg)
            diag_warn("Internal error - Two versions of the same message: %s", row.key);
        row.msg = msg;
    }
    if (strict && missing)
        diag_fatal("%d required messsages missing", missing);
    return missing;
}

int mftab_load(mftab *rows, int count) {
    return mftab_load_checked(rows, count, 0);
}

int mftab_release(mftab *rows, int count) {
    int left = 0;
    for (int i = 0; i < count; ++i) {
        if (!rows[i].msg)
            continue;
        // The row lets go only at 0, when the record may be deleted. After two loads of a row that
        // nobody else holds, the first release leaves 1 and keeps it, the second empties it.
        left = mf_release(rows[i].msg);
        if (left == 0)
            rows[i].msg = nullptr;
    }
    return left;
}

// Start with 0 and pass each result into the next call; data summed in pieces gives the same value
// as in one go.
uint32_t mf_checksum(uint32_t value, const void *bytes, size_t length) {
    return mffmt::checksum(value, bytes, length);
}

namespace {
// One record a key, never released: the map stays reachable to the end.
mf_msg *kept_record(const char *key, const char *def) {
    static auto *kept = new std::map<std::string, mf_msg *>;
    // The first call for a key settles its text: a later `def`, or a file loaded afterwards,
    // changes nothing. A `def` that was used must therefore last for the whole run.
    auto found = kept->find(key);
    if (found != kept->end())
        return found->second;
    mf_msg *msg = mf_get_default(nullptr, key, def);
    kept->emplace(key, msg);
    return msg;
}
} // namespace

const char *mf_kept_text(const char *key, const char *def) {
    return kept_record(key, def)->text;
}

mf_msg *mf_kept_msg(const char *key, const char *def) {
    // The extra reference lets the caller release the record without using up the one the map
    // holds.
    return mf_hold(kept_record(key, def));
}
