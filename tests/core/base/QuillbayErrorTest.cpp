/*
 * Pins the text code and exit status that each error factory tested here gives, along with
 * equality and the status constants. The factory rows and the ExitCode table spell out their
 * numbers separately, so a renumbered status has to be changed in both: notFound, for example, is
 * 5 in each.
 */
#include "core/base/QuillbayError.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "core/base/ExitCode.h"
#include "core/base/QuillbayVersion.h"

namespace qb {
namespace {

TEST(QuillbayError, FactoriesFillCodeAndStatusAndKeepTheMessage) {
    // The blanks around the message would expose any trimming.
    const std::vector<std::tuple<QuillbayError, const char*, int>> cases = {
        {QuillbayError::usage(" bad "), "usage", 1},
        {QuillbayError::config(" bad "), "config", 2},
        {QuillbayError::unavailable(" bad "), "unavailable", 3},
        {QuillbayError::notFound(" bad "), "not_found", 5},
        {QuillbayError::conflict(" bad "), "conflict", 6},
        {QuillbayError::cancelled(" bad "), "cancelled", 7},
        {QuillbayError::failed(" bad "), "failed", 8},
    };
    for (const auto& [error, code, status] : cases) {
        EXPECT_EQ(error.code, code);
        EXPECT_EQ(error.exitCode, status);
        EXPECT_EQ(error.message, " bad ");
        EXPECT_EQ(error.description(), " bad ");
    }
}

TEST(QuillbayError, EqualityComparesAllThreeFields) {
    EXPECT_EQ(QuillbayError::notFound("No such app."), QuillbayError("not_found", "No such app.", 5));
    // Code and message agree here, so only the exit status can make the two unequal.
    EXPECT_FALSE(QuillbayError("x", "Same.", 1) == QuillbayError("x", "Same.", 2));
}

TEST(ExitCode, StatusTableAndVersionConstants) {
    // Listed in ascending order, so each constant's position is also its value, from ok at 0 to
    // failed at 8.
    EXPECT_EQ((std::vector<int>{ExitCode::ok, ExitCode::usage, ExitCode::config, ExitCode::unavailable,
                                ExitCode::permission, ExitCode::notFound, ExitCode::conflict, ExitCode::cancelled,
                                ExitCode::failed}),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(QuillbayVersion::current, "1.0.2");
    EXPECT_EQ(QuillbayVersion::configSchema, 1);
}

}  // namespace
}  // namespace qb
