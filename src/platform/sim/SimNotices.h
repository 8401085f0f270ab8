// The notices posted, in order, for tests to compare whole.
#pragma once

#include <string>
#include <vector>

#include "platform/ports/NoticePort.h"

namespace qb::sim {

class SimNotices : public port::NoticePort {
public:
    struct Notice {
        std::string title;
        std::string body;
        friend bool operator==(const Notice&, const Notice&) = default;
    };

    void post(const std::string& title, const std::string& body) override { posted_.push_back({title, body}); }

    const std::vector<Notice>& posted() const { return posted_; }
    void clear() { posted_.clear(); }

private:
    std::vector<Notice> posted_;
};

}  // namespace qb::sim
