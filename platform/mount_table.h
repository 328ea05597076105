// Where a resource is mounted, from the host's table of mounts: the sample
// host's /etc/mnttab under a host root, this machine's own mounts where the
// host root is "/".
#pragma once

#include <optional>
#include <string>

// The mount point of the first mount whose resource is `resource`; nothing
// when there is none, when the table cannot be read, or when the point is
// longer than 255 characters.
std::optional<std::string> mount_point_of(const std::string &resource);
