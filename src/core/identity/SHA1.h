// Our own SHA-1 (FIPS 180-1): the digest behind version-5 UUIDs and the web-host fingerprint.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qb::SHA1 {

using Digest = std::array<std::uint8_t, 20>;

// Incremental hashing, for input that arrives in pieces (a file read in blocks).
class Context {
public:
    Context();
    void update(std::span<const std::uint8_t> bytes);
    void update(std::string_view bytes);
    // The digest of everything given so far. The context must not be updated afterwards.
    Digest finish();

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 5> state_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;  // in bytes
};

// The 20-byte digest of the bytes.
Digest hash(std::span<const std::uint8_t> bytes);
Digest hash(std::string_view bytes);

// The digest as 40 lower-case hexadecimal digits, two per byte.
std::string hex(const Digest& digest);

}  // namespace qb::SHA1
