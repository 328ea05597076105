// The bridge between the security databases' entry structs and their
// key=value records: one row a key, naming the member it fills and the flag
// bit that says the entry sets it.  Reading a field sets its bit; writing
// writes exactly the fields whose bits are set, so "absent" and "no" stay
// different.
#pragma once

#include "platform/record_file.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

template <class Fields> struct field_binding {
    field_spec spec;
    int word = 0; // which flag word holds the bit (0 for single-word flags)
    uint32_t bit = 0;
    std::function<std::string(const Fields &)> get;
    std::function<bool(Fields &, std::string_view)> set; // false: not a value of the member
};

template <class Fields> using field_bindings = std::vector<field_binding<Fields>>;

// A row for `member`, of the record type `type`.  For integers `min` and
// `max` bound the value; for text `max_length` bounds its length; for a
// character `characters` lists the allowed ones.
template <class Fields, class T>
field_binding<Fields> bind_field(std::string_view key, field_type type, int word, uint32_t bit,
                                 T Fields::*member, long long min = 0, long long max = 0,
                                 size_t max_length = 0, std::string_view characters = {}) {
    field_binding<Fields> b;
    b.spec.key = key;
    b.spec.type = type;
    b.spec.min = min;
    b.spec.max = max;
    b.spec.max_length = max_length;
    b.spec.characters = characters;
    b.word = word;
    b.bit = bit;
    b.get = [member, type](const Fields &f) -> std::string {
        const T &v = f.*member;
        if constexpr (std::is_same_v<T, std::string>) {
            return v;
        } else if constexpr (std::is_same_v<T, bool>) {
            return format_bool(v);
        } else if constexpr (std::is_same_v<T, char>) {
            return std::string(1, v);
        } else {
            if (type == field_type::mask)
                return format_mask(static_cast<uint32_t>(v));
            if (type == field_type::mode)
                return format_mode(static_cast<mode_t>(v));
            return std::to_string(static_cast<long long>(v));
        }
    };
    b.set = [member, type, min, max](Fields &f, std::string_view text) -> bool {
        T &v = f.*member;
        if constexpr (std::is_same_v<T, std::string>) {
            v = std::string(text);
            return true;
        } else if constexpr (std::is_same_v<T, bool>) {
            auto b = record_bool(text);
            if (b)
                v = *b;
            return b.has_value();
        } else if constexpr (std::is_same_v<T, char>) {
            if (text.size() != 1)
                return false;
            v = text[0];
            return true;
        } else {
            std::optional<long long> n;
            if (type == field_type::mask) {
                if (auto m = record_mask(text))
                    n = *m;
            } else if (type == field_type::mode) {
                if (auto m = record_mode(text))
                    n = *m;
            } else if (type == field_type::id) {
                if (auto id = record_id(text))
                    n = *id;
            } else if (type == field_type::integer) {
                n = record_integer(text, min, max);
            } else {
                n = record_integer(text, 0, std::numeric_limits<T>::max());
            }
            if (n)
                v = static_cast<T>(*n);
            return n.has_value();
        }
    };
    return b;
}

// The flag word `word` of a flag set: single-word sets have only word 0.
inline uint32_t &flag_word(uint32_t &flags, int) {
    return flags;
}

// Adds the keys of `bindings` to `schema`, in their order.
template <class Fields> void add_to_schema(record_schema &schema, const field_bindings<Fields> &bindings) {
    for (const auto &b : bindings)
        schema.fields.push_back(b.spec);
}

// Writes every field whose flag is set into `r`, replacing what it held.
template <class Fields, class Flags>
void encode_fields(const field_bindings<Fields> &bindings, const Fields &fields, Flags flags, record &r) {
    for (const auto &b : bindings) {
        r.erase(b.spec.key);
        if (flag_word(flags, b.word) & b.bit)
            r.set(b.spec.key, b.get(fields));
    }
}

// Fills the member of the field `key`, setting its flag.  False when `key`
// is not one of `bindings` or `value` is not a value of its member.
template <class Fields, class Flags>
bool decode_field(const field_bindings<Fields> &bindings, const record_field &field, Fields &fields,
                  Flags &flags) {
    for (const auto &b : bindings) {
        if (b.spec.key != field.key)
            continue;
        if (!b.set(fields, field.value))
            return false;
        flag_word(flags, b.word) |= b.bit;
        return true;
    }
    return false;
}
