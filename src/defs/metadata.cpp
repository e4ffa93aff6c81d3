#include "defs/metadata.h"

#include <lua.hpp>

#include "defs/property_path.h"
#include "script/lua_state.h"
#include "script/lua_util.h"
#include "script/script_state.h"

namespace qm {
namespace {

// The entries of a path, read through the path's own accessor so every read counts as an
// access.
class PathView final : public PathElements {
  public:
    explicit PathView(PropertyPath& path) : path_(path) {}
    int count() const override { return static_cast<int>(path_.depth()); }
    const char* element(int position) override {
        return position < count() ? readPathEntry(path_, static_cast<uint32_t>(position)) : nullptr;
    }

  private:
    PropertyPath& path_;
};

} // namespace

void readMetadata(RegistryRef& slot, PropertyPath& path, uint32_t depth) {
    propertyKey(path, depth);
    PathView view(path);
    metadataToTable(luaState(), slot, view, static_cast<int>(depth) + 1);
}

} // namespace qm
