// The environment first, so a test or a session can point the programs at another home.
#include "cli/session/HomeFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "core/base/Utf8.h"

namespace qb::HomeFolder {

std::string current() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return Utf8::sanitized(home);
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return Utf8::sanitized(entry->pw_dir);
    }
    return "/";
}

}  // namespace qb::HomeFolder
