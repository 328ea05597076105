// Every device assignment in one file, rewritten whole under the writer's
// lock.
#include "platform/device_assignment.h"

#include "platform/security_db.h"

namespace {
const record_schema &dvag_schema() {
    static const record_schema schema = [] {
        record_schema s;
        s.fields.push_back(list_field("device", field_type::text));
        s.fields.push_back(field("usage", field_type::mask));
        s.fields.push_back(field("valid", field_type::boolean));
        return s;
    }();
    return schema;
}

// Starts from a cleared entry marked valid, then lets the fields add their flags or take DV_VALID
// away. A bad value stops the decoding only when database_value_error returns false; otherwise the
// remaining fields are still read.
bool decode(const record &r, dvag_entry &e) {
    e = {};
    e.name = r.name;
    e.flags = DV_VALID;
    for (const auto &f : r.fields) {
        std::string why;
        if (f.key == "device") {
            e.devices.push_back(f.value);
            e.flags |= DV_DEVICES;
        } else if (f.key == "usage") {
            uint32_t usage = record_mask(f.value).value_or(0);
            if (usage & ~DV_USAGE_BITS)
                why = "\"usage\" has bits other than 0x1, 0x2 and 0x4";
            // Unknown bits are dropped even when reading goes on after the error: 0x9 leaves a
            // usage of 0x1.
            e.usage = usage & DV_USAGE_BITS;
            e.flags |= DV_USAGE;
        } else if (f.value == "no") {
            // Only "valid" remains of the schema's three keys, so the key is not tested here. A
            // fourth key would need its own branch above.
            e.flags &= ~DV_VALID;
        } else {
            why = "\"valid\" can only be \"no\"";
        }
        if (!why.empty() && !database_value_error(device_assignment_path, f.line, why))
            return false;
    }
    return true;
}

// Shared by getdvagnam and getdvagent, so a lookup made during a walk overwrites the entry the
// walk returned last.
dvag_entry found;
record_walk walk;
} // namespace

dvag_entry *getdvagnam(const char *name) {
    if (!name)
        return nullptr;
    record_file file;
    if (read_database(device_assignment_path, dvag_schema(), file) != 0)
        return nullptr;
    const record *r = file.find(name);
    return r && decode(*r, found) ? &found : nullptr;
}

int putdvagnam(const char *name, const dvag_entry *entry) {
    if (!name || !entry || (entry->usage & ~DV_USAGE_BITS))
        return 0;
    // A clear DV_VALID asks for removal. The flags, not the members, decide what is written:
    // devices listed without DV_DEVICES are left out.
    return put_record(device_assignment_path, dvag_schema(), name, !(entry->flags & DV_VALID),
                      [&](record &r) {
                          if (entry->flags & DV_DEVICES)
                              for (const auto &d : entry->devices)
                                  r.add("device", d);
                          if (entry->flags & DV_USAGE)
                              r.set("usage", format_mask(entry->usage));
                      });
}

dvag_entry *copydvagent(const dvag_entry *src, dvag_entry *dst) {
    if (!src)
        return nullptr;
    // The entry owns its strings and vector, so plain copying shares no storage with the source.
    if (!dst)
        return new dvag_entry(*src);
    *dst = *src;
    return dst;
}

void setdvagent() {
    walk.reset();
}

dvag_entry *getdvagent() {
    const record *r = walk.next(device_assignment_path, dvag_schema());
    if (!r)
        return nullptr;
    if (!decode(*r, found)) {
        // A record that decode refuses ends the walk, and the caller gets the same null as at the
        // end of the file.
        walk.finish();
        return nullptr;
    }
    return &found;
}

void enddvagent() {
    walk.reset();
}
