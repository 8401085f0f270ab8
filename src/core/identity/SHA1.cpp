// SHA-1 block function and padding, written from FIPS 180-1.
#include "core/identity/SHA1.h"

#include <bit>
#include <cstring>

namespace qb::SHA1 {

// Computes a SHA-1 digest from input given in pieces of any size. The constructor loads the
// standard starting state, update feeds whole 64-byte blocks to compress and keeps the remainder
// in the buffer, and finish pushes padding through the same path before reading the state out.
// Between calls the buffer holds fewer than 64 bytes, which both update and finish rely on. The
// one-shot hash functions run this sequence on a fresh context, so they share nothing between
// calls.
Context::Context() : state_{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u} {}

void Context::compress(const std::uint8_t* block) {
    std::uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        // Words are assembled high byte first, as SHA-1 demands, whatever the machine's byte
        // order.
        w[t] = std::uint32_t{block[4 * t]} << 24 | std::uint32_t{block[4 * t + 1]} << 16 |
               std::uint32_t{block[4 * t + 2]} << 8 | std::uint32_t{block[4 * t + 3]};
    }
    for (int t = 16; t < 80; ++t) w[t] = std::rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
    for (int t = 0; t < 80; ++t) {
        std::uint32_t f, k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const std::uint32_t temp = std::rotl(a, 5) + f + e + k + w[t];
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = temp;
    }
    // The working values are added to the old state, not stored over it, which chains each block
    // to those before it.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
}

void Context::update(std::span<const std::uint8_t> bytes) {
    length_ += bytes.size();
    std::size_t offset = 0;
    // A partial block from an earlier call must be completed first, or bytes would be hashed out
    // of order.
    if (buffered_ > 0) {
        const std::size_t take = std::min(bytes.size(), buffer_.size() - buffered_);
        std::memcpy(buffer_.data() + buffered_, bytes.data(), take);
        buffered_ += take;
        offset = take;
        // Still short of a block: returning here keeps the tail code from overwriting the buffered
        // bytes.
        if (buffered_ < buffer_.size()) return;
        compress(buffer_.data());
        buffered_ = 0;
    }
    // Whole blocks are hashed straight from the input without passing through the buffer.
    for (; bytes.size() - offset >= 64; offset += 64) compress(bytes.data() + offset);
    const std::size_t rest = bytes.size() - offset;
    if (rest > 0) std::memcpy(buffer_.data(), bytes.data() + offset, rest);
    buffered_ = rest;
}

void Context::update(std::string_view bytes) {
    update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Digest Context::finish() {
    // Taken before padding, because update below also counts the padding bytes.
    const std::uint64_t bits = length_ * 8;
    // A 0x80 marker, zeros up to 56 mod 64, then the message length in bits, big-endian.
    std::uint8_t padding[72] = {0x80};
    // With 3 bytes buffered, 53 padding bytes plus 8 length bytes fill one block. With 60, the
    // length no longer fits, so 60 + 8 more end a second block. The largest case, 56 buffered,
    // uses all 72 bytes of the array.
    const std::size_t padLength = (buffered_ < 56 ? 56 : 120) - buffered_;
    for (int i = 0; i < 8; ++i) padding[padLength + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    const std::uint64_t keptLength = length_;
    update(std::span<const std::uint8_t>(padding, padLength + 8));
    length_ = keptLength;

    Digest digest;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * j));
    }
    return digest;
}

Digest hash(std::span<const std::uint8_t> bytes) {
    Context context;
    context.update(bytes);
    return context.finish();
}

Digest hash(std::string_view bytes) {
    Context context;
    context.update(bytes);
    return context.finish();
}

std::string hex(const Digest& digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(40);
    for (const std::uint8_t byte : digest) {
        // High half first, so 0x0F becomes "0f" and keeps its leading zero.
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0x0F]);
    }
    return out;
}

}  // namespace qb::SHA1
