// The record of every write the engine makes to the simulated desktop: attribute writes,
// actions, activations, hides and launches. Tests assert on it.
#pragma once

#include <string>
#include <vector>

#include "platform/ports/AxValue.h"
#include "platform/sim/SimThreads.h"

namespace qb::sim {

struct JournalEntry {
    double time = 0;
    SimThread thread = SimThread::main;
    port::AxElement element;  // {0} for workspace calls without an element (open)
    std::string name;         // attribute, action ("AXRaise") or call ("activate", "openApplication")
    port::AxValue value;      // monostate for actions
    port::AxError result = port::AxError::success;
};

class SimJournal {
public:
    void add(JournalEntry entry) { entries_.push_back(std::move(entry)); }
    const std::vector<JournalEntry>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

    // One line per entry without the time, e.g. "worker win:12 AXPosition (0, 25)" or
    // "main app:101 activate"; a failed write ends in " -> cannotComplete".
    std::vector<std::string> lines() const;

private:
    std::vector<JournalEntry> entries_;
};

// Text forms used by journal lines and test messages.
std::string describeElement(port::AxElement element);
std::string describeValue(const port::AxValue& value);
std::string describeError(port::AxError error);

}  // namespace qb::sim
