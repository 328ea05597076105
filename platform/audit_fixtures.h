// The audit files that the host's audit daemon writes and this host has no
// daemon for: the audit parameter file and the session logs.  The sample
// host and the tests make them with `pfcmd fixture-parms` and
// `pfcmd fixture-caflog`, so both use one layout.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The audit parameter file: a 68-byte header of little-endian words, then
// the user ids and group ids (16 bits each) and the directory names (each
// ended by a NUL), laid out without gaps.
struct audit_parms_fixture {
    // Header words by byte offset (4 flags, 8 event mask, 12..28 and 56 the
    // parameters, 60 and 64); the counts, offsets and length are computed.
    std::map<int, int32_t> words;
    std::vector<uint16_t> uids, gids;
    std::vector<std::string> dirs;
};
std::string audit_parms_bytes(const audit_parms_fixture &f);

// A session log: the 64-byte header stamped "AUDITLOG", then one 1024-byte
// record for each collection file, holding its path.
struct caflog_fixture {
    int32_t session = 1;
    int32_t start = 0, end = 0; // end 0: the session has not ended
    int32_t first_count = 0, second_count = 0;
    std::vector<std::string> files;
};
std::string caflog_bytes(const caflog_fixture &f);

// fixture-parms HOST-PATH [wOFFSET=N] [mask=0x…] [uid=N] [gid=N] [dir=PATH] …
// fixture-caflog HOST-PATH [session=N] [start=T] [end=T] [first=N] [second=N] [file=PATH] …
// Each writes its file (mode 0660) at the host path; 0, 1 when it cannot be
// written, 2 for a bad argument.
int fixture_parms_main(int argc, char **argv);
int fixture_caflog_main(int argc, char **argv);
