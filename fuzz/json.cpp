// The strict JSON reader on any text: it reads or throws its own error, and the canonical
// text of what it read reads back to the same text (a whole double such as 5e0 is written
// as the integer 5, so the value may come back as an integer).
#include "FuzzCheck.h"
#include "core/base/QuillbayError.h"
#include "core/json/JSONReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qb;
    JSONValue value;
    try {
        value = JSONReader::parse(fuzz::textOf(data, size));
    } catch (const QuillbayError& error) {
        fuzz::require(error.message.starts_with("Invalid JSON at byte "), "a reading error names its byte");
        return 0;
    }
    const std::string canonical = value.canonicalString();
    try {
        fuzz::require(JSONReader::parse(canonical).canonicalString() == canonical, "the canonical text is stable");
    } catch (const QuillbayError&) {
        fuzz::require(false, "the canonical text reads back");
    }
    return 0;
}
