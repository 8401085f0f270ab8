// Version-5 UUIDs over our SHA-1.
#include "core/identity/StableIdentity.h"

#include <algorithm>

#include "core/identity/SHA1.h"

namespace qb::StableIdentity {

// Derives repeatable UUIDs by hashing a namespace's bytes followed by a name. The fixed namespace
// is parsed once, on first use, and changing it would change every data-store identifier.
Uuid dataStoreNamespace() {
    static const Uuid value = *Uuid::parse("D4A7E1C2-53B9-4000-8000-000000000001");
    return value;
}

Uuid uuidV5(const Uuid& nameSpace, std::string_view name) {
    SHA1::Context context;
    context.update(std::span<const std::uint8_t>(nameSpace.bytes));
    context.update(name);
    const SHA1::Digest digest = context.finish();

    Uuid uuid;
    std::copy_n(digest.begin(), uuid.bytes.size(), uuid.bytes.begin());
    // The high half becomes version 5: 0xAB turns into 0x5B.
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x50);
    // The top two bits become binary 10, the standard variant: 0xFF turns into 0xBF.
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);
    return uuid;
}

Uuid dataStoreIdentifier(std::string_view bundleIdentifier) {
    return uuidV5(dataStoreNamespace(), bundleIdentifier);
}

}  // namespace qb::StableIdentity
