// Hexadecimal text <-> bytes, for test tables and for the command lines of
// peer tools. Written apart from the program's own hex code, which some of
// the tests check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnlok::test {

// Two digits a byte, either case; throws std::invalid_argument for an odd
// length or a character that is no hex digit.
std::vector<uint8_t> FromHex(const std::string& text);

// Upper-case, two digits a byte.
std::string ToHex(const uint8_t* bytes, size_t count);
std::string ToHex(const std::vector<uint8_t>& bytes);
std::string ToHex(const std::string& bytes);

}  // namespace tarnlok::test
