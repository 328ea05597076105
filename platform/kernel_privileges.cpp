// The invoker's privileges come from the emulated databases, never from the
// process's ids: root is given what its entry says, like anyone else.
#include "platform/kernel_privileges.h"

#include "platform/errno_names.h"
#include "platform/process_ids.h"
#include "platform/protected_password.h"
#include "platform/settings.h"
#include "platform/system_defaults.h"
#include "platform/user_db.h"

#include <cerrno>

int getpriv(int set, uint32_t *mask, int nwords) {
    if (set != 1 || nwords < 1 || !mask) {
        errno = EINVAL;
        return -1;
    }
    if (const auto &hook = platform_settings().getpriv_errno) {
        errno = errno_from_text(*hook).value_or(EIO);
        return -1;
    }
    for (int i = 0; i < nwords; ++i)
        mask[i] = 0;
    auto pw = pw_by_uid(starting_ruid());
    prpw_entry *e = pw ? getprpwnam(pw->name.c_str()) : nullptr;
    if (e && (e->own_flags.w1 & PW1_KPRIVS)) {
        mask[0] = e->own.kernel_privs;
    } else if (prdf_entry *d = getprdfnam("default"); d && (d->pw_flg.w1 & PW1_KPRIVS)) {
        mask[0] = d->pw.kernel_privs;
    }
    return 1;
}
