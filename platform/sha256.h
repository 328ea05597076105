// SHA-256 (FIPS 180-4), for the sample host's password hashes: nothing on
// this host verifies a password, but a hash must look like one and never
// reveal what was typed.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

std::array<uint8_t, 32> sha256(std::string_view data);
