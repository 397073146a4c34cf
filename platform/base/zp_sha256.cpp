// What the digest's users share on every system: the hex form.
#include "zp_sha256.h"

namespace zp {

Sha256_Hex_Array Sha256_Hex_Digits(const void *data, size_t n)
{
    static constexpr char Digits[] = "0123456789abcdef";
    const Sha256_Digest digest = Sha256(data, n);
    Sha256_Hex_Array hex;
    for (size_t i = 0; i < digest.size(); ++i) {
        hex[2 * i] = Digits[digest[i] >> 4];
        hex[2 * i + 1] = Digits[digest[i] & 0x0F];
    }
    return hex;
}

std::string Sha256_Hex(const void *data, size_t n)
{
    const Sha256_Hex_Array hex = Sha256_Hex_Digits(data, n);
    return std::string(hex.data(), hex.size());
}

} // namespace zp
