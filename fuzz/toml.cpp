// The TOML reader on any text: it either reads or throws its line error, and what it reads
// is written as text that reads back to the same document text. Rendering while reading gives
// the same text, or the same error.
#include "FuzzCheck.h"
#include "core/base/QuillbayError.h"
#include "core/config/TOMLDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qb;
    const std::string_view text = fuzz::textOf(data, size);
    std::string streamed;
    std::string streamError;
    try {
        streamed = TOMLDocument::renderParsed(text);
    } catch (const QuillbayError& error) {
        streamError = error.message;
    }
    TOMLDocument document;
    try {
        document = TOMLDocument::parse(text);
    } catch (const QuillbayError& error) {
        fuzz::require(error.code == "config" && error.exitCode == 2 && error.message.starts_with("Config line "),
                      "a syntax error is a config error naming its line");
        fuzz::require(streamError == error.message, "rendering while reading fails with the same error");
        return 0;
    }
    const std::string written = document.render();
    fuzz::require(streamError.empty() && streamed == written, "rendering while reading gives the document's text");
    TOMLDocument again;
    try {
        again = TOMLDocument::parse(written);
    } catch (const QuillbayError&) {
        fuzz::require(false, "the written text reads back");
    }
    fuzz::require(again.render() == written, "writing what was read back gives the same text");
    return 0;
}
