// Reading, editing and writing the comment-keeping TOML document.
#include "core/config/TOMLDocument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/base/QuillbayError.h"
#include "core/config/TOMLWriter.h"

namespace qb {
namespace {

// The document's text, which rendering while reading (lines in normal form copied, the rest
// read and written) must give too.
std::string roundTrip(const std::string& text) {
    const std::string rendered = TOMLDocument::parse(text).render();
    EXPECT_EQ(TOMLDocument::renderParsed(text), rendered) << text;
    return rendered;
}

std::string edited(const std::string& text, void (*edit)(TOMLDocument&)) {
    auto document = TOMLDocument::parse(text);
    edit(document);
    return document.render();
}

TEST(TOMLDocumentRead, SyntaxErrorsNameTheLineAndTheProblem) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"[ general]\n", "Config line 1: Expected a key."},
        {"[general ]\n", "Config line 1: A table header is missing ]."},
        {"# c\n\n[[apps]]\n", "Config line 3: Quillbay's config does not use array tables."},
        {"a = \n", "Config line 1: Unsupported value."},
        {"a = ", "Config line 1: Expected a value."},
        {"x = 1\ny = 2\na = [1, 2", "Config line 3: An array is missing ] ."},
        {"a = [1,\n", "Config line 2: Expected a value."},
        {"a = [1\n2]", "Config line 2: An array is missing ] ."},
        {"a = 99999999999999999999\n", "Config line 1: \u201C99999999999999999999\u201D is not a number."},
        {"a = -\n", "Config line 1: \u201C-\u201D is not a number."},
        {"a = 'x'\n", "Config line 1: Unsupported value."},
        {"a = +1\n", "Config line 1: Unsupported value."},
        {"a = 1e5\n", "Config line 1: Expected = after e5."},
        {"a.b c = 1\n", "Config line 1: Expected = after a.b."},
        {"a = tru\n", "Config line 1: Expected true or false."},
        {"a = yes\n", "Config line 1: Unsupported value."},
        {"a = \"abc\n\"", "Config line 1: A string is missing its closing quote."},
        {"a = \"abc", "Config line 1: A string is missing its closing quote."},
        {"a = \"abc\\", "Config line 1: A string ends in a backslash."},
        {"a = \"\"\"\nabc\ndef", "Config line 3: A multiline string is missing its closing quotes."},
        {"a = { b 1 }", "Config line 1: Expected = in an inline table."},
        {"a = { b = 1\n\n c = 2 }", "Config line 3: An inline table is missing } ."},
        {"a = {", "Config line 1: Expected a key."},
        {"a = 1 ]\n", "Config line 1: Expected a key."},
        {"= 1\n", "Config line 1: Expected a key."},
        // An escaped line feed belongs to the string and is not counted as a new line.
        {"a = \"x\\\ny\"\nb = ?\n", "Config line 2: Unsupported value."},
        // Line feeds inside arrays, inline tables and multi-line strings are counted.
        {"a = [\n1,\n# c\n2,\n]\nb = {\nx = 1\n}\nc = \"\"\"\n\nz\"\"\"\nd = ?", "Config line 12: Unsupported value."},
        // Nesting is bounded, so a hostile file cannot exhaust the stack.
        {"a = " + std::string(29'000, '['), "Config line 1: Arrays and inline tables nest more than 128 levels deep."},
        {"a = " + std::string(129, '['), "Config line 1: Arrays and inline tables nest more than 128 levels deep."},
        {"x = 1\na = [\n" + std::string(64, '[') + "\n" + std::string(64, '[') + "]",
         "Config line 4: Arrays and inline tables nest more than 128 levels deep."},
        {[] {
             std::string text = "a = ";
             for (int i = 0; i < 65; ++i) text += "[{b=";
             return text;
         }(),
         "Config line 1: Arrays and inline tables nest more than 128 levels deep."},
    };
    for (const auto& c : cases) {
        for (const auto& read : {+[](const std::string& text) { TOMLDocument::parse(text); },
                                 +[](const std::string& text) { TOMLDocument::renderParsed(text); }}) {
            try {
                read(c.text);
                ADD_FAILURE() << "no error for: " << c.text;
            } catch (const QuillbayError& error) {
                EXPECT_EQ(error.message, c.message) << c.text;
                EXPECT_EQ(error.code, "config");
                EXPECT_EQ(error.exitCode, 2);
            }
        }
    }
}

TEST(TOMLDocumentRead, NestingUpToTheLimitReadsAndWritesBack) {
    std::string deepest = "a = ";
    for (int i = 0; i < 64; ++i) deepest += "[{ b = ";
    deepest += "1";
    for (int i = 0; i < 64; ++i) deepest += " }]";
    deepest += "\n";
    EXPECT_EQ(roundTrip(deepest), deepest);
    const std::string arrays = "a = " + std::string(128, '[') + std::string(128, ']') + "\n";
    EXPECT_EQ(roundTrip(arrays), arrays);
}

TEST(TOMLDocumentRead, NodesMirrorTheFile) {
    const auto document = TOMLDocument::parse("# top\n\n  version = 1 # v\n[t]   # head\na.b = 1\nx = 1 y = \"2\"\n  \n# end");
    const std::vector<TOMLNode> expected = {
        TOMLRaw{"# top\n\n"},
        TOMLKey{{}, "version", TOMLValue::integer(1), "# v"},
        TOMLHeader{{"t"}, "# head"},
        TOMLKey{{"t", "a"}, "b", TOMLValue::integer(1), ""},
        TOMLKey{{"t"}, "x", TOMLValue::integer(1), ""},
        TOMLKey{{"t"}, "y", TOMLValue::string("2"), ""},
        TOMLRaw{"  \n# end"},
    };
    EXPECT_EQ(document.nodes, expected);
}

TEST(TOMLDocumentRead, ValuesOfEveryKind) {
    const auto document = TOMLDocument::parse(
        "a = \"t\\\"\\n\\t\\r\\\\\\u0041\"\n"
        "b = \"\"\"\nline\n\\\"\\\"\"\"\"\n"
        "c = [1, -2.5, \"x\", [true, false], ]\n"
        "d = { x = 1, \"y z\" = { }, x = 007 }\n"
        "e = \"\"\n"
        "\"\" = -0\n"
        "f = 1.\n");
    const auto pairs = document.pairs({});
    ASSERT_EQ(pairs.size(), 7u);
    EXPECT_EQ(pairs[0].second, TOMLValue::string("t\"\n\t\r\\u0041"));
    EXPECT_EQ(pairs[1].second, TOMLValue::string("line\n\"\""));
    EXPECT_EQ(pairs[2].second,
              TOMLValue::array({TOMLValue::integer(1), TOMLValue::floating(-2.5), TOMLValue::string("x"),
                                TOMLValue::array({TOMLValue::boolean(true), TOMLValue::boolean(false)})}));
    EXPECT_EQ(pairs[3].second, TOMLValue::table({{"x", TOMLValue::integer(1)},
                                                 {"y z", TOMLValue::table({})},
                                                 {"x", TOMLValue::integer(7)}}));
    EXPECT_EQ(pairs[4].second, TOMLValue::string(""));
    EXPECT_EQ(pairs[5].first, "");
    EXPECT_EQ(pairs[5].second, TOMLValue::integer(0));
    EXPECT_EQ(pairs[6].second, TOMLValue::floating(1.0));
}

TEST(TOMLDocumentRead, UnicodeLettersAndNumbersAreBareKeys) {
    const auto document = TOMLDocument::parse("[caf\u00e9]\n\u0645\u0631\u062d\u0628\u0627_2 = 1\n");
    EXPECT_EQ(document.pairs({"caf\u00e9"}).at(0).first, "\u0645\u0631\u062d\u0628\u0627_2");
    EXPECT_EQ(document.render(), "[caf\u00e9]\n\u0645\u0631\u062d\u0628\u0627_2 = 1\n");
}

TEST(TOMLDocumentRead, PairsAndHeadersMatchExactPaths) {
    const auto document = TOMLDocument::parse(
        "[apps]\nx.url = \"u\"\n[apps.mail]\nurl = \"a\"\n[apps.mail.x]\nurl = \"b\"\n[apps.notes]\n[apps.mail]\nurl = \"c\"\n");
    EXPECT_EQ(document.headers({"apps"}),
              (std::vector<TOMLPath>{{"apps", "mail"}, {"apps", "notes"}, {"apps", "mail"}}));
    const auto mail = document.pairs({"apps", "mail"});
    ASSERT_EQ(mail.size(), 2u);
    EXPECT_EQ(mail[0].second, TOMLValue::string("a"));
    EXPECT_EQ(mail[1].second, TOMLValue::string("c"));
    EXPECT_EQ(document.pairs({"apps", "x"}).size(), 1u);
}

TEST(TOMLDocumentWrite, StatementsAreNormalisedAndCommentsKept) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[general]\ntile_gap=8.0   # gap\n", "[general]\ntile_gap = 8 # gap\n"},
        {"a = 1 b = 2", "a = 1\nb = 2\n"},
        {"  [t]\t#\thead  \n\tx   =   [ 1 ,\n# gone\n 2 ]\n", "[t] #\thead\nx = [1, 2]\n"},
        {"# only\n\n   \n", "# only\n\n   \n"},
        {"[t]\na.b = 1\n\"c d\".e = { }\n", "[t]\na.b = 1\n\"c d\".e = {  }\n"},
        {"a.b.c = \"x\"\n[a]\nb.c = 2\n", "a.b.c = \"x\"\n[a]\nb.c = 2\n"},
        {"\"a+b\" = \"\\u\"\n", "\"a+b\" = \"u\"\n"},
        {"x = -0.0\ny = 0.50\nz = 0.00001\nw = 100000000000000000000.0\nv = 123.456\n",
         "x = 0\ny = 0.5\nz = 0.00001\nw = 100000000000000000000.0\nv = 123.456\n"},
    };
    for (const auto& [input, output] : cases) {
        EXPECT_EQ(roundTrip(input), output) << input;
        EXPECT_EQ(roundTrip(output), output) << output;
    }
}

TEST(TOMLDocumentWrite, ARenamedKeyKeepsItsPlaceValueAndCommentAndTheOthersOfBothNamesGo) {
    struct Case {
        const char* input;
        const char* from;
        const char* to;
        const char* output;
    };
    const Case cases[] = {
        {"[t]\nb = 2\na = 1 # one\nc = 3\na = 4\n[u]\na = 5\n", "a", "b", "[t]\nb = 1 # one\nc = 3\n[u]\na = 5\n"},
        {"[t]\na = 1\n", "x", "a", "[t]\na = 1\n"},
        {"[t]\na = 1\na = 2\n", "a", "a", "[t]\na = 1\n"},
    };
    for (const Case& c : cases) {
        TOMLDocument document = TOMLDocument::parse(c.input);
        document.rename({"t"}, c.from, c.to);
        EXPECT_EQ(document.render(), c.output) << c.input;
    }
}

TEST(TOMLDocumentWrite, LinesCopiedWhileRenderingAreOnlyThoseInNormalForm) {
    // Each input next to the text the document writes for it: the copied lines must be
    // exactly the ones that come out unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a = \"x\"\nb = true\nc = false\nd = -12\ne = 0\nf = []\n\"g+h\" = \"\"\n\"\" = 1\n",
         "a = \"x\"\nb = true\nc = false\nd = -12\ne = 0\nf = []\n\"g+h\" = \"\"\n\"\" = 1\n"},
        // Quotes a bare key does not need, bare Unicode keys, signs and zeros the writer drops.
        {"\"abc\" = 1\n\"caf\u00e9\" = 2\na = -0\nb = 007\nc = 1234567890123456789\n",
         "abc = 1\ncaf\u00e9 = 2\na = 0\nb = 7\nc = 1234567890123456789\n"},
        // Tabs, escapes, multi-line strings, spacing and comments are written anew.
        {"a = \"t\tb\"\nb = \"q\\\"\"\nc = \"\"\"\nx\"\"\"\nd  = 1\ne = 1 # c\nf = 1 \ng = [ ]\n",
         "a = \"t\\tb\"\nb = \"q\\\"\"\nc = \"x\"\nd = 1\ne = 1 # c\nf = 1\ng = []\n"},
        // A last line without its line feed gets one; dotted keys keep their prefix; a line
        // after a header in force keeps no prefix.
        {"[t]\na.b = \"x\"\nc = \"y\"", "[t]\na.b = \"x\"\nc = \"y\"\n"},
        {"a = 1 b = \"x\"\n", "a = 1\nb = \"x\"\n"},
        // Broken bytes (a text that did not come through the file reader) become U+FFFD.
        {"a = \"x\xff\"\n\"k+\xfe\" = 1\n", "a = \"x\xef\xbf\xbd\"\n\"k+\xef\xbf\xbd\" = 1\n"},
        {"a = truex\n", ""},
    };
    for (const auto& [input, output] : cases) {
        if (output.empty()) {
            EXPECT_THROW(TOMLDocument::renderParsed(input), QuillbayError) << input;
            continue;
        }
        EXPECT_EQ(roundTrip(input), output) << input;
    }
    // Errors after copied lines still name their line.
    try {
        TOMLDocument::renderParsed("a = 1\nb = \"x\"\n[t]\nc = true\nd = ?\n");
        ADD_FAILURE() << "no error";
    } catch (const QuillbayError& error) {
        EXPECT_EQ(error.message, "Config line 5: Unsupported value.");
    }
}

TEST(TOMLDocumentWrite, StringsReadBackUnchanged) {
    const std::vector<std::string> texts = {
        "plain",          "tab\there",        "quote \" and \\ backslash", "line\nbreak",
        "ends in quote\n\"", "ends in two\n\"\"", "three\n\"\"\" in a row", "four\n\"\"\"\"",
        "\nleading break", "back\\slash\n\\",  "crlf\r\nline",              "lone\rcr\n",
        "",
    };
    for (const auto& text : texts) {
        const auto rendered = "s = " + renderTOMLString(text) + "\n";
        // Carriage returns must survive the file reader's line-end conversion, so none is
        // written raw.
        EXPECT_EQ(rendered.find('\r'), std::string::npos) << rendered;
        EXPECT_EQ(TOMLDocument::parse(rendered).pairs({}).at(0).second, TOMLValue::string(text)) << rendered;
    }
    EXPECT_EQ(renderTOMLString("a\nb\"\"\"c\""), "\"\"\"\na\nb\\\"\\\"\\\"c\\\"\"\"\"");
}

TEST(TOMLDocumentWrite, BrokenUtf8IsWrittenAsReplacementCharacters) {
    // Raw broken bytes would make the whole file unreadable on the next load.
    TOMLDocument document = TOMLDocument::parse("[apps.mail]\n");
    document.set({"apps", "mail"}, "name", TOMLValue::string("Mail\xff\xfe"));
    document.set({"apps", "mail"}, "k\xc3", TOMLValue::boolean(true));
    EXPECT_EQ(document.render(), "[apps.mail]\nname = \"Mail\xef\xbf\xbd\xef\xbf\xbd\"\n\"k\xef\xbf\xbd\" = true\n");
    EXPECT_EQ(TOMLDocument::parse(document.render()).pairs({"apps", "mail"}).at(0).second,
              TOMLValue::string("Mail\xef\xbf\xbd\xef\xbf\xbd"));
}

TEST(TOMLDocumentWrite, DoublesUsePlainPositionalNotation) {
    const std::vector<std::pair<double, std::string>> cases = {
        {8.0, "8"},
        {-0.0, "0"},
        {0.5, "0.5"},
        {1e-5, "0.00001"},
        {1e20, "100000000000000000000.0"},
        {-9.2233720368547758e18, "-9223372036854775808.0"}, {-9.2233720368547748e18, "-9223372036854774784"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(renderTOMLValue(TOMLValue::floating(value)), text);
        const auto back = TOMLDocument::parse("x = " + text + "\n").pairs({}).at(0).second;
        const double read = back.asDouble() != nullptr ? *back.asDouble() : static_cast<double>(*back.asInteger());
        EXPECT_EQ(read, value) << text;
    }
    // An infinity is written as a literal beyond the double range, which reads back as it.
    const auto infinite = renderTOMLValue(TOMLValue::floating(-std::numeric_limits<double>::infinity()));
    const auto back = TOMLDocument::parse("x = " + infinite + "\n").pairs({}).at(0).second;
    EXPECT_EQ(back, TOMLValue::floating(-std::numeric_limits<double>::infinity()));
}

TEST(TOMLValue, IntValueOfIntegersAndWholeDoubles) {
    EXPECT_EQ(TOMLValue::integer(-4).intValue(), -4);
    EXPECT_EQ(TOMLValue::floating(2.0).intValue(), 2);
    EXPECT_EQ(TOMLValue::floating(-9223372036854775808.0).intValue(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(TOMLValue::floating(9223372036854775808.0).intValue(), std::nullopt);
    EXPECT_EQ(TOMLValue::floating(1e20).intValue(), std::nullopt);
    EXPECT_EQ(TOMLValue::floating(2.5).intValue(), std::nullopt);
    EXPECT_EQ(TOMLValue::floating(std::nan("")).intValue(), std::nullopt);
    EXPECT_EQ(TOMLValue::string("2").intValue(), std::nullopt);
    EXPECT_NE(TOMLValue::integer(1), TOMLValue::floating(1.0));
}

TEST(TOMLDocumentEdit, SetChangesOnlyTheTargetedLine) {
    const std::vector<std::tuple<std::string, void (*)(TOMLDocument&), std::string>> cases = {
        // An existing key keeps its place and its comment.
        {"[g]\n  a=1 # keep\nb = 2\n", [](TOMLDocument& d) { d.set({"g"}, "a", TOMLValue::string("x")); },
         "[g]\na = \"x\" # keep\nb = 2\n"},
        // A new root key lands after the last root statement, above the blank line.
        {"# c1\n# c2\nversion = 1\n\n[general]\nx = 1\n",
         [](TOMLDocument& d) { d.set({}, "new", TOMLValue::boolean(true)); },
         "# c1\n# c2\nversion = 1\nnew = true\n\n[general]\nx = 1\n"},
        // A new key follows the table's last key: the blank line and the comments that lead
        // the next header stay with it, for a root key too.
        {"[a]\nx = 1\n\n# about b\n[b]\n", [](TOMLDocument& d) { d.set({"a"}, "y", TOMLValue::integer(2)); },
         "[a]\nx = 1\ny = 2\n\n# about b\n[b]\n"},
        {"[a]\nx = 1\n# note on x\n# about b\n[b]\n", [](TOMLDocument& d) { d.set({"a"}, "y", TOMLValue::integer(2)); },
         "[a]\nx = 1\ny = 2\n# note on x\n# about b\n[b]\n"},
        {"[a]\n\n# about b\n[b]\n", [](TOMLDocument& d) { d.set({"a"}, "y", TOMLValue::integer(2)); },
         "[a]\ny = 2\n\n# about b\n[b]\n"},
        {"version = 1\n\n# about general\n[general]\n", [](TOMLDocument& d) { d.set({}, "k", TOMLValue::integer(1)); },
         "version = 1\nk = 1\n\n# about general\n[general]\n"},
        // A new table is appended after one blank line.
        {"[a]\nx = 1", [](TOMLDocument& d) { d.set({"b", "c"}, "k", TOMLValue::integer(1)); },
         "[a]\nx = 1\n\n[b.c]\nk = 1\n"},
        {"[a]\nx = 1\n\n", [](TOMLDocument& d) { d.set({"b"}, "k", TOMLValue::integer(1)); },
         "[a]\nx = 1\n\n[b]\nk = 1\n"},
        // A last comment line without a line feed never joins the new line.
        {"# note", [](TOMLDocument& d) { d.set({}, "k", TOMLValue::integer(1)); }, "# note\nk = 1\n"},
        {"[a]\n# note", [](TOMLDocument& d) { d.set({"b"}, "k", TOMLValue::integer(1)); },
         "[a]\n# note\n[b]\nk = 1\n"},
        {"", [](TOMLDocument& d) { d.set({"b"}, "k", TOMLValue::integer(1)); }, "[b]\nk = 1\n"},
        // Keys of the table written in dotted form elsewhere still count as the table's keys.
        {"a.x = 1\n", [](TOMLDocument& d) { d.set({"a"}, "x", TOMLValue::integer(2)); }, "a.x = 2\n"},
        // A repeated key: the first one changes and the later repeats go, so that the reader,
        // which takes the last, sees the change.
        {"[g]\nk = 1 # first\n[h]\n[g]\nk = 2\nk = 3\n[h]\nk = 9\n",
         [](TOMLDocument& d) { d.set({"g"}, "k", TOMLValue::integer(5)); },
         "[g]\nk = 5 # first\n[h]\n[g]\n[h]\nk = 9\n"},
    };
    for (const auto& [input, edit, output] : cases) EXPECT_EQ(edited(input, edit), output) << input;
}

TEST(TOMLDocumentEdit, RemoveAndRemoveTable) {
    const std::vector<std::tuple<std::string, void (*)(TOMLDocument&), std::string>> cases = {
        {"[a]\nx = 1 # c\ny = 2\nx = 3\n[b]\nx = 4\n", [](TOMLDocument& d) { d.remove({"a"}, "x"); },
         "[a]\ny = 2\n[b]\nx = 4\n"},
        {"[a]\ny = 2\n", [](TOMLDocument& d) { d.remove({"a"}, "zz"); }, "[a]\ny = 2\n"},
        // The section goes with the comment that stands above the next header.
        {"[a]\nx = 1\n\n[b]\ny = 2\n\n# about c\n[c]\nz = 3\n", [](TOMLDocument& d) { d.removeTable({"b"}); },
         "[a]\nx = 1\n\n[c]\nz = 3\n"},
        // Sub-tables with their own headers stay; a repeated header loses every section.
        {"[b]\ny = 2\n[b.x]\nq = 1\n[b]\nz = 3\n[c]\n", [](TOMLDocument& d) { d.removeTable({"b"}); },
         "[b.x]\nq = 1\n[c]\n"},
        // Without a header, only the dotted keys of the table go.
        {"b.y = 1\nb.z.w = 2\n[c]\nb.y = 3\n", [](TOMLDocument& d) { d.removeTable({"b"}); },
         "b.z.w = 2\n[c]\nb.y = 3\n"},
        {"[a]\n", [](TOMLDocument& d) { d.removeTable({"q"}); }, "[a]\n"},
    };
    for (const auto& [input, edit, output] : cases) EXPECT_EQ(edited(input, edit), output) << input;
}

}  // namespace
}  // namespace qb
