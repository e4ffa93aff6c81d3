#pragma once
// Where a property was written, for reports about it that come later.
//
// The readers (text files and definition trees alike) set the site of each property line
// while its interpreter runs. A value that names something found only later (a tile, a
// camera, a keymap) keeps the report context of its line with it, or the whole site when a
// fault about it is found as its group is finished: that report is the group's, and a line
// "  at FILE,LINE: KEY" names the property.
//
// Invariant: the current site is empty outside a property's interpretation.
#include <cstdint>
#include <string>

namespace qm {

struct PropertySite {
    std::string file;    // the definition file as reports name it
    int32_t line = -1;   // the property's line
    std::string group;   // the group's name
    std::string key;     // the property's top-level key
    std::string context; // its report context, "file,line: group: "
};

// The property being interpreted; file empty outside one.
const PropertySite& currentPropertySite();

// Set by a reader around one property's interpretation.
class PropertySiteScope {
  public:
    explicit PropertySiteScope(PropertySite site);
    ~PropertySiteScope();
    PropertySiteScope(const PropertySiteScope&) = delete;
    PropertySiteScope& operator=(const PropertySiteScope&) = delete;

  private:
    PropertySite saved_;
};

// The line that adds a site to a report found when its group is finished:
// "\n  at FILE,LINE: KEY", or "" for a site without a file (a script's value).
std::string siteLine(const PropertySite& site);

// The report context of the line being read ("file,line: group: "), "" outside one: kept
// with a name to be resolved later and used with FATAL_AT_SITE.
std::string lineContext();

} // namespace qm
