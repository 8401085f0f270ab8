// The record of what was set lives with the program launcher, which the tray app shares, so
// both programs give their children the same user's environment.
#include "webhost/OwnVariables.h"

#include "platform/x11/ProcessLauncher.h"

namespace qb::webhost::OwnVariables {

void set(const std::string& name, const std::string& value) { x11::ProcessLauncher::setOwnVariable(name, value); }

QProcessEnvironment usersEnvironment() {
    QProcessEnvironment environment;
    for (const std::string& entry : x11::ProcessLauncher::usersEnvironment()) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos) continue;
        environment.insert(QString::fromStdString(entry.substr(0, equals)),
                           QString::fromStdString(entry.substr(equals + 1)));
    }
    return environment;
}

}  // namespace qb::webhost::OwnVariables
