// The values from before are kept beside the process environment, which stays the one source
// of every other variable (the engine and Qt may set their own later).
#include "webhost/OwnVariables.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

namespace qb::webhost::OwnVariables {

namespace {

std::mutex& lock() {
    static std::mutex mutex;
    return mutex;
}

// Each variable set for this process alone, with the user's value (nullopt: unset).
std::map<std::string, std::optional<std::string>>& usersValues() {
    static std::map<std::string, std::optional<std::string>> values;
    return values;
}

}  // namespace

void set(const std::string& name, const std::string& value) {
    const std::lock_guard guard(lock());
    if (!usersValues().contains(name)) {
        const char* before = std::getenv(name.c_str());
        usersValues().emplace(name, before ? std::optional<std::string>(before) : std::nullopt);
    }
    ::setenv(name.c_str(), value.c_str(), 1);
}

QProcessEnvironment usersEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const std::lock_guard guard(lock());
    for (const auto& [name, value] : usersValues()) {
        if (value) {
            environment.insert(QString::fromStdString(name), QString::fromStdString(*value));
        } else {
            environment.remove(QString::fromStdString(name));
        }
    }
    return environment;
}

}  // namespace qb::webhost::OwnVariables
