#include "Cache/Hashing.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace lanternmoth {

std::string sha256Hex(std::string_view bytes) {
    // Fetched once: looking the algorithm up again for every digest costs more than hashing a
    // small file. A fetched algorithm may be used by any number of threads at once.
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!sha256 || EVP_Digest(bytes.data(), bytes.size(), digest, &length, sha256, nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHexDigits[digest[i] >> 4]);
        hex.push_back(kHexDigits[digest[i] & 0x0f]);
    }
    return hex;
}

} // namespace lanternmoth
