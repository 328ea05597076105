// The device assignment screens: create or modify an assignment, delete
// one, and the writer that stores an entry with its audit record.  A new
// assignment's device list starts with every /dev name of the device and of
// its twin; a list is never saved with a device that another assignment
// holds.  The accounts program and the terminal program share them.
#pragma once

#include <curses.h>

#include <cstddef>

struct dvag_entry;
struct plist;

// Stores the entry as `name`, or removes it when it is not valid; null, or
// the error text in `errbuf`.
const char *write_device_assignment(dvag_entry *entry, const char *name, const char *audit_text, char *errbuf,
                                    size_t len);
// The screens' working entry: a copy of `entry`, or a cleared one for null.
// 0, or -1 (after an audit record) when there is none.
int devasg_load(const dvag_entry *entry);
// Every relative name gets "/dev/", then the list is sorted and each name
// kept once.
void devlist_normalize(plist *list);
// Null when every device is a character device that no other valid
// assignment lists, else the message in `buf`.
const char *devlist_check(plist *list, const char *own_name, char *buf, size_t len);
// The device list field's chooser: the list editor.
int devlist_edit(char *text, WINDOW *win);

// Menu actions; fnTAE takes 1 to create, 0 to modify.  Each returns 1.
int fnTAE(int create);
int fnTAE_modify(int key);
int fnTAE_create(int key);
int fnTAD(int key);
