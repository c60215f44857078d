#pragma once

#include <string>
#include <string_view>

namespace quarnel {

// Which system's rules a local socket name must follow.
enum class LocalSocketRules
{
    Unix,    // a socket file: the name is its path
    Windows, // a named pipe under \\.\pipe\: no backslash, at most 256 characters with the prefix,
             // one namespace for every user of the machine and visible to all of them
};

// The name the running instance listens under, for the per-user directory that holds its lock.
// On Unix the socket file lies beside the lock. A pipe name cannot be a path, is seen by every
// user and must stay short, so on Windows it is a fixed prefix and a digest of the directory:
// one per user, the same for every start of that user, and it shows no user name.
std::string InstanceServerName(std::string_view directory, LocalSocketRules rules);

} // namespace quarnel
