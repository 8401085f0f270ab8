// Environment variables the web host sets for its own process only (the window class Qt reads
// from RESOURCE_NAME): the programs it starts (xdg-open, xdg-mime) get the user's environment
// as it was before, so what they open is not named after the web app.
#pragma once

#include <QProcessEnvironment>

#include <string>

namespace qb::webhost::OwnVariables {

// Sets `name` to `value` in this process; programs started with usersEnvironment() see the
// value from before the first such call (unset, when it was). Call before other threads start.
void set(const std::string& name, const std::string& value);

// This process's environment with the user's values back in place of ours.
QProcessEnvironment usersEnvironment();

}  // namespace qb::webhost::OwnVariables
