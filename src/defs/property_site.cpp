/*
 * Keeps the site of the property being interpreted in the shared definition state, with a scope
 * that swaps it in and back, and formats sites and report contexts.
 */
#include "defs/property_site.h"

#include <utility>

#include "core/error.h"
#include "defs/definition_state.h"

namespace qm {

const PropertySite& currentPropertySite() {
    return definitionState().site;
}

PropertySiteScope::PropertySiteScope(PropertySite site)
    : saved_(std::exchange(definitionState().site, std::move(site))) {}

PropertySiteScope::~PropertySiteScope() {
    definitionState().site = std::move(saved_);
}

std::string siteLine(const PropertySite& site) {
    if (site.file.empty()) return "";
    return "\n  at " + site.file + "," + std::to_string(site.line) + ": " + site.key;
}

std::string lineContext() {
    const ErrorState& errors = errorState();
    // Searches from the innermost error frame outward, and the first non-empty context wins.
    for (int level = errors.depth; level-- > 0;)
        if (errors.frames[level].context[0] != '\0') return errors.frames[level].context;
    return "";
}

} // namespace qm
