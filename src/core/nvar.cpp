/*
 * Destroys and names tagged values by dispatching on the tag. handlersOf takes a tag's handlers
 * from kBuiltIn when that entry has a destroy function, and otherwise from the table that
 * nvarRegister fills in the container state, so registration can only fill the entries kBuiltIn
 * leaves empty. Holder records (boxes, TVars, Arc2 entries) free their inner value by calling
 * nvarDestroy again with the inner tag before freeing themselves. tvarCreate builds a TVar that
 * owns a copy of its name.
 */
#include "core/nvar.h"

#include <cstring>

#include "core/arc2.h"
#include "core/container_state.h"
#include "core/error.h"
#include "core/link_con.h"
#include "core/memory.h"
#include "core/scan.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "60A03C9EA9AA8BA";

void destroyBox(void* value) {
    // The box's fields are read before the box itself is freed, so the inner value goes first and
    // the box last.
    auto* box = static_cast<NVarBox*>(value);
    nvarDestroy(box->tag, box->value);
    TRACKED_FREE(box);
}

void destroyLinkCon(void* value) {
    linkConDestroy(static_cast<linkCon*>(value), false);
}

// TVars and Arc2 entries both own a name and a value of another tag.
template <class Holder> void destroyNamedHolder(void* value) {
    // The inner value is freed through its own tag, then the owned name, then the holder whose
    // fields were read for both.
    auto* holder = static_cast<Holder*>(value);
    nvarDestroy(holder->tag, holder->value);
    TRACKED_FREE(holder->name);
    TRACKED_FREE(holder);
}

template <class Holder> const char* nameOfHolder(const void* value) {
    return static_cast<const Holder*>(value)->name;
}

void destroyBlock(void* value) {
    TRACKED_FREE(value);
}

void destroyPair(void* value) {
    auto* pair = static_cast<NVarPair*>(value);
    // first is optional and freed only when set; second is freed without a test.
    if (pair->first) TRACKED_FREE(pair->first);
    TRACKED_FREE(pair->second);
    TRACKED_FREE(pair);
}

// Handlers of the tags whose records the core defines; the others come from nvarRegister.
constexpr NVarHandlers kBuiltIn[kNVarTagCount + 1] = {
    {},                                                       // 0: no tag
    {destroyBox, nullptr},                                    // NVar_BOX
    {destroyLinkCon, nullptr},                                // NVar_LINKCON
    {destroyNamedHolder<TVar>, nameOfHolder<TVar>},           // NVar_TVAR
    {},                                                       // NVar_MINT
    {destroyBlock, nullptr},                                  // NVar_BLOCK
    {destroyNamedHolder<Arc2Entry>, nameOfHolder<Arc2Entry>}, // NVar_ARC2ITEM
    {},                                                       // NVar_SPRITE
    {},                                                       // NVar_ANIMATION
    {},                                                       // NVar_ACTION
    {destroyPair, nullptr},                                   // NVar_PAIR
    {},                                                       // NVar_MAPINSTANCE
    {},                                                       // NVar_PLAYER
};

bool validTag(int32_t tag) {
    return tag >= 1 && tag <= kNVarTagCount;
}

const NVarHandlers& handlersOf(int32_t tag) {
    // This rejects tag 0 and anything past 12, which also keeps the index inside kBuiltIn's 13
    // entries.
    if (!validTag(tag)) FATAL_BARE();
    // A built-in tag is known by its destroy function. An empty entry such as NVar_MINT (4) falls
    // through to registered[4].
    if (kBuiltIn[tag].destroy) return kBuiltIn[tag];
    return containerState().registered[tag];
}

} // namespace

void nvarRegister(int32_t tag, NVarHandlers handlers) {
    // This keeps a registration from replacing a built-in handler.
    if (!validTag(tag) || kBuiltIn[tag].destroy) FATAL_BARE();
    containerState().registered[tag] = handlers;
}

void nvarDestroy(int32_t tag, void* value) {
    const NVarHandlers& handlers = handlersOf(tag);
    // A tag that was never registered, or was registered with {}, has no destroy function and ends
    // here.
    if (!handlers.destroy) FATAL_BARE();
    handlers.destroy(value);
}

const char* nvarName(int32_t tag, const void* value) {
    const NVarHandlers& handlers = handlersOf(tag);
    if (!handlers.name) FATAL_BARE();
    const char* name = handlers.name(value);
    // A name handler that returns null is fatal too, so callers never receive null.
    if (!name) FATAL_BARE();
    return name;
}

TVar* tvarCreate(const char* name, int32_t tag, void* value) {
    // With end = strlen(name), an empty name gives start >= end, which copyRange treats as fatal.
    char* copy = copyRange(name, 0, std::strlen(name));
    auto* tvar = static_cast<TVar*>(TRACKED_ALLOC(sizeof(TVar)));
    *tvar = {copy, tag, value};
    return tvar;
}

} // namespace qm
