// The shared fixture of the X11 integration tests: a backend connected to the private test
// server, helpers that open real client windows, and a bounded wait that pumps events.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "X11TestServer.h"
#include "platform/ports/AxNames.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11Elements.h"

namespace qb::x11test {

class CapturingLog : public port::LogPort {
public:
    void log(std::string_view category, std::string_view line) override {
        std::lock_guard guard(lock_);
        lines_.push_back(std::string(category) + ": " + std::string(line));
    }
    std::vector<std::string> lines() const {
        std::lock_guard guard(lock_);
        return lines_;
    }
    bool contains(std::string_view text) const {
        std::lock_guard guard(lock_);
        return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

class X11Fixture : public ::testing::Test {
protected:
    struct Client {
        std::unique_ptr<ChildProcess> process;
        xcb_window_t window = XCB_NONE;
        xcb_window_t second = XCB_NONE;  // the window asked for with --also
        port::AxElement element() const { return x11::X11Elements::window(window); }
        std::int32_t pid() const { return process->pid(); }
    };

    void SetUp() override;
    void TearDown() override;

    x11::X11Desktop& desktop() { return *desktop_; }
    x11::X11Connection& connection() { return desktop_->connection(); }
    X11TestServer& server() { return *server_; }

    // Opens the test client with these arguments and waits until the window manager manages
    // its window (listed and decorated; a dock only listed), and its second window with --also. Fails the test
    // when it does not within the wait.
    Client& openClient(std::vector<std::string> arguments);
    // Starts another program (xterm, xlogo) and waits for its first managed window;
    // `environment` ("NAME=value") is added to the test server's.
    Client& openProgram(std::vector<std::string> argv, std::vector<std::string> environment = {});

    // Pumps the backend's events until the condition holds; false after `timeoutMs`.
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 15000);

    // The outer frame by the accessibility port; nullopt when unreadable.
    std::optional<port::Rect> frameOf(const Client& client);
    bool isActive(const Client& client);

    CapturingLog log_;

private:
    bool managed(xcb_window_t window);
    // What the manager has done with a window, for failure messages.
    std::string describe(xcb_window_t window);

    X11TestServer* server_ = nullptr;
    std::unique_ptr<x11::X11Desktop> desktop_;
    std::vector<std::unique_ptr<Client>> clients_;
};

}  // namespace qb::x11test
