// Error numbers named in the platform's settings, as "EIO" or as a number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The error number of `text`: a name of <errno.h> ("EIO") or a positive
// decimal number; nullopt for anything else.
std::optional<int> errno_from_text(std::string_view text);

// The name of `e` ("EIO") when the table has it, else its number.
std::string errno_to_text(int e);
