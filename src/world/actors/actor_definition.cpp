/*
 * Reads ACTOR objects into ActorObject records and completes each one. kActorKeys sends every
 * top-level key to its reader: named blocks (sprites, animation sequences, actions, controls) find
 * or create a record by name. AI, metadata and the hit script set fields on the actor itself.
 * completeActor then loads each sprite's image or tile into a new texture store and validates the
 * animation sequences against the sprite names. It then finishes the actions against the sequence
 * names, records each action's type by index and resolves every control's action name to an index.
 * The order matters, because each step looks up names completed by the step before it.
 */
#include "world/actors/actor_definition.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "core/error.h"
#include "defs/buttons.h"
#include "defs/direction.h"
#include "defs/key_table.h"
#include "defs/metadata.h"
#include "gfx/canvas.h"
#include "gfx/tileset.h"
#include "script/lua_state.h"
#include "script/refs.h"
#include "script/script_state.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "6CBCDD889979253";

// ---------------------------------------------------------------------------------------
// Sprites

void setSpritePath(Sprite& sprite, const char* path) {
    // PATH and TILE are exclusive: setting either one clears the other, with a warning if a source
    // was already given.
    if (!sprite.path.empty() || !sprite.tile.empty()) warnOverwriteFor("PATH");
    sprite.tile.clear();
    sprite.path = path;
    // The site is kept so that later failures loading the image or tile can point at this line.
    sprite.pathSite = currentPropertySite();
}

// A tile name as canvases take it: "TILESET TILE".
void setSpriteTile(Sprite& sprite, const char* name) {
    if (!sprite.path.empty() || !sprite.tile.empty()) warnOverwriteFor("PATH");
    sprite.path.clear();
    sprite.tile = name;
    sprite.pathSite = currentPropertySite();
}

// A proper rectangle, x1 < x2 and y1 < y2.
void readBox(PropertyPath& path, uint32_t depth, IntRect& box) {
    const char* text = propertyValue(path, depth);
    interpretRectangle(text, box, false, false);
    requireProperRectangle(box, text);
}

// HITBOX and HURTBOX may repeat, each line adding a box; COLLISIONBOX holds a single box that a
// later line replaces.
void appendBox(std::vector<IntRect>& boxes, PropertyPath& path, uint32_t depth) {
    IntRect box;
    readBox(path, depth, box);
    boxes.push_back(box);
}

constexpr KeyReader<Sprite> kSpriteKeys[] = {
    {"PATH", [](Sprite& s, PropertyPath& p, uint32_t d) { setSpritePath(s, propertyValue(p, d)); }},
    {"TILE", [](Sprite& s, PropertyPath& p, uint32_t d) { setSpriteTile(s, propertyValue(p, d)); }},
    {"DIMENSIONS",
     [](Sprite& s, PropertyPath& p, uint32_t d) { readDimensions(p, d, s.dimensions); }},
    {"DIRECTION", [](Sprite& s, PropertyPath& p, uint32_t d) { readDirection(p, d, s.direction); }},
    {"CENTER", [](Sprite& s, PropertyPath& p, uint32_t d) { readPair(p, d, s.center); }},
    {"HITBOX", [](Sprite& s, PropertyPath& p, uint32_t d) { appendBox(s.hitboxes, p, d); }},
    {"HURTBOX", [](Sprite& s, PropertyPath& p, uint32_t d) { appendBox(s.hurtboxes, p, d); }},
    {"COLLISIONBOX", [](Sprite& s, PropertyPath& p, uint32_t d) { readBox(p, d, s.collisionBox); }},
};

// A line of a sprite block, its key at depth. A bare line is the image path; any other
// key that has a value is not the sprite's.
void readSpriteLine(Sprite& sprite, PropertyPath& path, uint32_t depth) {
    // A known key is read by the table; otherwise the key itself is taken as the image path.
    if (tryKeyTable<Sprite>(kSpriteKeys, sprite, path, depth)) return;
    // An entry beyond the key means an unknown key that carries a value, which is reported instead
    // of being read as a path.
    if (path.depth() > depth + 1)
        RAISE(ERROR_RECOVERABLE, "%s %s %s %s", "Excess token", readPathEntry(path, depth + 1),
              "for", "sprite");
    setSpritePath(sprite, propertyKey(path, depth));
}

void readSprites(ActorObject& actor, PropertyPath& path, uint32_t depth) {
    // The sprite's name is the value at depth, and its property line is two levels below.
    propertyKey(path, depth);
    Sprite& sprite = actor.sprites.findOrAdd(propertyValue(path, depth));
    readSpriteLine(sprite, path, depth + 2);
}

// ---------------------------------------------------------------------------------------
// Sequences, AI and controls

void readAnimationSequences(ActorObject& actor, PropertyPath& path, uint32_t depth) {
    // Same pattern as sprites: the value names the sequence, and the element is two levels below.
    propertyKey(path, depth);
    NamedSequence& named = actor.animations.findOrAdd(propertyValue(path, depth));
    readSequenceElement(*named.sequence, path, depth + 2);
}

void readAiType(ActorObject& actor, PropertyPath& path, uint32_t depth) {
    const char* text = propertyValue(path, depth);
    if (actor.aiType != AI_UNSET) warnOverwriteFor("TYPE");
    // SIMPLE is the only AI type accepted.
    if (std::strcmp(text, "SIMPLE") != 0) failInterpretAs(text, "TYPE");
    actor.aiType = AI_SIMPLE;
}

constexpr KeyReader<ActorObject> kAiKeys[] = {{"TYPE", readAiType}};

void readAi(ActorObject& actor, PropertyPath& path, uint32_t depth) {
    // AI has no name level, so its keys sit directly one level below.
    propertyKey(path, depth);
    readKeyTable<ActorObject>(kAiKeys, actor, path, depth + 1);
}

void readControlInput(Control& control, PropertyPath& path, uint32_t depth) {
    const char* text = propertyValue(path, depth);
    // A repeated INPUT replaces the earlier sequence, with a warning.
    if (!control.buttons.empty()) warnOverwriteFor("button sequence");
    control.buttons = readButtonSequence(text);
}

void readControlAction(Control& control, PropertyPath& path, uint32_t depth) {
    const char* text = propertyValue(path, depth);
    if (!control.actionName.empty()) warnOverwrite();
    control.actionName = text;
    // The site lets finishControl point at this line when the name matches no action.
    control.actionSite = currentPropertySite();
}

constexpr KeyReader<Control> kControlKeys[] = {
    {"INPUT", readControlInput},
    {"ACTION", readControlAction},
    {"SET_DIRECTION",
     [](Control& c, PropertyPath& p, uint32_t d) { readDirection(p, d, c.direction); }},
};

void readControls(ActorObject& actor, PropertyPath& path, uint32_t depth) {
    propertyKey(path, depth);
    Control& control = actor.controls.findOrAdd(propertyValue(path, depth));
    readKeyTable<Control>(kControlKeys, control, path, depth + 2);
}

void readActorActions(ActorObject& actor, PropertyPath& path, uint32_t depth) {
    readActions(actor.actions, path, depth);
}

void readActorMetadata(ActorObject& actor, PropertyPath& path, uint32_t depth) {
    readMetadata(actor.metadata, path, depth);
}

void readHitScript(ActorObject& actor, PropertyPath& path, uint32_t depth) {
    const char* text = propertyValue(path, depth);
    if (!actor.hitScript.empty()) warnOverwriteFor("HIT_SCRIPT");
    // The compiled script is adopted into a counted reference; a later HIT_SCRIPT replaces it
    // after a warning.
    actor.hitScript = CountedRef::adopt(compileScript(luaState(), text));
}

constexpr KeyReader<ActorObject> kActorKeys[] = {
    {"SPRITES", readSprites},      {"ANIMATION_SEQUENCES", readAnimationSequences},
    {"ACTIONS", readActorActions}, {"AI", readAi},
    {"CONTROLS", readControls},    {"METADATA", readActorMetadata},
    {"HIT_SCRIPT", readHitScript},
};

// ---------------------------------------------------------------------------------------
// Completion

// Only one of the direction bits is a direction an image can face.
// A sprite's TILE is drawn from the frame of the tileset's texture that the tile shows.
int32_t addTileFrame(TextureSet& store, const Sprite& sprite) {
    // Worked path: the tile name resolves to a tile. A non-null reason is a resolution failure and
    // is fatal with the sprite's site. A resolved tile must be static; its texture frame is then
    // added to the store as a cut covering its full width and height. The return value is the new
    // frame's number in the store.
    const char* name = sprite.tile.c_str();
    const std::string at = siteLine(sprite.pathSite);
    const Tile* tile = nullptr;
    if (const char* reason = resolveTileName(nullptr, name, &tile))
        FATAL("Error with tile name %s: %s%s", name, reason, at.c_str());
    if (tile->kind != TILE_STATIC)
        FATAL("Error with tile name %s: %s%s", name, "Tile not a picture", at.c_str());
    const TextureFrame& shown =
        tile->tileset->textures->frames[static_cast<std::size_t>(tile->frame)];
    return textureSetAddCut(store, shown, SDL_Rect{0, 0, shown.width, shown.height});
}

void completeSprite(TextureSet& store, Sprite& sprite) {
    if (sprite.path.empty() && sprite.tile.empty()) missingEssentialFor("PATH");
    // A direction with zero or several bits set becomes DIRECTION_RIGHT.
    if (std::popcount(sprite.direction) != 1) sprite.direction = DIRECTION_RIGHT;
    sprite.frame = sprite.tile.empty() ? textureSetAdd(store, kUnspecifiedSize, kUnspecifiedSize,
                                                       sprite.path.c_str(), sprite.pathSite)
                                       : addTileFrame(store, sprite);
    const TextureFrame& frame = store.frames[static_cast<std::size_t>(sprite.frame)];
    // The center defaults to half the frame size, using integer division; for example, a 33×20
    // frame gets center (16, 10).
    if (sprite.center.x == kUnsetInteger) {
        sprite.center.x = frame.width / 2;
        sprite.center.y = frame.height / 2;
    }
}

// Lookup passed to validateSequence: container is the ActorObject, and an element's name is looked
// up among its sprites.
int32_t spriteNumber(const void* container, const AnimationElement& element) {
    return static_cast<const ActorObject*>(container)->sprites.indexOf(element.name.c_str());
}

// Same lookup over the actor's animation sequences, used when the actions are finished.
int32_t animationNumber(const void* container, const AnimationElement& element) {
    return static_cast<const ActorObject*>(container)->animations.indexOf(element.name.c_str());
}

void finishControl(const ActorObject& actor, Control& control) {
    if (control.buttons.empty()) missingEssentialFor("button sequence");
    if (control.actionName.empty()) missingEssentialFor("action");
    // Actions are completed before controls, so the name is matched against the final action list.
    int32_t index = actor.actions.indexOf(control.actionName.c_str());
    if (index < 0)
        RAISE(ERROR_RECOVERABLE, "Failed to find action with name %s%s", control.actionName.c_str(),
              siteLine(control.actionSite).c_str());
    control.actionIndex = index;
}

// Each part completes under a context naming it ("Action <name>: "), and a failure is
// fatal with that context.
template <class Record, class Finish>
void finishEach(NamedRecords<Record>& records, const char* kind, Finish finish) {
    // The records are locked before they are walked by index, so the indices given out here are
    // the ones kept.
    records.lock();
    for (std::size_t i = 0; i < records.count(); ++i) {
        Record& record = records.at(i);
        char context[kErrorMessageSize];
        // For example, "Action jump: ", cut to fit kErrorMessageSize.
        std::snprintf(context, sizeof context, "%s %s: ", kind, record.name.c_str());
        FATAL_IN_CONTEXT(context, [&] { finish(record); });
    }
}

// The actions are numbered and completed after the sprites and sequences, then the AI
// type defaults and each control's action is resolved by name.
void finishActionsAndControls(ActorObject& actor) {
    finishEach(actor.actions, "Action",
               [&](Action& action) { actionFinish(action, &actor, animationNumber); });
    // actionTypes is indexed like actions; firstReady scans it to find RESPONSE and IDLE actions
    // without touching the Action records.
    actor.actionTypes.clear();
    for (std::size_t i = 0; i < actor.actions.count(); ++i)
        actor.actionTypes.push_back(actor.actions.at(i).type);
    // The AI type defaults to SIMPLE, the only type there is.
    if (actor.aiType == AI_UNSET) actor.aiType = AI_SIMPLE;
    finishEach(actor.controls, "Control", [&](Control& control) { finishControl(actor, control); });
}

void completeActor(ActorObject& actor) {
    actor.sprites.lock();
    actor.animations.lock();
    actor.controls.lock();
    // One frame is reserved per sprite before any is added.
    actor.spriteStore = textureSetCreate(static_cast<int32_t>(actor.sprites.count()));
    for (std::size_t i = 0; i < actor.sprites.count(); ++i)
        completeSprite(*actor.spriteStore, actor.sprites.at(i));
    for (std::size_t i = 0; i < actor.animations.count(); ++i)
        validateSequence(*actor.animations.at(i).sequence, &actor, spriteNumber);
    finishActionsAndControls(actor);
}

} // namespace

// Splits the text at each '>' into one button combination per step; for example, "X>Y" yields two
// entries in order. The last step runs to the end of the text.
std::vector<uint32_t> readButtonSequence(const char* text) {
    std::vector<uint32_t> buttons;
    const char* start = text;
    for (;;) {
        const char* end = std::strchr(start, '>');
        std::string step = end ? std::string(start, end) : std::string(start);
        uint32_t button = 0;
        parseButtonCombination(step.c_str(), button, true);
        buttons.push_back(button);
        if (!end) return buttons;
        start = end + 1;
    }
}

// Bundles creation by name, key reading through kActorKeys, and completeActor into the handler set
// for ACTOR objects.
const ObjectHandlers kActorObjectHandlers =
    definitionHandlers<ActorObject, makeNamed<ActorObject>, readKeys<ActorObject, kActorKeys>,
                       completeActor>();

} // namespace qm
