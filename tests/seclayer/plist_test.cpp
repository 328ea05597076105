// Pointer lists: growth keeps the slots null-terminated, deletions close the
// gaps, sorted lists are searched and made unique, and a list of message
// records holds and releases references.
#include "seclayer/plist.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "seclayer/msgfile.h"

namespace {

// Walks to the null slot instead of using the count, so each comparison also tests the
// termination. The list must not be null, as plist_vector would then give null and the loop would
// read through it.
std::vector<std::string> texts(plist *list) {
    std::vector<std::string> out;
    for (char **p = plist_vector(list); *p; ++p)
        out.emplace_back(*p);
    return out;
}

// The small defaults make a third item force a growth. The caller frees the list.
plist *strings(std::initializer_list<const char *> items, int capacity = 2, int step = 3) {
    plist *list = plist_new_strs(capacity, step);
    for (const char *s : items)
        plist_append(list, s);
    return list;
}

using names = std::vector<std::string>;

} // namespace

TEST(PointerList, GrowsByItsStepAndStaysNullTerminated) {
    plist *list = strings({});
    // A null item is refused, since it would look like the end of the list to anything that walks
    // the slots.
    EXPECT_EQ(plist_add(list, nullptr), -1);
    EXPECT_EQ(plist_count(list), 0);
    EXPECT_EQ(plist_append(list, "a"), 0);
    EXPECT_EQ(plist_append(list, "b"), 1);
    EXPECT_EQ(list->capacity, 2);
    EXPECT_EQ(plist_append(list, "c"), 2);
    // A full list grows by its step: 2 + 3 = 5. There is always one slot more than the capacity,
    // for the terminator, so 6 slots in all.
    EXPECT_EQ(list->capacity, 5);
    ASSERT_EQ(list->slots.size(), 6u);
    for (int i = 3; i <= 5; ++i)
        EXPECT_EQ(list->slots[static_cast<size_t>(i)], nullptr);
    EXPECT_EQ(plist_at(list, 3), nullptr);
    EXPECT_EQ(plist_at(list, -1), nullptr);

    // Step 0 still makes room for one more.
    plist *tight = plist_new_strs(0, 0);
    EXPECT_EQ(plist_append(tight, "x"), 0);
    EXPECT_EQ(tight->capacity, 1);
    plist_free(tight);
    plist_free(list);
    plist_free(nullptr);
    EXPECT_EQ(plist_count(nullptr), 0);
    EXPECT_EQ(plist_vector(nullptr), nullptr);
}

TEST(PointerList, DeleteReplaceAndCopiesOfPrefixes) {
    plist *list = strings({"one", "two", "three"});
    // Returns the count that is left. "three" moves down into slot 1, and an index past the end
    // below gives the same count of 2 with nothing changed.
    EXPECT_EQ(plist_delete(list, 1), 2);
    EXPECT_EQ(texts(list), (names{"one", "three"}));
    EXPECT_EQ(plist_delete(list, 2), 2); // past the end: nothing
    EXPECT_EQ(list->slots[2], nullptr);

    // The pointer is kept to tell writing in place from a new allocation: "tre" fits where "three"
    // was, so the address must stay the same.
    const char *stored = plist_at(list, 1);
    EXPECT_EQ(plist_replace_n(list, "tre", 1), 1);
    EXPECT_EQ(plist_at(list, 1), stored); // written in place: it fits
    EXPECT_EQ(plist_replace_n(list, "a longer text", 0), 0);
    EXPECT_EQ(plist_replace_n(list, "x", 2), -1);
    EXPECT_EQ(plist_replace(list, nullptr, 0), -1);
    EXPECT_EQ(plist_replace_copy(list, "copied", 0), 0);
    EXPECT_EQ(plist_append_n(list, "prefix-and-rest", 6), 2);
    EXPECT_EQ(texts(list), (names{"copied", "tre", "prefix"}));
    EXPECT_EQ(plist_longest(list), 6);

    std::FILE *out = std::tmpfile();
    EXPECT_EQ(plist_write(list, out), 3);
    std::rewind(out);
    char buf[64] = {};
    // Each item is written with a newline: 7 + 4 + 7 = 18 bytes. Reading at most 63 into the
    // zeroed buffer leaves it terminated.
    EXPECT_EQ(std::fread(buf, 1, sizeof buf - 1, out), 18u);
    EXPECT_STREQ(buf, "copied\ntre\nprefix\n");
    std::fclose(out);
    plist_free(list);
}

TEST(PointerList, SortedListsAreSearchedAndMadeUnique) {
    plist *list = strings({"b", "a", "b", "a", "b"});
    plist_sort(list, plist_strcmp);
    // Returns how many were removed, not how many are left: a a b b b loses three. Only neighbours
    // that are equal can be dropped this way, so the sort has to come first.
    EXPECT_EQ(plist_unique(list, plist_strcmp), 3);
    EXPECT_EQ(texts(list), (names{"a", "b"}));
    EXPECT_EQ(plist_bsearch(list, "b", plist_strcmp), 1);
    EXPECT_EQ(plist_bsearch(list, "c", plist_strcmp), -1);
    EXPECT_EQ(plist_find(list, "a", plist_strcmp), 0);
    EXPECT_EQ(plist_find(list, "z", plist_strcmp), -1);
    plist_free(list);
}

TEST(PointerList, MovingAllItemsGrowsByTheCombinedCount) {
    plist *list = strings({"a", "b"}, 3, 2);
    plist *other = strings({"c", "d"});
    EXPECT_EQ(plist_move_all(list, other), 0);
    // The old capacity, plus the 2 + 2 items of both lists, plus the step.
    EXPECT_EQ(list->capacity, 3 + 4 + 2);
    EXPECT_EQ(texts(list), (names{"a", "b", "c", "d"}));
    // The other list is emptied but still exists, so it has to be freed as well.
    EXPECT_EQ(plist_count(other), 0);
    EXPECT_EQ(other->slots[0], nullptr);
    EXPECT_EQ(plist_move_all(nullptr, other), -1);
    plist_free(other);
    plist_free(list);
}

TEST(PointerList, MessageListsHoldAndReleaseReferences) {
    mf_msg *msg = mf_get_default(nullptr, "shown,demo,kvf", "A shown text");
    ASSERT_EQ(msg->refcount, 1);
    plist *list = plist_new_msgs(1, 1);
    // The list takes a reference of its own beside the caller's. Freeing the list gives back only
    // that one, and the caller still has to release its own.
    EXPECT_EQ(plist_append_msg(list, msg), 0);
    EXPECT_EQ(msg->refcount, 2);
    // The key is not found, yet an item is added: its text names the missing key.
    EXPECT_EQ(plist_push_msg(list, nullptr, "absent,demo,kvf"), 1);
    std::vector<char *> array = plist_to_array(list);
    // Two texts and a closing null. A null list gives an empty vector without even that null.
    ASSERT_EQ(array.size(), 3u);
    EXPECT_STREQ(array[0], "A shown text");
    EXPECT_NE(std::strstr(array[1], "absent,demo,kvf"), nullptr);
    EXPECT_EQ(array[2], nullptr);
    plist_free(list);
    EXPECT_EQ(msg->refcount, 1);
    EXPECT_EQ(mf_release(msg), 0);
    EXPECT_TRUE(plist_to_array(nullptr).empty());
}
