// What the digest's users share on every system: the hex form.
#include "zp_sha256.h"

namespace zp {

std::string Sha256_Hex(const void *data, size_t n)
{
    static constexpr char Digits[] = "0123456789abcdef";
    const Sha256_Digest digest = Sha256(data, n);
    std::string hex;
    hex.reserve(2 * digest.size());
    for (const uint8_t b : digest) {
        hex += Digits[b >> 4];
        hex += Digits[b & 0x0F];
    }
    return hex;
}

} // namespace zp
