/*
 * Scans every .cpp and .h file under QM_SOURCE_DIR for values assigned to Tag or Tag[]. It checks
 * that each quoted value is fifteen uppercase hex digits and that it appears in only one file. A
 * map from tag to file name keeps the first owner, so a duplicate can name both files. The final
 * count guards against a scan that finds almost nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace qm {
namespace {

// Reports name a source unit only by its tag, so every tag must be well formed and name
// exactly one unit.
TEST(SourceTagTest, EveryUnitHasItsOwnFifteenDigitTag) {
    // The regex needs no word boundary before Tag, so a line such as kSourceTag = "..." also
    // matches; group 1 is the quoted text.
    const std::regex definition(R"re(Tag(?:\[\])?\s*=\s*"([^"]*)")re");
    const std::regex wellFormed("[0-9A-F]{15}");
    std::map<std::string, std::string> owners;
    int units = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(QM_SOURCE_DIR)) {
        std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), definition), end; it != end;
             ++it) {
            std::string tag = (*it)[1];
            std::string unit = entry.path().filename().string();
            EXPECT_TRUE(std::regex_match(tag, wellFormed)) << unit << ": " << tag;
            // On a repeated tag, emplace keeps the earlier entry, so where->second names the file
            // that claimed it first.
            auto [where, fresh] = owners.emplace(tag, unit);
            EXPECT_TRUE(fresh) << tag << " in " << unit << " and " << where->second;
            ++units;
        }
    }
    EXPECT_GT(units, 20);
}

} // namespace
} // namespace qm
