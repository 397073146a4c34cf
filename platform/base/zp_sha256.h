// SHA-256 by the system's own implementation (libcrypto on Linux, CNG on Windows): the
// ledger chains its lines and names each record by it, and the journal checks both.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zp {

inline constexpr size_t Sha256_Size = 32;
using Sha256_Digest = std::array<uint8_t, Sha256_Size>;

// The digest of n bytes at data. Throws std::runtime_error (Russian text) only when the
// system's implementation itself fails, which leaves nothing sound to answer.
Sha256_Digest Sha256(const void *data, size_t n);

using Sha256_Hex_Array = std::array<char, 2 * Sha256_Size>;

// The digest in lowercase hex, 64 digits. The array form allocates nothing: readers of the
// ledger hash every record and every line.
Sha256_Hex_Array Sha256_Hex_Digits(const void *data, size_t n);
inline Sha256_Hex_Array Sha256_Hex_Digits(std::string_view bytes)
{
    return Sha256_Hex_Digits(bytes.data(), bytes.size());
}
std::string Sha256_Hex(const void *data, size_t n);
inline std::string Sha256_Hex(std::string_view bytes) { return Sha256_Hex(bytes.data(), bytes.size()); }

} // namespace zp
