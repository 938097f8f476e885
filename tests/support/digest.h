// The MD5 digest of a whole string, as the container's digest field holds
// it, for tests that check what a run wrote.
#pragma once

#include <string>

namespace tarnlok::test {

// The digest of `bytes` as upper-case hexadecimal text.
std::string Md5Text(const std::string& bytes);

}  // namespace tarnlok::test
