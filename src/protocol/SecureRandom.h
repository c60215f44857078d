#pragma once

#include <cstddef>

namespace quarnel {

// Fills `length` bytes from the operating system's cryptographically secure random source
// (getrandom on Linux, BCryptGenRandom on Windows). False, with the bytes undefined, when the
// source fails; callers must then not go on with weaker numbers.
bool SecureRandomFill(void* data, size_t length);

} // namespace quarnel
