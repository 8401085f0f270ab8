// Lookups and the few model changes that several simulated ports share.
#include "platform/sim/SimModel.h"

#include <algorithm>

namespace qb::sim {

namespace {
bool isWindow(const StackItem& item, std::int64_t number) {
    const auto* n = std::get_if<std::int64_t>(&item);
    return n && *n == number;
}
}  // namespace

SimApp* SimModel::findApp(std::int32_t pid) {
    for (auto& app : apps) {
        if (app.pid == pid) return &app;
    }
    return nullptr;
}

const SimApp* SimModel::findApp(std::int32_t pid) const {
    for (const auto& app : apps) {
        if (app.pid == pid) return &app;
    }
    return nullptr;
}

SimWindow* SimModel::findWindow(std::int64_t number) {
    for (auto& app : apps) {
        for (auto& window : app.windows) {
            if (window.number == number) return &window;
        }
    }
    return nullptr;
}

SimApp* SimModel::ownerOf(std::int64_t number) {
    for (auto& app : apps) {
        for (auto& window : app.windows) {
            if (window.number == number) return &app;
        }
    }
    return nullptr;
}

std::optional<std::int64_t> SimModel::frontWindowOf(std::int32_t pid) const {
    const SimApp* app = findApp(pid);
    if (!app) return std::nullopt;
    for (const auto& item : stacking) {
        const auto* n = std::get_if<std::int64_t>(&item);
        if (!n) continue;
        for (const auto& window : app->windows) {
            if (window.number == *n) return *n;
        }
    }
    return std::nullopt;
}

void SimModel::bringToFront(std::int64_t number) {
    std::erase_if(stacking, [number](const StackItem& item) { return isWindow(item, number); });
    stacking.insert(stacking.begin(), StackItem{number});
}

void SimModel::closeWindow(std::int64_t number) {
    std::erase_if(stacking, [number](const StackItem& item) { return isWindow(item, number); });
    for (auto& app : apps) {
        std::erase_if(app.windows, [number](const SimWindow& w) { return w.number == number; });
        if (app.mainWindow == number) app.mainWindow.reset();
    }
    if (focusedWindow != number) return;
    // Focus passes to the next window of the same application, as a window manager does.
    focusedWindow.reset();
    if (frontmostPid) focusedWindow = frontWindowOf(*frontmostPid);
}

void SimModel::settle(double now) {
    for (auto& app : apps) {
        for (auto& window : app.windows) {
            auto due = std::stable_partition(window.pending.begin(), window.pending.end(),
                                             [now](const PendingWrite& w) { return w.due <= now + 1e-9; });
            for (auto it = window.pending.begin(); it != due; ++it) {
                port::Rect frame = window.frame.value_or(port::Rect{});
                if (const auto* p = std::get_if<port::Point>(&it->value)) {
                    frame.x = p->x;
                    frame.y = p->y;
                } else if (const auto* s = std::get_if<port::Size>(&it->value)) {
                    frame.width = s->width;
                    frame.height = s->height;
                }
                window.frame = frame;
            }
            window.pending.erase(window.pending.begin(), due);
        }
    }
}

}  // namespace qb::sim
