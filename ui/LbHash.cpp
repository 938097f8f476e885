/*
 * TLbMD5 forwards every digest call unchanged to its Md5FileDigester member, which is its only
 * state, so the order of calls and the results are that digester's.
 */
#include "ui/LbHash.h"

namespace tarnlok {

TLbMD5::TLbMD5(TComponent* owner) : TLbHash(owner) {}

void TLbMD5::DigestFile(const std::string& path) { digester_.DigestFile(path); }

void TLbMD5::BeginDigest() { digester_.BeginDigest(); }

void TLbMD5::AddToDigest(const uint8_t* bytes, size_t count) { digester_.AddToDigest(bytes, count); }

void TLbMD5::EndDigest() { digester_.EndDigest(); }

void TLbMD5::GetDigest(uint8_t digest[16]) const { digester_.GetDigest(digest); }

}  // namespace tarnlok
