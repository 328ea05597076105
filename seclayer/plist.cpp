/*
 * Keeps untyped pointers in a growable array, with the copy and release functions given at
 * creation deciding how items are duplicated and disposed of. The adding functions end in
 * plist_push, which makes room and stores the pointer; the copying ones make their copy first. The
 * array is one slot longer than the capacity and stays null from count on, so it can be handed out
 * as it is. Growth may move it, so a pointer from plist_items or plist_vector must not be kept
 * across an addition. plist_bsearch needs the order that plist_sort makes with the same
 * comparison.
 */
#include "seclayer/plist.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "seclayer/msgfile.h"

namespace {

void *copy_text(const void *item) {
    return strdup(static_cast<const char *>(item));
}
void free_text(void *item) {
    std::free(item);
}
// The "copy" for message lists is a hold on the same record, which release_msg gives back when the
// item leaves the list.
void *hold_msg(const void *item) {
    return mf_hold(static_cast<mf_msg *>(const_cast<void *>(item)));
}
void release_msg(void *item) {
    mf_release(static_cast<mf_msg *>(item));
}

// Makes room for `capacity` items (plus the closing null); false when out of
// memory, with the list unchanged.
bool resize(plist *list, int capacity) {
    try {
        // Capacity 16 makes 17 slots, and new ones start as null, which keeps the array
        // terminated. If the allocation throws, the vector keeps its old contents, and capacity is
        // not yet touched.
        list->slots.resize(static_cast<size_t>(capacity) + 1, nullptr);
    } catch (const std::bad_alloc &) {
        return false;
    }
    list->capacity = capacity;
    return true;
}

// Room for one more item.
bool make_room(plist *list) {
    if (list->count < list->capacity)
        return true;
    // A step of 0 or less still grows the list by one slot.
    return resize(list, list->capacity + (list->step > 0 ? list->step : 1));
}

void free_item(plist *list, void *item) {
    if (item && list->release)
        list->release(item);
}

// Takes slot `index` out, moving the rest down; the freed slot at the end
// becomes null again.
void close_gap(plist *list, int index) {
    auto &s = list->slots;
    // With count 5 and index 1, three pointers move from slots 2-4 to 1-3, then slot 4 becomes
    // null. The pointer at index is overwritten, so the caller must have released or handed on the
    // item before.
    std::memmove(&s[static_cast<size_t>(index)], &s[static_cast<size_t>(index) + 1],
                 sizeof(void *) * static_cast<size_t>(list->count - index - 1));
    s[static_cast<size_t>(--list->count)] = nullptr;
}

bool valid_index(const plist *list, int index) {
    return list && index >= 0 && index < list->count;
}

} // namespace

plist *plist_new(int capacity, int step, plist_copy_fn copy, plist_free_fn release) {
    auto *list = new (std::nothrow) plist;
    if (!list)
        return nullptr;
    list->step = step;
    list->copy = copy;
    list->release = release;
    if (!resize(list, capacity > 0 ? capacity : 0)) {
        delete list;
        return nullptr;
    }
    return list;
}

plist *plist_new_strs(int capacity, int step) {
    return plist_new(capacity, step, copy_text, free_text);
}

plist *plist_new_msgs(int capacity, int step) {
    return plist_new(capacity, step, hold_msg, release_msg);
}

void plist_free(plist *list) {
    if (!list)
        return;
    for (int i = 0; i < list->count; ++i)
        free_item(list, list->slots[static_cast<size_t>(i)]);
    delete list;
}

int plist_count(const plist *list) {
    return list ? list->count : 0;
}

void **plist_items(plist *list) {
    return list ? list->slots.data() : nullptr;
}

char **plist_vector(plist *list) {
    return reinterpret_cast<char **>(plist_items(list));
}

void *plist_get(const plist *list, int index) {
    return valid_index(list, index) ? list->slots[static_cast<size_t>(index)] : nullptr;
}

const char *plist_at(const plist *list, int index) {
    return static_cast<const char *>(plist_get(list, index));
}

int plist_push(plist *list, void *item) {
    // Null is refused as an item because it marks the end of the array. After -1 the item still
    // belongs to the caller.
    if (!list || !item || !make_room(list))
        return -1;
    list->slots[static_cast<size_t>(list->count)] = item;
    return list->count++;
}

int plist_add(plist *list, const void *item) {
    // Room is made before the copy, so the push below cannot fail and leave the copy without an
    // owner.
    if (!list || !item || !list->copy || !make_room(list))
        return -1;
    void *copy = list->copy(item);
    return copy ? plist_push(list, copy) : -1;
}

int plist_append(plist *list, const char *text) {
    return plist_add(list, text);
}

int plist_append_n(plist *list, const char *text, int n) {
    if (!list || !text || n < 0)
        return -1;
    // strndup stops at an earlier null, so "abc" with n = 10 stores "abc". The text comes from
    // malloc, so the list's release function must be one that calls free.
    char *copy = strndup(text, static_cast<size_t>(n));
    if (!copy)
        return -1;
    int index = plist_push(list, copy);
    if (index < 0)
        std::free(copy);
    return index;
}

int plist_push_msg(plist *list, msgfile *file, const char *key) {
    if (!list)
        return -1;
    mf_msg *msg = mf_fetch(file, key);
    int index = plist_push(list, msg);
    // The list did not take the record, so the hold from mf_fetch is given back here.
    if (index < 0)
        mf_release(msg);
    return index;
}

int plist_append_msg(plist *list, mf_msg *msg) {
    return plist_add(list, msg);
}

int plist_replace(plist *list, void *item, int index) {
    if (!item || !valid_index(list, index))
        return -1;
    void *&slot = list->slots[static_cast<size_t>(index)];
    // The old item goes first, so the caller must not pass the very pointer already stored at this
    // index.
    free_item(list, slot);
    slot = item;
    return index;
}

int plist_replace_n(plist *list, const char *text, int index) {
    if (!text || !valid_index(list, index))
        return -1;
    char *stored = static_cast<char *>(list->slots[static_cast<size_t>(index)]);
    size_t len = std::strlen(text);
    // The room is judged by the length of the stored text, not by its allocation: after "abc" is
    // written over "abcdef", a later "abcde" gets a new copy. memmove allows text to point into
    // the stored string, and len + 1 carries the null along.
    if (stored && std::strlen(stored) >= len) {
        std::memmove(stored, text, len + 1);
        return index;
    }
    char *copy = strdup(text);
    if (!copy)
        return -1;
    return plist_replace(list, copy, index);
}

int plist_replace_copy(plist *list, const void *item, int index) {
    if (!item || !valid_index(list, index) || !list->copy)
        return -1;
    // The copy is made before the old item is released, so item may be the one stored at this
    // index.
    void *copy = list->copy(item);
    return copy ? plist_replace(list, copy, index) : -1;
}

int plist_delete(plist *list, int index) {
    if (!list)
        return 0;
    if (valid_index(list, index)) {
        free_item(list, list->slots[static_cast<size_t>(index)]);
        close_gap(list, index);
    }
    return list->count;
}

int plist_move_all(plist *list, plist *other) {
    if (!list)
        return -1;
    int moving = plist_count(other);
    if (moving == 0)
        return 0;
    int combined = list->count + moving;
    // Growing comes before any pointer moves, so a failure leaves both lists as they were. With
    // count 10, capacity 16, step 16 and 8 items to move, combined is 18 and the new capacity 50.
    if (combined >= list->capacity && !resize(list, list->capacity + combined + list->step))
        return -1;
    for (int i = 0; i < moving; ++i) {
        // Ownership passes with the pointer, and the list's own release function will later
        // dispose of it, so both lists must hold the same kind of item. Clearing the source slot
        // keeps the other array null from its count on.
        list->slots[static_cast<size_t>(list->count++)] = other->slots[static_cast<size_t>(i)];
        other->slots[static_cast<size_t>(i)] = nullptr;
    }
    other->count = 0;
    return 0;
}

void plist_sort(plist *list, plist_compare_fn compare) {
    // The comparison gets the addresses of two slots, so it has to follow one more pointer to
    // reach the items, as plist_strcmp does.
    if (list && list->count > 1)
        std::qsort(list->slots.data(), static_cast<size_t>(list->count), sizeof(void *), compare);
}

int plist_unique(plist *list, plist_compare_fn compare) {
    if (!list)
        return 0;
    int removed = 0;
    // The index stays put after a removal, so the next neighbour is checked against the same item:
    // a, a, a, b removes two at i = 0 before moving on.
    for (int i = 0; i + 1 < list->count;) {
        if (compare(&list->slots[static_cast<size_t>(i)], &list->slots[static_cast<size_t>(i) + 1]) == 0) {
            free_item(list, list->slots[static_cast<size_t>(i) + 1]);
            close_gap(list, i + 1);
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

int plist_find(const plist *list, const void *key, plist_compare_fn compare) {
    // Passing &key gives the key the same extra level of pointer as a slot, so one comparison
    // function serves sorting and searching.
    for (int i = 0; i < plist_count(list); ++i)
        if (compare(&key, &list->slots[static_cast<size_t>(i)]) == 0)
            return i;
    return -1;
}

int plist_bsearch(const plist *list, const void *key, plist_compare_fn compare) {
    // This test also covers a null list, whose count is 0, before slots is touched below.
    if (plist_count(list) == 0)
        return -1;
    auto *hit = static_cast<void *const *>(
        std::bsearch(&key, list->slots.data(), static_cast<size_t>(list->count), sizeof(void *), compare));
    // Among equal items, bsearch may return any one of them, not necessarily the first.
    return hit ? static_cast<int>(hit - list->slots.data()) : -1;
}

int plist_strcmp(const void *a, const void *b) {
    return std::strcmp(*static_cast<const char *const *>(a), *static_cast<const char *const *>(b));
}

std::vector<char *> plist_to_array(const plist *list) {
    std::vector<char *> texts;
    try {
        for (int i = 0; i < plist_count(list); ++i)
            texts.push_back(static_cast<mf_msg *>(list->slots[static_cast<size_t>(i)])->text);
        if (list)
            texts.push_back(nullptr);
    } catch (const std::bad_alloc &) {
        // Running out of memory gives an empty vector, without even the closing null.
        texts.clear();
    }
    return texts;
}

int plist_longest(const plist *list) {
    if (!list)
        return -1;
    // An empty list gives 0, which tells it apart from the -1 for null.
    int longest = 0;
    for (int i = 0; i < list->count; ++i) {
        int len = static_cast<int>(std::strlen(plist_at(list, i)));
        longest = len > longest ? len : longest;
    }
    return longest;
}

int plist_write(const plist *list, std::FILE *out) {
    int written = 0;
    // A failed line is not counted and the loop goes on, so a result below plist_count shows that
    // output was lost.
    for (int i = 0; i < plist_count(list); ++i)
        if (std::fprintf(out, "%s\n", plist_at(list, i)) >= 0)
            ++written;
    return written;
}
