// See FolderItems.h. The kind comes from the listing where the file system gives one, else from
// an lstat of the item.
#include "core/appid/FolderItems.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace qb::FolderItems {

void list(const std::string& folder, const std::function<void(std::string_view name, Kind kind, int at)>& each) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    const int at = ::dirfd(listing);
    while (const dirent* item = ::readdir(listing)) {
        const std::string_view name = item->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = item->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(at, item->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
            }
        }
        each(name, type == DT_DIR ? Kind::folder : type == DT_LNK ? Kind::link : Kind::other, at);
    }
    ::closedir(listing);
}

}  // namespace qb::FolderItems
