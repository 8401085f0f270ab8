// config.toml's schema on any UTF-8 text that reads as TOML (the file is refused unread when it
// is not UTF-8): decoding never fails, decoding while reading gives the same configuration (or
// the same error), and the file written back decodes to the same configuration.
#include "FuzzCheck.h"
#include "core/base/QuillbayError.h"
#include "core/base/Utf8.h"
#include "core/config/ConfigFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qb;
    if (!Utf8::isValid(fuzz::textOf(data, size))) return 0;
    std::optional<QuillbayConfig> streamed;
    std::string streamError;
    try {
        streamed = ConfigFile::decodeText(fuzz::textOf(data, size));
    } catch (const QuillbayError& error) {
        streamError = error.message;
    }
    std::optional<ConfigFile> file;
    try {
        file.emplace(fuzz::textOf(data, size));
    } catch (const QuillbayError& error) {
        fuzz::require(streamError == error.message, "decoding while reading fails with the same error");
        return 0;
    }
    const QuillbayConfig config = file->decode();
    fuzz::require(streamed && *streamed == config, "decoding while reading gives the same configuration");
    const ConfigFile written(file->text());
    fuzz::require(written.decode() == config, "the written file decodes to the same configuration");
    return 0;
}
