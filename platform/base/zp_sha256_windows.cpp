// SHA-256 on Windows: the system's CNG (bcrypt), one call for the whole input.
#include "zp_sha256.h"

#include <windows.h>

#include <bcrypt.h>

#include <climits>
#include <stdexcept>

namespace zp {

Sha256_Digest Sha256(const void *data, size_t n)
{
    Sha256_Digest digest{};
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    // BCryptHash takes a ULONG length, so a larger input is refused and ends in the throw.
    bool ok =
        n <= ULONG_MAX && BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0));
    if (ok)
        ok = BCRYPT_SUCCESS(BCryptHash(algorithm, nullptr, 0, static_cast<PUCHAR>(const_cast<void *>(data)), ULONG(n),
                                       digest.data(), ULONG(digest.size())));
    // The provider is closed whenever it was opened, before any throw.
    if (algorithm)
        BCryptCloseAlgorithmProvider(algorithm, 0);
    if (!ok)
        throw std::runtime_error("система не смогла вычислить SHA-256");
    return digest;
}

} // namespace zp
