// Journal lines are compared whole by tests, so every value has one fixed text form.
#include "platform/sim/SimJournal.h"

#include <charconv>

#include "platform/sim/SimElements.h"

namespace qb::sim {

namespace {

// Turns journal entries into text lines made of thread, element, name, value and error, leaving
// out an empty value and a successful result. The describe functions supply the parts and share
// the two number overloads. These use std::to_chars, which ignores the locale and gives a double
// its shortest form that reads back unchanged, so 25.0 prints as 25.
std::string number(double value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}

std::string number(std::int64_t value) {
    // The longest value, the smallest std::int64_t, takes 20 characters with its sign, so 24 are
    // enough.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("?");
}

}  // namespace

std::string describeElement(port::AxElement element) {
    switch (elements::kindOf(element)) {
        case elements::Kind::none: return "none";
        case elements::Kind::systemWide: return "system";
        // The braces pin the call to the integer overload and refuse a narrowing conversion at
        // compile time.
        case elements::Kind::application: return "app:" + number(std::int64_t{elements::idOf(element)});
        case elements::Kind::window: return "win:" + number(std::int64_t{elements::idOf(element)});
        case elements::Kind::closeButton: return "close:" + number(std::int64_t{elements::idOf(element)});
    }
    return "?";
}

std::string describeValue(const port::AxValue& value) {
    struct Visitor {
        // This empty text is what makes lines leave the value out; an empty string value still
        // shows, as a pair of quotes.
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t i) const { return number(i); }
        std::string operator()(double d) const { return number(d); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
        std::string operator()(port::Point p) const { return "(" + number(p.x) + ", " + number(p.y) + ")"; }
        std::string operator()(port::Size s) const { return number(s.width) + "x" + number(s.height); }
        std::string operator()(port::AxElement e) const { return describeElement(e); }
        std::string operator()(const std::vector<port::AxElement>& list) const {
            std::string text = "[";
            // The separator goes before each item except the first, so an empty list gives [] and
            // windows 3 and 4 give [win:3, win:4].
            for (std::size_t i = 0; i < list.size(); ++i) text += (i ? ", " : "") + describeElement(list[i]);
            return text + "]";
        }
    };
    return std::visit(Visitor{}, value);
}

std::string describeError(port::AxError error) {
    // There is no default label, so a compiler that warns about switches can point out an error
    // added later; until it is handled it prints as a question mark.
    switch (error) {
        case port::AxError::success: return "success";
        case port::AxError::failure: return "failure";
        case port::AxError::illegalArgument: return "illegalArgument";
        case port::AxError::invalidElement: return "invalidElement";
        case port::AxError::cannotComplete: return "cannotComplete";
        case port::AxError::attributeUnsupported: return "attributeUnsupported";
        case port::AxError::actionUnsupported: return "actionUnsupported";
        case port::AxError::apiDisabled: return "apiDisabled";
        case port::AxError::noValue: return "noValue";
    }
    return "?";
}

std::vector<std::string> SimJournal::lines() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& entry : entries_) {
        std::string line = entry.thread == SimThread::main ? "main " : "worker ";
        line += describeElement(entry.element) + " " + entry.name;
        std::string value = describeValue(entry.value);
        if (!value.empty()) line += " " + value;
        // The error comes last: a size write of 800 by 600 failing on a worker reads "worker
        // win:12 AXSize 800x600 -> cannotComplete".
        if (entry.result != port::AxError::success) line += " -> " + describeError(entry.result);
        out.push_back(std::move(line));
    }
    return out;
}

}  // namespace qb::sim
