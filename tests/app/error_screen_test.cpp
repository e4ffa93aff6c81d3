/*
 * Checks that wrapReport breaks a report at its newlines and, within a line, at a space where one
 * fits the column count, cutting a longer word every column count characters, turning a tab into a
 * space and keeping empty lines.
 */
#include "app/error_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::test {
namespace {

TEST(ErrorScreenTest, AReportIsWrappedToTheWindowAtSpacesWhereItCanBe) {
    struct Case {
        std::string report;
        size_t columns;
        std::vector<std::string> lines;
    };
    // In "word  two" at 5 columns, the first space stays on "word " and the second is taken by the
    // break.
    const Case cases[] = {
        {"ERROR A:1\nshort\n", 20, {"ERROR A:1", "short"}},
        {"maps.txt,3: M: String failed", 12, {"maps.txt,3:", "M: String", "failed"}},
        {"abcdefghijklmno", 6, {"abcdef", "ghijkl", "mno"}},
        {"a\tb\n\nc", 10, {"a b", "", "c"}},
        {"word  two", 5, {"word ", "two"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapReport(c.report, c.columns), c.lines) << c.report;
}

} // namespace
} // namespace qm::test
