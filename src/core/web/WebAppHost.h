// Where a web app's host runs from, as `app remove` needs it to ask the host to quit and to
// tell the host from any other program: the data folder whose lock the running host holds, and
// the host program of the web app's bundle.
#pragma once

#include <string>

namespace qb {

struct WebAppHost {
    std::string dataFolder;
    // webHostExecutable() of the bundle; "" when no bundle can be named for the web app, so no
    // process is ever its host.
    std::string program;
};

}  // namespace qb
