// Decodes config.toml's schema statement by statement, in file order: the nodes of a document,
// or the reader's one at a time as it reads, so that a command that only looks at the
// configuration needs no document at all.
#pragma once

#include <memory>

#include "core/config/QuillbayConfig.h"
#include "core/config/TOMLNode.h"
#include "core/config/TOMLParser.h"

namespace qb {

class ConfigDecoder {
public:
    ConfigDecoder();
    ~ConfigDecoder();
    ConfigDecoder(const ConfigDecoder&) = delete;
    ConfigDecoder& operator=(const ConfigDecoder&) = delete;

    // The next statement; blank and comment lines are passed over. Only what the node holds
    // now is kept, so a reader may fill the same node again.
    void take(const TOMLNode& node);
    void take(const TOMLStatement& statement);

    // The configuration the statements make, as ConfigFile::decode() describes it.
    QuillbayConfig result() &&;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace qb
