// Audit records are written whether auditing runs or not, and say which.
#include "platform/audit_records.h"

#include <gtest/gtest.h>

#include "tests/platform/host_root.h"

namespace {

TEST(AuditRecords, EveryRecordSaysWhetherAuditingRuns) {
    HostRoot root;
    root.write("/var/platform/audit.log", "");
    // No state file has been written yet, and the record says that auditing is off.
    sa_audit_lock(5, "tty01");
    root.write("/var/platform/auditdev", "[auditdev]\nenabled=yes\nrunning=yes\n");
    // The tab inside the text must come out as a backslash and a t, since real tabs separate the
    // fields of a record.
    sa_audit_security_failure(16, 0, 3, "/tcb/files/auth/r", "File Control\tmismatch");
    // A null object is written as an empty field.
    sa_audit_no_resource(nullptr, 18, "System Defaults database missing");

    std::string log = root.read("/var/platform/audit.log");
    const char *expected[] = {
        "\tcall=lock\top=5\tname=tty01\tauditing=off\n",
        "\tcall=security_failure\tcode=16\ta=0\tb=3\tobject=/tcb/files/auth/r\ttext=File Control\\tmismatch"
        "\tauditing=on\n",
        "\tcall=no_resource\tobject=\tcode=18\ttext=System Defaults database missing\tauditing=on\n",
    };
    size_t at = 0;
    for (const char *line : expected) {
        size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\nin\n" << log;
        // The next search starts at this match, so the records must appear in the order of the
        // calls; after a miss the position stays and the remaining lines are still checked.
        at = found == std::string::npos ? at : found;
    }
}

} // namespace
