// Where a download goes: a file of its own in the Downloads folder, created exclusively before
// the engine writes to it, so two downloads never share a file and no existing file is
// replaced. Files are created with mode 0644 (before the umask): nothing is made executable.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qb::webhost::DownloadFile {

// The name tried after `safeName` is taken: "report.pdf" → "report-2.pdf" for n = 2, "notes" →
// "notes-2"; a leading dot does not start an extension (".profile" → ".profile-2").
std::string numberedName(std::string_view safeName, int n);

// Creates the folder (and its parents) when missing, then creates the first free file among
// safeDownloadName(suggested), numberedName(…, 2), numberedName(…, 3), … exclusively. Its path,
// or none when the folder cannot be made or a file cannot be created for another reason than
// the name being taken.
std::optional<std::string> reserve(const std::string& folder, std::string_view suggested);

}  // namespace qb::webhost::DownloadFile
