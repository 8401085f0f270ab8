// The chord reader on any text: it reads a chord or throws its usage error, and a chord's
// canonical text, the form chords are stored in, reads back to the same chord.
#include "FuzzCheck.h"
#include "core/base/QuillbayError.h"
#include "core/hotkey/HotkeyParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qb;
    const std::string_view text = fuzz::textOf(data, size);
    HotkeyParser::parseLeader(text);
    HotkeyChord chord;
    try {
        chord = HotkeyParser::parse(text);
    } catch (const QuillbayError& error) {
        fuzz::require(error.code == "usage" && error.exitCode == 1, "a bad chord is a usage error");
        fuzz::require(!HotkeyParser::tryParse(text).has_value(), "tryParse agrees with parse");
        return 0;
    }
    fuzz::require(HotkeyParser::tryParse(chord.canonical()) == chord, "the canonical text reads back");
    chord.display();
    return 0;
}
