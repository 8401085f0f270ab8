// Stamp file encoding and decoding; see UpdateStamp.h.
#include "core/update/UpdateStamp.h"

#include <charconv>

#include "core/json/JSONReader.h"
#include "core/json/JSONValue.h"
#include "core/paths/AtomicFile.h"
#include "core/paths/RegularFile.h"

namespace qb::UpdateDisk {

namespace {

// `width` is a minimum: 7 at width 2 gives "07", while 12345 at width 4 is written whole.
void appendPadded(std::string& out, long long value, int width) {
    // The longest long long takes 20 characters with its sign, so the conversion cannot run out of
    // room and its error can be ignored.
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    const auto length = static_cast<int>(end - buffer);
    for (int i = length; i < width; ++i) out += '0';
    out.append(buffer, end);
}

// Reads exactly `width` ASCII digits at `pos`.
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t width) {
    if (pos + width > text.size()) return std::nullopt;
    // The callers ask for 2 or 4 digits, so the value cannot overflow an int.
    int value = 0;
    for (std::size_t i = pos; i < pos + width; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// A text, null (absent), or anything else (the stamp does not decode).
bool readOptionalText(const JSONValue& object, std::string_view key, std::optional<std::string>& out) {
    // The result says whether the member is acceptable, not whether it is there: absent and null
    // return true and leave `out` as it was.
    const JSONValue* value = object.find(key);
    if (!value || value->isNull()) return true;
    const std::string* text = value->stringValue();
    if (!text) return false;
    out = *text;
    return true;
}

}  // namespace

std::string iso8601(std::chrono::sys_seconds time) {
    using namespace std::chrono;
    // Rounding down, not towards zero, keeps the time of day from going negative before 1970: one
    // second before the epoch gives 1969-12-31T23:59:59Z.
    const sys_days day = floor<days>(time);
    const year_month_day date(day);
    const hh_mm_ss<seconds> clock(time - day);
    std::string out;
    appendPadded(out, static_cast<int>(date.year()), 4);
    out += '-';
    appendPadded(out, static_cast<unsigned>(date.month()), 2);
    out += '-';
    appendPadded(out, static_cast<unsigned>(date.day()), 2);
    out += 'T';
    appendPadded(out, clock.hours().count(), 2);
    out += ':';
    appendPadded(out, clock.minutes().count(), 2);
    out += ':';
    appendPadded(out, clock.seconds().count(), 2);
    out += 'Z';
    return out;
}

// The minimum of 20 characters, 19 for date and time plus a zone, is tested first because the
// fixed positions after it are read unchecked. Fractional seconds are refused, since the zone must
// start right after the seconds.
std::optional<std::chrono::sys_seconds> parseISO8601(std::string_view text) {
    using namespace std::chrono;
    // YYYY-MM-DDTHH:MM:SS followed by Z or +hh:mm / -hh:mm.
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't') ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    const auto y = digits(text, 0, 4), mo = digits(text, 5, 2), d = digits(text, 8, 2);
    const auto h = digits(text, 11, 2), mi = digits(text, 14, 2), s = digits(text, 17, 2);
    if (!y || !mo || !d || !h || !mi || !s) return std::nullopt;
    const year_month_day date{year(*y), month(static_cast<unsigned>(*mo)), day(static_cast<unsigned>(*d))};
    // The calendar check refuses dates such as 30 February; a leap second written as 60 is refused
    // too.
    if (!date.ok() || *h > 23 || *mi > 59 || *s > 59) return std::nullopt;
    int offsetMinutes = 0;
    const std::string_view zone = text.substr(19);
    if (zone == "Z" || zone == "z") {
        offsetMinutes = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        const auto oh = digits(zone, 1, 2), om = digits(zone, 4, 2);
        if (!oh || !om || *oh > 23 || *om > 59) return std::nullopt;
        // The sign covers hours and minutes together: "-05:30" gives -330.
        offsetMinutes = (*oh * 60 + *om) * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    // Local time minus its offset is UTC, so 01:00:00+02:00 becomes 23:00:00 of the day before.
    return sys_seconds(sys_days(date)) + hours(*h) + minutes(*mi) + seconds(*s) - minutes(offsetMinutes);
}

std::string encode(const UpdateStamp& stamp) {
    // Keys in sorted order: downloadURL, lastAttemptAt, latestVersion.
    std::string out = "{\n";
    bool first = true;
    // The comma goes before each member but the first, so leaving out an optional one never leaves
    // a stray comma.
    const auto member = [&](std::string_view key, std::string_view value) {
        if (!first) out += ",\n";
        first = false;
        out += "  ";
        appendQuotedJSON(out, key);
        out += " : ";
        appendQuotedJSON(out, value);
    };
    if (stamp.downloadURL) member("downloadURL", *stamp.downloadURL);
    // Written unconditionally, because load() rejects a stamp without it. Absent optional members
    // are left out and read back as absent.
    member("lastAttemptAt", iso8601(stamp.lastAttemptAt));
    if (stamp.latestVersion) member("latestVersion", *stamp.latestVersion);
    out += "\n}\n";
    return out;
}

// All or nothing: unreadable JSON, a missing or malformed time, or an optional member of the wrong
// type gives nullopt, never a partly filled stamp. Other keys are ignored.
std::optional<UpdateStamp> load(const std::string& path) {
    const std::optional<std::string> text = RegularFile::read(path);
    if (!text) return std::nullopt;
    JSONValue root;
    try {
        root = JSONReader::parse(*text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Valid JSON may also be an array or a plain value, which is no stamp.
    if (!root.objectValue()) return std::nullopt;
    const JSONValue* attempt = root.find("lastAttemptAt");
    const std::string* attemptText = attempt ? attempt->stringValue() : nullptr;
    if (!attemptText) return std::nullopt;
    const std::optional<std::chrono::sys_seconds> when = parseISO8601(*attemptText);
    if (!when) return std::nullopt;
    UpdateStamp stamp{*when, std::nullopt, std::nullopt};
    if (!readOptionalText(root, "latestVersion", stamp.latestVersion)) return std::nullopt;
    if (!readOptionalText(root, "downloadURL", stamp.downloadURL)) return std::nullopt;
    return stamp;
}

// Mode 0644 lets the owner write and everyone read. Nothing is caught here, so an exception from
// the write reaches the caller.
void save(const UpdateStamp& stamp, const std::string& path) { AtomicFile::write(encode(stamp), path, 0644); }

}  // namespace qb::UpdateDisk
