// Finds the web-app host program that "app add" copies into new web-app bundles when the tool
// runs a command itself: normally the QuillbayWebHost shipped beside the tool in Contents/MacOS.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qb::HostBinary {

// The places to look, first choice first, for a tool whose real executable is `executable`
// (none when the system cannot tell):
//  1. the executable's folder + "/QuillbayWebHost" (only when the executable is known);
//  2. BUNDLE + "/Contents/MacOS/QuillbayWebHost";
//  3. BUNDLE + "/QuillbayWebHost";
//  4. BUNDLE's parent folder + "/QuillbayWebHost".
// BUNDLE is the app bundle holding the executable (the folder above "Contents/MacOS"), else the
// executable's own folder, else `currentDirectory`. Never empty.
std::vector<std::string> candidates(const std::optional<std::string>& executable, const std::string& currentDirectory);

// The first candidate for which `isExecutable` holds, else the first candidate.
std::string locate(const std::vector<std::string>& candidates,
                   const std::function<bool(const std::string&)>& isExecutable);

// locate() over candidates() of this process (/proc/self/exe, the working folder), testing for
// an executable regular file. Never empty.
std::string locateHostBinary();

}  // namespace qb::HostBinary
