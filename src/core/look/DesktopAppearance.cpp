// Reading what a desktop's own settings say of its panels; see DesktopAppearance.h.
#include "core/look/DesktopAppearance.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "core/base/UnicodeText.h"
#include "core/look/TrayMark.h"

namespace qb::look::DesktopAppearance {

namespace {

// The result is a view into the caller's text, so it is valid only while that text lives; a text
// of blanks alone comes back empty.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The text with its /* comments */ left out.
std::string withoutComments(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t open = text.find("/*", at);
        out.append(text.substr(at, open == std::string_view::npos ? std::string_view::npos : open - at));
        if (open == std::string_view::npos) break;
        const std::size_t close = text.find("*/", open + 2);
        // An unclosed comment runs to the end of the sheet: what stands before it is kept, the
        // rest dropped.
        if (close == std::string_view::npos) break;
        at = close + 2;
    }
    return out;
}

// Blanks of any kind and length as one space.
std::string collapsed(std::string_view text) {
    // Trimming first leaves no space at either end, so a selector split over lines, such as "A \n
    // B", becomes "A B" and can be compared with ==.
    std::string out;
    bool blank = false;
    for (char c : trimmed(text)) {
        const bool isBlank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (isBlank && !blank) out += ' ';
        if (!isBlank) out += c;
        blank = isBlank;
    }
    return out;
}

// Reads the longest number the trimmed text begins with and ignores what follows, so "12px" gives
// 12. from_chars takes a point as the decimal mark whatever the locale. Text with no number in
// front, or one out of range, gives nullopt.
std::optional<double> number(std::string_view text) {
    text = trimmed(text);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// Returns -1 for any other character, which is how colours() finds the end of a run of digits.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Channels run on the 0 to 255 scale but are not clamped here, so whoever turns them into bytes
// has to clamp. Alpha is 0 to 1.
struct Colour {
    double r = 0, g = 0, b = 0, alpha = 1;
};

// The colours of a style sheet's value, in order: #rgb, #rrggbb, #aarrggbb, rgb() and rgba()
// (alpha 0 to 255, or a percentage).
std::vector<Colour> colours(std::string_view value) {
    std::vector<Colour> out;
    for (std::size_t at = 0; at < value.size(); ++at) {
        if (value[at] == '#') {
            // The whole run of hex digits is measured before its form is chosen, so a run of four
            // or five digits gives no colour rather than a shorter one cut from it.
            std::size_t digits = 0;
            while (at + 1 + digits < value.size() && hexDigit(value[at + 1 + digits]) >= 0) ++digits;
            const std::string_view hex = value.substr(at + 1, digits);
            const auto pair = [&](std::size_t i) { return hexDigit(hex[i]) * 16 + hexDigit(hex[i + 1]); };
            if (digits == 3) {
                // Times 17 doubles the digit: 8 becomes 136, which is 0x88, and f becomes 255.
                out.push_back({hexDigit(hex[0]) * 17.0, hexDigit(hex[1]) * 17.0, hexDigit(hex[2]) * 17.0, 1});
            } else if (digits == 6) {
                out.push_back({double(pair(0)), double(pair(2)), double(pair(4)), 1});
            } else if (digits == 8) {
                // Alpha is the first pair here: #80ff0000 is red 255 with alpha 128 / 255, about
                // 0.5.
                out.push_back({double(pair(2)), double(pair(4)), double(pair(6)), pair(0) / 255.0});
            }
            // This leaves the position on the last digit; the loop's own step then moves past it.
            at += digits;
            continue;
        }
        const std::string rest = UnicodeText::asciiLowercased(value.substr(at, 5));
        const bool rgba = rest.rfind("rgba(", 0) == 0;
        if (!rgba && rest.rfind("rgb(", 0) != 0) continue;
        const std::size_t open = at + (rgba ? 5 : 4);
        const std::size_t close = value.find(')', open);
        // Without a closing parenthesis the search ends, keeping the colours found so far.
        if (close == std::string_view::npos) break;
        std::vector<std::string_view> parts;
        for (std::size_t from = open; from <= close;) {
            // A comma past the parenthesis belongs to the next value, so each part ends at the
            // parenthesis at the latest. The last part sets `from` to close + 1, which ends the
            // loop.
            const std::size_t comma = std::min(value.find(',', from), close);
            parts.push_back(value.substr(from, comma - from));
            from = comma + 1;
        }
        // Moving on before the checks means a call that fails them is skipped whole, and the
        // search goes on after it.
        at = close;
        if (parts.size() < 3) continue;
        const auto r = number(parts[0]), g = number(parts[1]), b = number(parts[2]);
        if (!r || !g || !b) continue;
        double alpha = 1;
        // An rgba() with only three parts stays opaque.
        if (rgba && parts.size() >= 4) {
            const std::string_view a = trimmed(parts[3]);
            // With no percent sign, find gives npos and substr takes the whole part. "50%" ends as
            // 0.5, and "128" as 128 / 255.
            const auto n = number(a.substr(0, a.find('%')));
            if (!n) continue;
            alpha = a.find('%') != std::string_view::npos ? *n / 100 : *n / 255;
        }
        out.push_back({*r, *g, *b, std::clamp(alpha, 0.0, 1.0)});
    }
    return out;
}

// The body of the first rule whose selector list names `selector`, blanks collapsed.
std::optional<std::string> ruleBody(std::string_view sheet, std::string_view selector) {
    // Comments go first, so that braces and commas inside them cannot upset the splitting below.
    // Each "{" is paired with the next "}", so nested blocks are not followed.
    const std::string text = withoutComments(sheet);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t open = text.find('{', start);
        if (open == std::string::npos) return std::nullopt;
        const std::size_t close = text.find('}', open);
        if (close == std::string::npos) return std::nullopt;
        const std::string_view selectors = std::string_view(text).substr(start, open - start);
        for (std::size_t from = 0; from <= selectors.size();) {
            const std::size_t comma = std::min(selectors.find(',', from), selectors.size());
            // The entry must equal the selector in full, case included; a longer selector that
            // merely contains it does not count. The body is copied out, since `text` ends with
            // this call.
            if (collapsed(selectors.substr(from, comma - from)) == selector) return text.substr(open + 1, close - open - 1);
            from = comma + 1;
        }
        start = close + 1;
    }
    return std::nullopt;
}

}  // namespace

// The names are tried in list order and the first known one wins. Each is compared whole, so a
// name that merely contains "kde" does not match. An empty list falls through to gtk.
Desktop desktopOf(std::string_view currentDesktop) {
    const std::string names = UnicodeText::asciiLowercased(currentDesktop);
    for (std::size_t from = 0; from <= names.size();) {
        const std::size_t colon = std::min(names.find(':', from), names.size());
        const std::string_view name = std::string_view(names).substr(from, colon - from);
        if (name == "kde") return Desktop::kde;
        if (name == "lxqt") return Desktop::lxqt;
        if (name == "xfce") return Desktop::xfce;
        from = colon + 1;
    }
    return Desktop::gtk;
}

// Compares the theme's two text colours against the panel: the dark appearance has the pale text,
// so a panel on which pale text reads better is dark. A tie goes to light.
Appearance ofBackground(Rgb colour) {
    const double onDark = contrastRatio(themeColor(ThemeColor::fg, Appearance::dark), colour);
    const double onLight = contrastRatio(themeColor(ThemeColor::fg, Appearance::light), colour);
    return onDark > onLight ? Appearance::dark : Appearance::light;
}

std::optional<Appearance> ofColorScheme(std::uint32_t value) {
    if (value == 1) return Appearance::dark;
    if (value == 2) return Appearance::light;
    return std::nullopt;
}

std::optional<Appearance> ofPlasmaStyle(std::string_view plasmarc) {
    const auto name = iniValue(plasmarc, "Theme", "name");
    // A style name with neither "dark" nor "light" in it, like a missing one, gives nullopt,
    // leaving the answer to another source.
    return name ? ofThemeName(*name) : std::nullopt;
}

std::optional<Appearance> ofKdeGlobals(std::string_view kdeglobals) {
    if (const auto window = iniValue(kdeglobals, "Colors:Window", "BackgroundNormal")) {
        // Wrapping the bare "r,g,b" lets colours() parse it. Anything but exactly one colour means
        // the value was malformed, and the scheme's name is tried instead.
        const std::vector<Colour> found = colours("rgb(" + *window + ")");
        if (found.size() == 1) {
            const Colour& c = found.front();
            // The clamp comes before the cast because converting a double outside the byte's range
            // is undefined in C++. Fractions are cut off.
            return ofBackground(Rgb{static_cast<std::uint8_t>(std::clamp(c.r, 0.0, 255.0)),
                                    static_cast<std::uint8_t>(std::clamp(c.g, 0.0, 255.0)),
                                    static_cast<std::uint8_t>(std::clamp(c.b, 0.0, 255.0))});
        }
    }
    const auto scheme = iniValue(kdeglobals, "General", "ColorScheme");
    if (!scheme || scheme->empty()) return std::nullopt;
    // Unlike ofThemeName, a name without "dark" is an answer here: it means light.
    return UnicodeText::asciiLowercased(*scheme).find("dark") != std::string::npos ? Appearance::dark : Appearance::light;
}

std::optional<std::string> lxqtTheme(std::string_view lxqtConf) {
    auto theme = iniValue(lxqtConf, "General", "theme");
    // Only a name that can stand as a single path component passes: one with a slash, or "." and
    // "..", would point to some other directory.
    if (!theme || theme->empty() || *theme == "." || *theme == ".." || theme->find('/') != std::string::npos) {
        return std::nullopt;
    }
    return theme;
}

std::optional<Appearance> ofLxqtPanelStyle(std::string_view qss) {
    const auto body = ruleBody(qss, "LXQtPanel #BackgroundWidget");
    if (!body) return std::nullopt;
    std::optional<std::string> value;
    // The first background declaration settles it; later ones are not read. Names are compared
    // whole, so background-image is passed over.
    for (std::size_t from = 0; from < body->size() && !value;) {
        const std::size_t semicolon = std::min(body->find(';', from), body->size());
        const std::string_view declaration = std::string_view(*body).substr(from, semicolon - from);
        const std::size_t colon = declaration.find(':');
        // A piece without a colon gets an empty property name, which matches nothing below, so
        // colon + 1 is used only when a colon was found.
        const std::string property = colon == std::string_view::npos ? std::string() : UnicodeText::asciiLowercased(trimmed(declaration.substr(0, colon)));
        if (property == "background" || property == "background-color") value = std::string(declaration.substr(colon + 1));
        from = semicolon + 1;
    }
    if (!value || UnicodeText::asciiLowercased(*value).find("palette(") != std::string::npos) return std::nullopt;
    const std::vector<Colour> found = colours(*value);
    if (found.empty()) return std::nullopt;
    // What shows through a translucent panel is the desktop's picture: taken as mid grey, and a
    // panel mostly see-through says nothing.
    Colour sum{0, 0, 0, 0};
    // Each colour is mixed with grey 128 by its alpha, then all count equally. Black at alpha 0.6
    // adds 0 * 0.6 + 128 * 0.4 = 51.2 to each channel.
    for (const Colour& c : found) {
        sum.r += c.r * c.alpha + 128 * (1 - c.alpha);
        sum.g += c.g * c.alpha + 128 * (1 - c.alpha);
        sum.b += c.b * c.alpha + 128 * (1 - c.alpha);
        sum.alpha += c.alpha;
    }
    const double n = static_cast<double>(found.size());
    // The average alpha decides, not the lowest: two stops at 1 and 0.2 average 0.6 and still give
    // an answer.
    if (sum.alpha / n < 0.5) return std::nullopt;
    // Adding 0.5 after the clamp rounds to the nearest byte; the top value 255.5 still cuts to
    // 255.
    const auto channel = [&](double total) { return static_cast<std::uint8_t>(std::clamp(total / n, 0.0, 255.0) + 0.5); };
    return ofBackground(Rgb{channel(sum.r), channel(sum.g), channel(sum.b)});
}

std::optional<Appearance> ofThemeName(std::string_view name) {
    const std::string n = UnicodeText::asciiLowercased(trimmed(name));
    // "dark" is looked for first, so a name holding both words counts as dark.
    if (n.find("dark") != std::string::npos) return Appearance::dark;
    if (n.find("light") != std::string::npos) return Appearance::light;
    return std::nullopt;
}

std::optional<Appearance> ofGsettings(std::string_view colorScheme, std::string_view gtkTheme) {
    const std::string scheme = UnicodeText::asciiLowercased(trimmed(colorScheme));
    // The quotes are part of the text compared, as the program prints them. Any other scheme, such
    // as 'default', leaves it to the theme; its quotes do no harm, as ofThemeName searches within
    // the name.
    if (scheme == "'prefer-dark'") return Appearance::dark;
    if (scheme == "'prefer-light'") return Appearance::light;
    return ofThemeName(gtkTheme);
}

std::optional<Appearance> ofGtkSettings(std::string_view settingsIni) {
    if (const auto prefer = iniValue(settingsIni, "Settings", "gtk-application-prefer-dark-theme")) {
        const std::string value = UnicodeText::asciiLowercased(*prefer);
        // Only a yes settles it. A 0 is no vote for light: with gtk-theme-name=Adwaita-dark the
        // answer is still dark.
        if (value == "1" || value == "true") return Appearance::dark;
    }
    const auto theme = iniValue(settingsIni, "Settings", "gtk-theme-name");
    return theme ? ofThemeName(*theme) : std::nullopt;
}

std::optional<std::string> iniValue(std::string_view text, std::string_view group, std::string_view key) {
    bool inGroup = false;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        const std::string_view line = trimmed(text.substr(from, end - from));
        from = end + 1;
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            // The test for "]" comes first and so guards the size: a line of "[" alone fails it
            // before size - 2 could wrap around. A header that does not match closes the group,
            // and a later one of the same name opens it again.
            inGroup = line.back() == ']' && line.substr(1, line.size() - 2) == group;
            continue;
        }
        if (!inGroup) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || trimmed(line.substr(0, equals)) != key) continue;
        // The split is at the first "=", so the value may hold more of them. A key with nothing
        // after it gives an empty string, not nullopt, which is why some callers also test for
        // empty.
        return std::string(trimmed(line.substr(equals + 1)));
    }
    return std::nullopt;
}

}  // namespace qb::look::DesktopAppearance
