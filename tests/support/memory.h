// Searching this process's own memory for secrets it should have wiped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnlok::test {

// Counts where the writable memory of this process (heap, stacks, data)
// holds one of `patterns`. Each pattern is given with every byte XORed with
// `mask`, and the memory is compared the same way, so that the search's own
// copies of the patterns (and of what it has read) never match: only bytes
// that really are a pattern count.
size_t CountInProcessMemory(const std::vector<std::string>& maskedPatterns, uint8_t mask);

}  // namespace tarnlok::test
