// The scanner of global flags and options, and the grammar of the command words.
#include "core/cli/CommandParser.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "core/base/QuillbayError.h"

namespace qb::CommandParser {
namespace {

// The keys that take a value. parse refuses a "--key" that is not listed here, so a new option
// needs its key in this table as well as the code that reads it. Plain switches such as --json are
// matched whole before this table is consulted and do not belong in it.
constexpr std::string_view optionKeys[] = {"name",    "hotkey", "tile",   "icon",   "css",
                                           "js",      "display", "title", "config", "timeout"};

// Compares whole keys, case included, so neither "Name" nor "na" passes for "name".
bool isOptionKey(std::string_view key) {
    for (auto known : optionKeys) {
        if (key == known) return true;
    }
    return false;
}

// Tells an option that was not given from one given as empty: "--css=" yields an empty string, no
// --css at all yields none. The lookup by string_view builds no temporary string because
// OptionValues compares with std::less<>.
std::optional<std::string> option(const OptionValues& values, std::string_view key) {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

// A finite number greater than 0. A leading "+" is accepted like the other number readers of
// the tool; "inf", "nan" and values beyond a double's range are not seconds anyone can wait.
std::optional<double> positiveSeconds(std::string_view text) {
    // std::from_chars does not read a leading "+", so one is dropped here. The next check refuses
    // a second sign: "+-5" has become "-5" by then and is turned down.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "5s" stops at the "s" and is refused, while "1.5" and "1e3"
    // pass. A value such as "1e999" comes back as a range error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (!std::isfinite(value) || !(value > 0)) return std::nullopt;
    return value;
}

}  // namespace

// One pass sorts the arguments into global settings, stored in the invocation at once, option
// values by key, and positional words. Only after the whole scan are the words given to command,
// so options may stand before, between or after them: "tile --display 2 Mail left" reads the same
// as "tile Mail left --display 2".
Invocation parse(std::span<const std::string> arguments) {
    Invocation invocation;
    std::vector<std::string> words;
    OptionValues values;

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            // Everything after "--" is a word, even if it looks like an option: "app add --
            // --json" gives the words app, add and --json, and JSON output stays unrequested.
            words.insert(words.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
            break;
        }
        if (argument == "--json") {
            invocation.json = true;
            continue;
        }
        if (argument == "--yes") {
            invocation.yes = true;
            continue;
        }
        // Returns with what has been scanned so far: "--json --help" keeps the JSON setting,
        // "--help --json" never reaches it. An error before the flag still wins, so "--bogus
        // --help" is an unknown option.
        if (argument == "--help" || argument == "-h") {
            invocation.command = Command{Command::Help{}};
            return invocation;
        }
        if (argument == "--version") {
            invocation.command = Command{Command::Version{}};
            return invocation;
        }
        // Must stay ahead of the general option handling, which would answer only that the option
        // is unknown.
        if (argument == "--frameless" || argument == "--titlebar") {
            throw QuillbayError::usage(
                "Window style is set in Settings › Tiling. --frameless and --titlebar are not used.");
        }
        // Only two dashes mark an option. A single-dash argument other than -h counts as a word.
        if (!argument.starts_with("--")) {
            words.push_back(argument);
            continue;
        }

        std::string_view body = std::string_view(argument).substr(2);
        std::string key;
        std::optional<std::string> value;
        // Splits at the first "=", so "--name=a=b" has the key name and the value "a=b". An empty
        // value after "=" still counts as a value and does not draw on the next argument.
        if (auto equals = body.find('='); equals != std::string_view::npos) {
            key = std::string(body.substr(0, equals));
            value = std::string(body.substr(equals + 1));
        } else {
            key = std::string(body);
        }
        // Checked before a value is fetched, so an unknown option at the end of the line is
        // reported as unknown and not as lacking a value. Switches accept no value: "--json=1"
        // ends here as unknown option --json.
        if (!isOptionKey(key)) throw QuillbayError::usage("Unknown option --" + key + ".");
        if (!value) {
            // The next argument is the value whatever it holds, so "--name --json" names the app "--json".
            if (i + 1 >= arguments.size()) throw QuillbayError::usage("--" + key + " needs a value.");
            // Advancing i takes the value out of the scan, otherwise the loop would read it again
            // as a word or an option.
            value = arguments[++i];
        }
        if (key == "config") {
            invocation.configPath = *value;
        } else if (key == "timeout") {
            // Each --timeout is checked as it is met, so "--timeout 0 --timeout 5" fails although
            // the later value would have replaced the first.
            auto seconds = positiveSeconds(*value);
            if (!seconds) throw QuillbayError::usage("--timeout needs a positive number of seconds.");
            invocation.timeout = *seconds;
        } else {
            values[key] = *value;
        }
    }

    // command reads words[0] unchecked, so the empty case has to end here. The word "help" is also
    // known only here; command itself would refuse it.
    if (words.empty() || words.front() == "help") {
        invocation.command = Command{Command::Help{}};
        return invocation;
    }
    invocation.command = command(words, values);
    return invocation;
}

Command command(std::span<const std::string> words, const OptionValues& values) {
    const std::string& first = words[0];
    // With a single word this is an empty span, which is why each group parser tests for emptiness
    // before it reads its subcommand.
    auto rest = words.subspan(1);
    if (first == "version") return Command{Command::Version{}};
    if (first == "apply") {
        if (!rest.empty()) throw QuillbayError::usage("apply takes no arguments.");
        return Command{Command::Apply{}};
    }
    if (first == "doctor") return Command{Command::Doctor{}};
    if (first == "ping") return Command{Command::Ping{}};
    if (first == "app") return app(rest, values);
    if (first == "hotkey") return hotkey(rest);
    if (first == "tile") {
        // The word count is checked before --display is read, so a line wrong in both ways gets
        // the usage text.
        if (rest.size() < 2) throw QuillbayError::usage("Usage: quillbay tile <app> <tile>");
        return Command{Command::Tile{rest[0], rest[1], display(option(values, "display"))}};
    }
    if (first == "rule") return rule(rest, values);
    if (first == "layout") return layout(rest);
    if (first == "config") {
        if (rest.empty()) throw QuillbayError::usage("Usage: quillbay config show");
        if (rest[0] == "show") return Command{Command::ConfigShow{}};
        // The same command as a plain "apply", so both spellings behave alike from here on.
        if (rest[0] == "apply") return Command{Command::Apply{}};
        throw QuillbayError::usage("Unknown config command " + rest[0] + ".");
    }
    if (first == "skill") return skill(rest);
    throw QuillbayError::usage("Unknown command " + first + ". Try quillbay help.");
}

Command app(std::span<const std::string> words, const OptionValues& values) {
    // Shared by a bare "app" and an "app add" without a url, so both answer with the same text.
    static const std::string addUsage = "Usage: quillbay app add <url> --name <name>";
    if (words.empty()) throw QuillbayError::usage(addUsage);
    const std::string& sub = words[0];
    if (sub == "add") {
        // A missing --name is no error here: the router names the app after its host.
        if (words.size() < 2) throw QuillbayError::usage(addUsage);
        // Options that were not given are passed on as none, which leaves the choice of a default
        // to the handler.
        return Command{Command::AppAdd{words[1], option(values, "name"), option(values, "hotkey"),
                                       option(values, "tile"), option(values, "icon"), option(values, "css"),
                                       option(values, "js")}};
    }
    if (sub == "list") return Command{Command::AppList{}};
    if (sub == "remove") {
        if (words.size() < 2) throw QuillbayError::usage("Usage: quillbay app remove <name>");
        return Command{Command::AppRemove{words[1]}};
    }
    throw QuillbayError::usage("Unknown app command " + sub + ".");
}

Command hotkey(std::span<const std::string> words) {
    static const std::string setUsage = "Usage: quillbay hotkey set <chord> <app>";
    if (words.empty()) throw QuillbayError::usage(setUsage);
    const std::string& sub = words[0];
    if (sub == "set") {
        // The count includes the subcommand: set, chord and app make three.
        if (words.size() < 3) throw QuillbayError::usage(setUsage);
        return Command{Command::HotkeySet{words[1], words[2]}};
    }
    if (sub == "unset") {
        if (words.size() < 2) throw QuillbayError::usage("Usage: quillbay hotkey unset <chord>");
        return Command{Command::HotkeyUnset{words[1]}};
    }
    if (sub == "list") return Command{Command::HotkeyList{}};
    throw QuillbayError::usage("Unknown hotkey command " + sub + ".");
}

Command rule(std::span<const std::string> words, const OptionValues& values) {
    static const std::string addUsage = "Usage: quillbay rule add <app> --tile <tile>";
    if (words.empty()) throw QuillbayError::usage(addUsage);
    const std::string& sub = words[0];
    if (sub == "add") {
        // The order of the checks decides which message a doubly wrong line gets.
        if (words.size() < 2) throw QuillbayError::usage(addUsage);
        // The tile comes from the option here, whereas the tile command takes it as its second
        // word. It is tested before --display, so "rule add Mail --display 0" complains about the
        // tile.
        auto tile = option(values, "tile");
        if (!tile) throw QuillbayError::usage("rule add needs --tile.");
        auto number = display(option(values, "display"));
        return Command{Command::RuleAdd{words[1], *tile, number, option(values, "title")}};
    }
    if (sub == "remove") {
        if (words.size() < 2) throw QuillbayError::usage("Usage: quillbay rule remove <app>");
        return Command{Command::RuleRemove{words[1]}};
    }
    throw QuillbayError::usage("Unknown rule command " + sub + ".");
}

Command layout(std::span<const std::string> words) {
    if (words.empty()) throw QuillbayError::usage("Usage: quillbay layout list");
    const std::string& sub = words[0];
    if (sub == "save") {
        if (words.size() < 2) throw QuillbayError::usage("Usage: quillbay layout save <name>");
        return Command{Command::LayoutSave{words[1]}};
    }
    if (sub == "apply") {
        if (words.size() < 2) throw QuillbayError::usage("Usage: quillbay layout apply <name>");
        return Command{Command::LayoutApply{words[1]}};
    }
    if (sub == "list") return Command{Command::LayoutList{}};
    throw QuillbayError::usage("Unknown layout command " + sub + ".");
}

Command skill(std::span<const std::string> words) {
    if (words.empty()) throw QuillbayError::usage("Usage: quillbay skill paths");
    const std::string& sub = words[0];
    if (sub == "paths") return Command{Command::SkillPaths{}};
    if (sub == "install") {
        if (words.size() < 2) throw QuillbayError::usage("Usage: quillbay skill install <folder>");
        return Command{Command::SkillInstall{words[1]}};
    }
    if (sub == "uninstall") {
        if (words.size() < 2) throw QuillbayError::usage("Usage: quillbay skill uninstall <folder>");
        return Command{Command::SkillUninstall{words[1]}};
    }
    throw QuillbayError::usage("Unknown skill command " + sub + ".");
}

std::optional<std::int64_t> display(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    static const std::string message = "Display numbers start at 1.";
    std::string_view digits = *text;
    // Strips one sign at most. "+-2" leaves "-2", whose "-" then fails the digit check, and a lone
    // "+" leaves nothing.
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty()) throw QuillbayError::usage(message);
    for (char c : digits) {
        if (c < '0' || c > '9') throw QuillbayError::usage(message);
    }
    // Only the sign "-" is left for from_chars to read; "+" was checked above.
    std::string_view number = *text;
    // front() needs a non-empty text, which the empty check on digits has already ensured.
    if (number.front() == '+') number.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // "-3" is read as a number and refused for being below 1, "007" gives 7, and a number too
    // large for 64 bits is a range error. All get the same message.
    if (error != std::errc() || end != number.data() + number.size() || value < 1) {
        throw QuillbayError::usage(message);
    }
    return value;
}

}  // namespace qb::CommandParser
