// The MD5 compression function's builds for each instruction set. Internal
// to crypto/.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnlok {

// Runs the compression function over `blocks` consecutive 64-byte blocks;
// the state and the steps in vector registers, each auxiliary function one
// three-input instruction.
void Md5TransformAvx512(uint32_t state[4], const uint8_t* data, size_t blocks);

}  // namespace tarnlok
