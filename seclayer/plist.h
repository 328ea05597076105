// The growable pointer list every collection of the security layer lives in:
// names, message records, rows of pick lists, device and cache entries.
// Items are copied in and freed by the functions the list carries, and the
// slots always form a null-terminated array, so a list of texts can be handed
// to anything that takes one.
#pragma once

#include <cstdio>
#include <vector>

struct msgfile;
struct mf_msg;

using plist_copy_fn = void *(*)(const void *item);
using plist_free_fn = void (*)(void *item);
// Compares what two slots point to (or, for the searches, the key and a slot).
using plist_compare_fn = int (*)(const void *a, const void *b);

struct plist {
    int capacity = 0;
    int count = 0;
    int step = 0;              // slots added beyond what is needed when the list grows
    std::vector<void *> slots; // capacity + 1; every slot from count on is null
    plist_copy_fn copy = nullptr;
    plist_free_fn release = nullptr;
};

// A new empty list; null when out of memory.
plist *plist_new(int capacity, int step, plist_copy_fn copy, plist_free_fn release);
// A list of texts (copied with strdup, freed with free).
plist *plist_new_strs(int capacity, int step);
// A list of message records (held and released).
plist *plist_new_msgs(int capacity, int step);
// Frees every item, then the list; null is ignored.
void plist_free(plist *list);

int plist_count(const plist *list); // 0 for null
// The null-terminated slot array (null for null); plist_vector is the same
// seen as texts, for string lists.
void **plist_items(plist *list);
char **plist_vector(plist *list);
// The item at an index, null outside 0 to count-1.
void *plist_get(const plist *list, int index);
const char *plist_at(const plist *list, int index);

// Stores the copy function's copy; the new index, or -1 for a null list or
// item, a failed copy or a list that cannot grow.
int plist_add(plist *list, const void *item);
int plist_append(plist *list, const char *text);
// Stores the item itself (the list takes it over); the index or -1.
int plist_push(plist *list, void *item);
// Pushes a new copy of the first n characters of `text`.
int plist_append_n(plist *list, const char *text, int n);
// Pushes the record of `key` (never missing: a missing key gets the
// not-found text).
int plist_push_msg(plist *list, msgfile *file, const char *key);
// Adds one more reference to a record already held elsewhere.
int plist_append_msg(plist *list, mf_msg *msg);

// Frees the item at `index` and stores `item` without copying; -1 for a null
// list or item or an index not below the count, else the index.
int plist_replace(plist *list, void *item, int index);
// Puts a text at an index of a string list: written over the stored text when
// that is at least as long, else a new copy replaces it.
int plist_replace_n(plist *list, const char *text, int index);
// Stores a copy of `item` at `index`; the old item stays when the copy fails.
int plist_replace_copy(plist *list, const void *item, int index);
// Frees the item, closes the gap and returns the new count (0 for null); an
// index not below the count changes nothing.
int plist_delete(plist *list, int index);
// Moves every item of `other` to the end of `list`; `other` is left empty.
// 0, or -1 for a null list or when it cannot grow.
int plist_move_all(plist *list, plist *other);

void plist_sort(plist *list, plist_compare_fn compare);
// In a sorted list, frees every item equal to the first of its run and closes
// the gaps; returns the number removed.
int plist_unique(plist *list, plist_compare_fn compare);
// The index of the first item for which compare(&key, slot) is 0, or -1.
int plist_find(const plist *list, const void *key, plist_compare_fn compare);
// The same by binary search of a sorted list.
int plist_bsearch(const plist *list, const void *key, plist_compare_fn compare);
// strcmp of the texts two slots point to: the order of every name list.
int plist_strcmp(const void *a, const void *b);

// The texts of a message list's records, null-terminated (empty for null);
// the texts stay the records'.
std::vector<char *> plist_to_array(const plist *list);
// The length of the longest text, -1 for null.
int plist_longest(const plist *list);
// Every text and a newline; returns the number written.
int plist_write(const plist *list, std::FILE *out);
