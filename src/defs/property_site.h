#pragma once
// Where a property was written, for reports about it that come later.
//
// The readers (text files and definition trees alike) set the site of each property line
// while its interpreter runs, and keep the first line of every top-level key of the group
// being read until the group is finished. A value that names something found only later (a
// tile, a camera, a keymap) keeps the report context of its line with it; a fault found
// when the group is finished names the line of the key at fault.
//
// Invariants: the current site is empty outside a property's interpretation; the group's
// sites belong to the innermost group being read and are put back when a group read inside
// another one ends.
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

struct PropertySite {
    std::string file;    // the definition file as reports name it
    int32_t line = -1;   // the property's line
    std::string group;   // the group's name
    std::string key;     // the property's top-level key
    std::string context; // its report context, "file,line: group: "
};

// The sites of one group, first line of each key.
using GroupSites = std::vector<PropertySite>;

// The property being interpreted; file empty outside one.
const PropertySite& currentPropertySite();

// Set by a reader around one property's interpretation; the first line of each key is
// also kept for the group.
class PropertySiteScope {
  public:
    explicit PropertySiteScope(PropertySite site);
    ~PropertySiteScope();
    PropertySiteScope(const PropertySiteScope&) = delete;
    PropertySiteScope& operator=(const PropertySiteScope&) = delete;

  private:
    PropertySite saved_;
};

// A group starts being read: its sites start empty, and the enclosing group's come back
// when the scope ends.
class GroupSitesScope {
  public:
    GroupSitesScope();
    ~GroupSitesScope();
    GroupSitesScope(const GroupSitesScope&) = delete;
    GroupSitesScope& operator=(const GroupSitesScope&) = delete;

  private:
    GroupSites saved_;
};

// The line that adds a key's place to a report found when its group is finished:
// "\n  at FILE,LINE: KEY", or "" when the group has no line with that key.
std::string keySiteLine(const char* key);
// The same line for one site ("" for a site without a file).
std::string siteLine(const PropertySite& site);

// The report context of the line being read ("file,line: group: "), "" outside one: kept
// with a name to be resolved later and used with FATAL_AT_SITE.
std::string lineContext();

} // namespace qm
