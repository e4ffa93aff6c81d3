#pragma once
// Registry references the engine holds: one owner each, released with their owner.
//
// A RegistryRef owns one slot of the Lua registry. It cannot be copied; a move hands the
// slot over and leaves the source empty. Whatever it holds is released (luaL_unref) when
// it is destroyed, reset or assigned over. The default-constructed reference is empty, the
// one "no reference" value: it pushes nil and releases nothing.
//
// A reference remembers the Lua state it was taken in (by the start-up count of the
// engine's state). Once that state is shutting down or closed, releasing only forgets the
// slot: a record that outlives the state never calls into it, and one that outlives it
// into the next state never frees a slot of that one.
//
// Owners of a record's cached handle release it through the handle's own type, which first
// marks the handle stale (CachedElement in script/element.h, the viewport handles' owner in
// gfx/viewport_lua.h): a record that goes leaves no live handle to its memory.
//
// CountedRef is the same owner for counted references (script/refs.h): releasing it gives
// back one share through refRelease, so the count rules stay where they are, and sharing
// makes a second owner of the same slot.
//
// Records kept in memory that is moved as bytes and freed without destructors (the object
// registry's records) cannot hold an owner: they keep the raw id, kEmptyRefId when none,
// and release it by hand.
#include <lua.hpp>

#include <cstdint>
#include <utility>

namespace qm {

// The raw id of an empty reference (what luaL_ref never returns).
constexpr int kEmptyRefId = LUA_NOREF;

namespace detail {
// The start-up count of the running state, 0 while none runs.
uint32_t referenceGeneration();
// The engine's state when references of that generation may still be released, else null.
lua_State* releasingState(uint32_t generation);
void unrefRegistry(lua_State* L, int id);
} // namespace detail

template <void (*Drop)(lua_State*, int)> class BasicRef {
  public:
    BasicRef() = default;
    ~BasicRef() { reset(); }
    BasicRef(BasicRef&& other) noexcept
        : id_(std::exchange(other.id_, kEmptyRefId)), generation_(other.generation_) {}
    BasicRef& operator=(BasicRef&& other) noexcept {
        if (this != &other) {
            reset();
            id_ = std::exchange(other.id_, kEmptyRefId);
            generation_ = other.generation_;
        }
        return *this;
    }
    BasicRef(const BasicRef&) = delete;
    BasicRef& operator=(const BasicRef&) = delete;

    // Becomes the owner of an id an API handed out (a slot of the running state).
    static BasicRef adopt(int id) {
        BasicRef ref;
        ref.id_ = id;
        ref.generation_ = detail::referenceGeneration();
        return ref;
    }

    bool empty() const { return id_ == kEmptyRefId; }
    // The raw id, for an API that needs one; kEmptyRefId when empty.
    int id() const { return id_; }
    // Pushes the value held, or nil when empty.
    void push(lua_State* L) const {
        if (empty()) {
            lua_pushnil(L);
        } else {
            lua_rawgeti(L, LUA_REGISTRYINDEX, id_);
        }
    }
    // Hands the id to a new owner; this reference is empty afterwards and releases nothing.
    int release() { return std::exchange(id_, kEmptyRefId); }
    // Releases what it holds (once the state is gone, only forgets it) and becomes empty.
    void reset() {
        if (empty()) return;
        int id = release();
        if (lua_State* L = detail::releasingState(generation_)) Drop(L, id);
    }

  private:
    int id_ = kEmptyRefId;    // the registry slot, or kEmptyRefId
    uint32_t generation_ = 0; // the state it was taken in
};

using RegistryRef = BasicRef<detail::unrefRegistry>;

// A reference inside a record that is copied as a whole (appearances inherited, map
// definitions copied): a copy starts empty and an assignment keeps the target's own, so two
// records never share a slot.
template <class Ref> class Uncopied : public Ref {
  public:
    Uncopied() = default;
    Uncopied(const Uncopied&) : Ref() {}
    Uncopied& operator=(const Uncopied&) { return *this; }
    using Ref::operator=;
};
using UncopiedRef = Uncopied<RegistryRef>;

// The raw id of a reference, or the raw id itself, for code written for either holder.
inline int rawId(int id) {
    return id;
}
template <void (*Drop)(lua_State*, int)> int rawId(const BasicRef<Drop>& ref) {
    return ref.id();
}

// Pops the value on top of the stack into a new registry slot.
RegistryRef takeRef(lua_State* L);
// A new reference to the value at index (left on the stack).
RegistryRef refTo(lua_State* L, int index);

} // namespace qm
