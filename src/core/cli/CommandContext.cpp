// Construction of a command context, with the default "no icon" lookup.
#include "core/cli/CommandContext.h"

#include <utility>

namespace qb {

// Moves the caller's values into the fields, then replaces an empty confirm or icon callback with
// a default, because calling an empty std::function throws. quitWebApp gets no default, so it must
// be tested before use.
CommandContext::CommandContext(std::chrono::system_clock::time_point now, bool interactive, UserFolders folders,
                               std::optional<std::string> hostBinary, std::string skillText,
                               std::vector<std::string> manifestFolders, QuillbayControlling* controller,
                               Confirm confirm, IconForURL iconForURL)
    : now(now),
      interactive(interactive),
      folders(std::move(folders)),
      hostBinary(std::move(hostBinary)),
      skillText(std::move(skillText)),
      manifestFolders(std::move(manifestFolders)),
      controller(controller),
      confirm(std::move(confirm)),
      iconForURL(std::move(iconForURL)) {
    // The bare name would mean the parameter, already moved from. The default answers no, so an
    // unasked question counts as refused.
    if (!this->confirm) this->confirm = [](const std::string&) { return false; };
    if (!this->iconForURL) {
        this->iconForURL = [](const std::string&) -> std::optional<std::vector<std::uint8_t>> { return std::nullopt; };
    }
}

}  // namespace qb
