// The user's home folder as the programs see it: every path they build starts here.
#pragma once

#include <string>

namespace qb::HomeFolder {

// $HOME when it is set and not empty, else the password database's entry, else "/"; broken
// UTF-8 replaced with U+FFFD.
std::string current();

}  // namespace qb::HomeFolder
