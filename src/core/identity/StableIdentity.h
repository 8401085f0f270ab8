// Name-based (version 5) UUIDs and the website-data-store identifier of a web app, the same on
// every machine and every run without being stored first.
#pragma once

#include <string_view>

#include "core/identity/Uuid.h"

namespace qb::StableIdentity {

// D4A7E1C2-53B9-4000-8000-000000000001, the namespace of every data-store identifier.
Uuid dataStoreNamespace();

// The version-5 UUID of the namespace and the name's bytes (taken as they are: no
// normalisation, no terminator).
Uuid uuidV5(const Uuid& nameSpace, std::string_view name);

// uuidV5(dataStoreNamespace(), bundleIdentifier).
Uuid dataStoreIdentifier(std::string_view bundleIdentifier);

}  // namespace qb::StableIdentity
