#pragma once

#include <string>

// Checks that keep test traffic inside the private test network. Every program or test that
// opens a socket for testing asks one of these first and refuses when the answer is no; when
// the answer cannot be found out, the answer is no.
namespace quarnel {

// True when the environment variable QUARNEL_NETNS names a namespace under /run/netns made
// by the test harness (name starts with "qnl") and this process runs inside that very
// namespace. Otherwise false, with the reason in *why (when why is not null).
bool InHarnessNamespace(std::string* why);

// True when this process's network namespace differs from that of process 1 (the machine's
// own network). False when they are the same or either cannot be read.
bool InPrivateNamespace(std::string* why);

} // namespace quarnel
