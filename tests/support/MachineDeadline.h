// Time limits of the tests' waits, counted in the time the machine could give them. A wait for
// a window, a process or an answer ends as soon as what it waits for happens; its limit only
// stops a wait for something that never comes. On a machine with more runnable threads than
// processors, each moment counts for the share of a processor a runnable thread gets then, so a
// limit that a wait never nears on a quiet machine is not reached early beside forty busy
// processes either, and a wait for what never comes still ends.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace qb::test {

class MachineDeadline {
public:
    explicit MachineDeadline(std::chrono::milliseconds limit) : left_(limit) {}
    explicit MachineDeadline(int milliseconds) : MachineDeadline(std::chrono::milliseconds(milliseconds)) {}

    // Whether the limit is used up; each call counts the time since the last one at the
    // machine's share of that moment.
    bool expired() {
        const Clock::time_point now = Clock::now();
        left_ -= std::chrono::duration_cast<Duration>((now - last_) * share());
        last_ = now;
        return left_ <= Duration::zero();
    }

    // What is left of the limit in wall time at the machine's present share, never negative:
    // for a wait that blocks in one call (poll on a descriptor).
    std::chrono::milliseconds left() {
        if (expired()) return std::chrono::milliseconds(0);
        return std::chrono::ceil<std::chrono::milliseconds>(left_ / share());
    }

    // The share of a processor a runnable thread gets now: processors over runnable threads
    // (from /proc/loadavg, which counts the caller too), at most 1; 1 where it cannot be read.
    static double share() { return shareOf(false); }

    // The same for a limit given once, up front (a tool's --timeout): also no more than the
    // last minute's load average allows, since the moment of the call may be a quiet one.
    static double lastingShare() { return shareOf(true); }

private:
    static double shareOf(bool lasting) {
        std::ifstream in("/proc/loadavg");
        std::string minute, five, fifteen, tasks;
        if (!(in >> minute >> five >> fifteen >> tasks)) return 1.0;
        double runnable = std::atof(tasks.substr(0, tasks.find('/')).c_str());
        if (lasting) runnable = std::max(runnable, std::atof(minute.c_str()));
        const double processors = std::max(1u, std::thread::hardware_concurrency());
        return runnable <= processors ? 1.0 : processors / runnable;
    }

    using Clock = std::chrono::steady_clock;
    using Duration = std::chrono::duration<double, std::milli>;

    Duration left_;
    Clock::time_point last_ = Clock::now();
};

}  // namespace qb::test
