// The items of one folder as its listing gives them, "." and ".." left out, each with its kind:
// a symbolic link is a link, never what it points to. The walks of the applications folders
// (the catalogue's listing, the watch's arming) go down the tree through it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qb::FolderItems {

enum class Kind { folder, link, other };

// Calls `each` with every item's name (ending with a NUL, so name.data() suits *at calls),
// its kind and a descriptor of `folder`, both valid during the call; nothing when the folder
// cannot be opened.
void list(const std::string& folder, const std::function<void(std::string_view name, Kind kind, int at)>& each);

}  // namespace qb::FolderItems
