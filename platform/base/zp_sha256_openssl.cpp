// SHA-256 on Linux: libcrypto's EVP interface.
#include "zp_sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace zp {

// One EVP_Digest call hashes the whole input; the size check makes sure exactly 32 bytes were
// written.
Sha256_Digest Sha256(const void *data, size_t n)
{
    Sha256_Digest digest{};
    unsigned int size = 0;
    if (EVP_Digest(data, n, digest.data(), &size, EVP_sha256(), nullptr) != 1 || size != digest.size())
        throw std::runtime_error("библиотека libcrypto не смогла вычислить SHA-256");
    return digest;
}

} // namespace zp
