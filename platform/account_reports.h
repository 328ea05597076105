// The sample host's account reports (/tcb/lib/report.*): each says what the
// host's report would print and lists, read-only, the entries it covers.
//
//   report.expire 3 | 1 | 2 | 6      password expiry of every account
//   report.expire 4 USER | 5 GROUP   of one account, of a group's members
//   report.term 3 | 1 T | 2 T1 T2    terminals: all, one, a range of names
//   report.login 6 | 1 U | 3 U1 U2 | 2 GROUP    logins of accounts
//   report.login 7 | 4 T | 5 T1 T2              logins at terminals
#pragma once

int report_expire_main(int argc, char **argv);
int report_term_main(int argc, char **argv);
int report_login_main(int argc, char **argv);
