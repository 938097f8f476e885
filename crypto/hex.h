#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarnlok {

// The first `count` bytes as upper-case hexadecimal text, two digits a byte.
std::string BytesToHex(const uint8_t* buffer, size_t count);

}  // namespace tarnlok
