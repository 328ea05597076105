/*
 * Compares files with their File Control entries by owner, group, type and mode, and turns the
 * outcome into a state code. The path checks split a path into its prefixes, compare each in turn
 * from the root, and stop at the first that is not acceptable, writing audit records unless told
 * not to. The text functions map state and creation codes to message keys.
 */
#include "seclayer/file_checks.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/audit_records.h"
#include "platform/file_control.h"
#include "platform/host_fs.h"
#include "seclayer/msgfile.h"

namespace {

// Indexed by the DAC_ state codes 0 to 4, so the order must follow those constants.
const char *const state_keys[] = {"notlisted,dac,wem", "nosuchfile,dac,wem", "wrong,dac,wem",
                                  "matches,dac,wem", "exceeds,dac,wem"};
const char *const create_keys[] = {"good,dac,wem", "open,dac,wem", "none,dac,wem", "mode,dac,wem",
                                   "user,dac,wem"};

// A result outside 0 to 4 gets the general error key instead of indexing past the table.
const char *create_key(int result) {
    return result >= 0 && result <= 4 ? create_keys[result] : "error,dac,wem";
}

// The state of one component; `expected` is the type it must have (0: any).
int component_state(const std::string &component, char expected) {
    const prfi_entry *entry = getprfinam(component.c_str());
    if (!entry)
        return DAC_NOTLISTED;
    // This looks at the entry, not the file: a leading component listed as something other than a
    // directory fails even if the file agrees with its entry. An entry without FI_TYPE skips the
    // test.
    if (expected && (entry->flags & FI_TYPE) && entry->type != expected)
        return DAC_WRONG;
    return dac_compare(component.c_str(), entry);
}

} // namespace

int dac_file_state(const char *path) {
    return dac_compare(path, getprfinam(path));
}

int dac_compare(const char *path, const prfi_entry *entry) {
    if (!entry)
        return DAC_NOTLISTED;
    struct stat st {};
    if (!path || host_lstat(path, &st) != 0)
        return DAC_NOSUCHFILE;
    if ((entry->flags & FI_OWNER) && st.st_uid != entry->uid)
        return DAC_WRONG;
    if ((entry->flags & FI_GROUP) && st.st_gid != entry->gid)
        return DAC_WRONG;
    // A type the database cannot name (a symbolic link) never matches.
    if ((entry->flags & FI_TYPE) && file_control_type(st.st_mode) != entry->type)
        return DAC_WRONG;
    mode_t have = st.st_mode & 07777;
    mode_t allowed = (entry->flags & FI_MODE) ? entry->mode & 07777 : 0;
    if (have == allowed)
        return DAC_MATCHES;
    // One bit beyond the entry is enough to fail, while missing bits only make the file stricter.
    // Against an entry of 0644, a file of 0664 is DAC_WRONG for the extra 0020, and one of 0600 is
    // DAC_EXCEEDS.
    return (have & ~allowed) ? DAC_WRONG : DAC_EXCEEDS;
}

int dac_check_components(int flags, const char *path, const char *description) {
    if (!path || path[0] != '/' || !description)
        return -1;
    std::string whole = path;
    // Trailing slashes go, so the last component is the file itself; a lone "/" is kept.
    while (whole.size() > 1 && whole.back() == '/')
        whole.pop_back();
    std::vector<std::string> components;
    if (whole.size() > 1)
        components.emplace_back("/");
    // A slash that follows another ends no new component. "/a//b" gives "/", "/a" and "/a//b",
    // each checked once.
    for (size_t slash = whole.find('/', 1); slash != std::string::npos; slash = whole.find('/', slash + 1))
        if (whole[slash - 1] != '/')
            components.push_back(whole.substr(0, slash));
    components.push_back(whole);

    const std::string leading = std::string("Path leading to ") + description;
    for (size_t i = 0; i < components.size(); ++i) {
        bool final = i + 1 == components.size();
        const std::string &component = components[i];
        const char *text = final ? description : leading.c_str();
        // Components before the last must be directories; the last may be of any type its entry
        // allows.
        switch (component_state(component, final ? 0 : 'd')) {
        case DAC_NOTLISTED:
            // The record is written even when the flags below accept the unlisted component.
            if (!(flags & DAC_NO_AUDIT))
                sa_audit_security_failure(16, 0, 3, component.c_str(), text);
            if (!(flags & (final ? DAC_ACCEPT_UNLISTED_FILE : DAC_ACCEPT_UNLISTED_DIRS)))
                return -1;
            break;
        case DAC_NOSUCHFILE:
        case DAC_WRONG:
            if (!(flags & DAC_NO_AUDIT))
                audit_lax_file(component.c_str(), text);
            return -1;
        // DAC_MATCHES and DAC_EXCEEDS both pass, and the walk goes on to the next component.
        default:
            break;
        }
    }
    return 0;
}

int dac_check_path(int flags, const char *path, const char *description) {
    if (dac_check_components(flags & ~DAC_SKIP_DATABASE, path, description) != 0)
        return -1;
    if (flags & DAC_SKIP_DATABASE)
        return 0;
    const char *database = find_auth_file();
    if (!database)
        return -1;
    // Only DAC_NO_AUDIT carries over: the flags that accept unlisted components for the caller's
    // path do not loosen the check of the database.
    return dac_check_components(flags & DAC_NO_AUDIT, database, "File Control database");
}

const char *dac_state_text(int code) {
    return mf_kept_text(code >= 0 && code <= DAC_EXCEEDS ? state_keys[code] : "unknown,dac,wem");
}

mf_msg *dac_create_msg(int result) {
    return mf_kept_msg(create_key(result));
}

const char *dac_create_text(int result) {
    return mf_kept_text(create_key(result));
}
