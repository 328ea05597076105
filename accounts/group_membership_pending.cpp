// Until the account update sequence brings the group file rewrite, a change
// of memberships is refused rather than pretended.
#include "accounts/group_membership.h"

#include "accounts/account_messages.h"

const char *update_group_members(const char *, plist *, char *buf, size_t len) {
    return rule_text(buf, len, "Changing group memberships is not available yet");
}
