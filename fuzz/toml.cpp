// The TOML reader on any text: it either reads or throws its line error, and what it reads
// is written as text that reads back to the same document text.
#include "FuzzCheck.h"
#include "core/base/QuillbayError.h"
#include "core/config/TOMLDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qb;
    TOMLDocument document;
    try {
        document = TOMLDocument::parse(fuzz::textOf(data, size));
    } catch (const QuillbayError& error) {
        fuzz::require(error.code == "config" && error.exitCode == 2 && error.message.starts_with("Config line "),
                      "a syntax error is a config error naming its line");
        return 0;
    }
    const std::string written = document.render();
    TOMLDocument again;
    try {
        again = TOMLDocument::parse(written);
    } catch (const QuillbayError&) {
        fuzz::require(false, "the written text reads back");
    }
    fuzz::require(again.render() == written, "writing what was read back gives the same text");
    return 0;
}
