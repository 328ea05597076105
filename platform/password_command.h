// The sample host's passwd: sets an account's password in its protected
// password entry.  The password is read twice from the terminal without
// echo, never from an argument or the environment, and never logged.
#pragma once

#include <string>
#include <string_view>

// The sample hash: the two salt characters, then 66 bits of
// SHA-256(salt + password) as 11 characters of "./0-9A-Za-z": 13 characters
// in all, the shape of a well-formed encrypted password.
std::string sample_password_hash(std::string_view password, std::string_view salt);

// passwd NAME: allowed for root, the account itself, or a holder of the
// "auth" authorisation.  0 when the password was changed; 1 when it was not
// (refused, no protected entry, the two entries differ, no terminal); 2 for
// a bad command line.
int passwd_main(int argc, char **argv);
