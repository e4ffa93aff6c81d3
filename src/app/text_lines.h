#pragma once
// The line files the application reads besides definitions (input scripts, pad mappings):
// one entry a line, blank lines and lines starting with '#' skipped, either line ending.
#include <sstream>
#include <string>

namespace qm {

// Calls visit(number, line) for every line of text that is not blank and not a '#' comment,
// numbered from 1 as in the file, without its line ending.
template <class Visit> void forEachContentLine(const std::string& text, Visit visit) {
    std::istringstream lines(text);
    std::string line;
    unsigned number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        visit(number, line);
    }
}

} // namespace qm
