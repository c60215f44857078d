/*
 * Decides whether this process's network is isolated by comparing namespace files by device and
 * inode number. InHarnessNamespace takes a name from QUARNEL_NETNS, rejects anything but a plain
 * harness name, and requires /run/netns/<name> and /proc/self/ns/net to be the same file.
 * InPrivateNamespace instead requires /proc/self/ns/net to differ from that of process 1. Any stat
 * failure gives false with the errno text in *why, and SetWhy lets callers pass null.
 */
#include "gatewaysim/guard/NetnsGuard.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace quarnel {
namespace {

void SetWhy(std::string* why, std::string text)
{
    if (why != nullptr) {
        *why = std::move(text);
    }
}

bool StatNamespace(const std::string& path, struct stat* out, std::string* why)
{
    // For a namespace path, stat reports the namespace itself, so its device and inode identify
    // it.
    if (stat(path.c_str(), out) != 0) {
        SetWhy(why, "cannot read " + path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

bool SameNamespace(const struct stat& a, const struct stat& b)
{
    // Both fields are compared because an inode number is unique only within one device.
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

// The harness names its namespaces qnl<digits>r<hex>[tg]; accept only plain names so the
// variable can never point the check at another path.
bool IsHarnessName(const std::string& name)
{
    // Example: "qnl" alone (3 characters) fails on length, and "qnl12r9ft" passes; since '/' and
    // '.' are refused below, "qnl/../x" cannot leave /run/netns.
    if (name.size() < 4 || name.size() > 64 || name.compare(0, 3, "qnl") != 0) {
        return false;
    }
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
        if (!plain) {
            return false;
        }
    }
    return true;
}

} // namespace

bool InHarnessNamespace(std::string* why)
{
    const char* name = std::getenv("QUARNEL_NETNS");
    if (name == nullptr || *name == '\0') {
        SetWhy(why, "QUARNEL_NETNS is not set: not started by tests/netns/netns-run");
        return false;
    }
    if (!IsHarnessName(name)) {
        SetWhy(why, std::string("QUARNEL_NETNS='") + name + "' is not a namespace of the test harness");
        return false;
    }
    struct stat named
    {
    };
    struct stat own
    {
    };
    // The || stops at the first failing stat, so *why keeps that path's error.
    if (!StatNamespace(std::string("/run/netns/") + name, &named, why) ||
        !StatNamespace("/proc/self/ns/net", &own, why)) {
        return false;
    }
    if (!SameNamespace(named, own)) {
        SetWhy(why, std::string("this process does not run inside the namespace ") + name);
        return false;
    }
    SetWhy(why, std::string("inside the harness namespace ") + name);
    return true;
}

bool InPrivateNamespace(std::string* why)
{
    struct stat own
    {
    };
    struct stat machine
    {
    };
    if (!StatNamespace("/proc/self/ns/net", &own, why) || !StatNamespace("/proc/1/ns/net", &machine, why)) {
        return false;
    }
    // Process 1's namespace stands for the machine's own network, so matching it means no
    // isolation.
    if (SameNamespace(own, machine)) {
        SetWhy(why, "this process shares the network namespace of process 1 (the machine's own network)");
        return false;
    }
    SetWhy(why, "inside a network namespace of its own");
    return true;
}

} // namespace quarnel
