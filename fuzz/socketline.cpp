// The control socket's line reader on any line: a request or reply it reads is encoded as a
// line that reads back to the same record.
#include "FuzzCheck.h"
#include "core/base/QuillbayError.h"
#include "core/protocol/RPCCodec.h"

namespace {

template <class Record>
void roundTrip(std::string_view line) {
    using namespace qb;
    Record record;
    try {
        record = RPCCodec::decode<Record>(line);
    } catch (const QuillbayError& error) {
        fuzz::require(error.code == "failed", "a bad line is a failure");
        return;
    }
    const std::string encoded = RPCCodec::encodeLine(record);
    fuzz::require(!encoded.empty() && encoded.back() == '\n' && encoded.find('\n') == encoded.size() - 1,
                  "a record is one line");
    try {
        fuzz::require(RPCCodec::decode<Record>(std::string_view(encoded).substr(0, encoded.size() - 1)) == record,
                      "the encoded line reads back to the same record");
    } catch (const QuillbayError&) {
        fuzz::require(false, "the encoded line reads back");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line = qb::fuzz::textOf(data, size);
    roundTrip<qb::RPCRequest>(line);
    roundTrip<qb::RPCResponse>(line);
    return 0;
}
