// GAME, CAMERA, MENU, FONT, ACTOR and actor-instance definitions: keys, defaults, required
// properties and the messages of their faults.
#include <gtest/gtest.h>

#include <string>

#include "defs/buttons.h"
#include "defs/definition_file.h"
#include "defs/defs_fixture.h"
#include "defs/direction.h"
#include "defs/objects_fixture.h"
#include "defs/registry.h"
#include "menu/menu_definition.h"
#include "script/script_state.h"
#include "text/font_definition.h"
#include "world/actors/actor_definition.h"
#include "world/actors/actor_instance_definition.h"
#include "world/cameras/camera_definition.h"
#include "world/game_definition.h"

namespace qm::test {
namespace {

// One fault case: a label for the trace, the definition text, and the message read must return for
// it.
struct FaultCase {
    const char* rule;
    const char* text;
    const char* message;
};

class ObjectDefinitionTest : public ObjectsTest {
  protected:
    // Reads each text on its own and compares its fault message; the label names the failing case
    // in the test output.
    void expectFaults(std::initializer_list<FaultCase> cases) {
        for (const FaultCase& c : cases) {
            SCOPED_TRACE(c.rule);
            // read returns the located message of a failed read, or nullopt when the text reads
            // cleanly.
            EXPECT_EQ(read(c.text), c.message);
        }
    }
    std::string lengthText(const ViewportLength& length) {
        // Starts from an empty string so the result holds just this length's text.
        std::string text;
        viewportLengthText(length, text);
        return text;
    }
    // ((0 SLICES, 0 SLICES), (360 SLICES, 360 SLICES)).
    static bool isFull(const ViewportRectangle& rect) {
        // Every corner must lie on its own axis with no tiles or pixels; corners at or after
        // CORNER_X2 need exactly kSlicesPerExtent slices, the earlier ones zero.
        for (int i = 0; i < CORNER_COUNT; ++i) {
            const ViewportLength& corner = rectangleCorner(rect, i);
            int32_t slices = i >= CORNER_X2 ? kSlicesPerExtent : 0;
            if (corner.axis != cornerAxis(i) || corner.slices != slices || corner.tiles != 0 ||
                corner.pixels != 0 || corner.screenPixels != 0)
                return false;
        }
        return true;
    }
    std::string rectangleText(const ViewportRectangle& rect) {
        // Writes the four lengths in the same nesting as the POSITION and BOUNDS syntax, so a
        // whole rectangle compares as one string.
        return "((" + lengthText(rect.x1) + "," + lengthText(rect.y1) + "),(" +
               lengthText(rect.x2) + "," + lengthText(rect.y2) + "))";
    }
};

// ---------------------------------------------------------------------------------------
// MENU

TEST_F(ObjectDefinitionTest, MenuDisplayTypesAndTheirBounds) {
    // Three menus: one given IS_FULLSCREEN, one given POSITION and DIMENSIONS, one given only
    // IS_OVERLAY.
    ASSERT_EQ(read("MENU OBJECT\n"
                   "[FULL]\n"
                   "    IS_FULLSCREEN\n"
                   "[PLACED]\n"
                   "    POSITION: (2 TILES, 8 PIXELS)\n"
                   "    DIMENSIONS: (180 SLICES x 90 SLICES)\n"
                   "[PLAIN]\n"
                   "    IS_OVERLAY\n"),
              std::nullopt);
    const auto& full = definition<MenuDefinition>("FULL");
    EXPECT_EQ(full.displayType, MENU_DISPLAY_FULLSCREEN);
    EXPECT_TRUE(isFull(full.bounds));
    const auto& placed = definition<MenuDefinition>("PLACED");
    EXPECT_EQ(placed.displayType, MENU_DISPLAY_POSITIONED);
    // The far corner is position plus dimensions on each axis, with units kept apart: x2 = 180
    // SLICES + 2 TILES, y2 = 90 SLICES + 8 PIXELS.
    EXPECT_EQ(rectangleText(placed.bounds),
              "((2 TILES,8 PIXELS),(180 SLICES + 2 TILES,90 SLICES + 8 PIXELS))");
    // Without a display type a menu is full screen.
    const auto& plain = definition<MenuDefinition>("PLAIN");
    EXPECT_EQ(plain.displayType, MENU_DISPLAY_FULLSCREEN);
    EXPECT_TRUE(isFull(plain.bounds));
    // A flag given reads as 1; a flag left out ends as 0, as FULL's overlay shows.
    EXPECT_EQ(plain.overlay, 1);
    EXPECT_EQ(plain.hidesWhenInactive, 0);
    EXPECT_EQ(full.overlay, 0);
}

TEST_F(ObjectDefinitionTest, MenuAppearanceAndCamera) {
    // BOUNDS may leave a length as -INF or blank, and both are kept as written.
    ASSERT_EQ(read("MENU OBJECT\n"
                   "[M]\n"
                   "    APPEARANCE:\n"
                   "        BACKGROUND_COLOR: (10,20,30,40)\n"
                   "    CAMERA:\n"
                   "        NAME: SIDE_CAMERA\n"
                   "        BOUNDS: ((-INF, 2 TILES),( , 3 TILES))\n"
                   "    HIDES_WHEN_INACTIVE\n"
                   "[N]\n"
                   "    IS_FULLSCREEN\n"),
              std::nullopt);
    const auto& m = definition<MenuDefinition>("M");
    EXPECT_EQ(colorText(m.appearance.background.color), "(10,20,30,40)");
    EXPECT_EQ(m.cameraName, "SIDE_CAMERA");
    EXPECT_EQ(rectangleText(m.cameraBounds), "((-INF,2 TILES),(,3 TILES))");
    EXPECT_EQ(m.hidesWhenInactive, 1);
    const auto& n = definition<MenuDefinition>("N");
    // A menu without CAMERA gets DEFAULT_CAMERA, and without APPEARANCE no background color.
    EXPECT_EQ(n.cameraName, "DEFAULT_CAMERA");
    EXPECT_FALSE(n.appearance.background.color.present);
}

TEST_F(ObjectDefinitionTest, MenuFaults) {
    expectFaults({
        {"only POSITION", "MENU OBJECT\n[M]\n    POSITION: (1 TILE, 1 TILE)\n",
         "t.txt,2: M: Incomplete viewport rectangle\n"},
        {"only DIMENSIONS", "MENU OBJECT\n[M]\n    DIMENSIONS: (1 TILE x 1 TILE)\n",
         "t.txt,2: M: Incomplete viewport rectangle\n"},
        {"POSITION after IS_FULLSCREEN",
         "MENU OBJECT\n[M]\n    IS_FULLSCREEN\n    POSITION: (1 TILE, 1 TILE)\n",
         "t.txt,4: M: Attempted to provide position or dimensions for fullscreen menu\n"},
        {"IS_FULLSCREEN after DIMENSIONS",
         "MENU OBJECT\n[M]\n    DIMENSIONS: (1 TILE x 1 TILE)\n    IS_FULLSCREEN\n",
         "t.txt,4: M: Menu being set fullscreen already seems to have a display type\n"},
        {"a flag given a value", "MENU OBJECT\n[M]\n    IS_OVERLAY: TRUE\n    IS_FULLSCREEN\n",
         "t.txt,4: Unaccessed element \"TRUE\" in parsed data\n"},
        {"a flag given twice", "MENU OBJECT\n[M]\n    IS_OVERLAY\n    IS_OVERLAY\n",
         "t.txt,4: M: Overwriting existing value\n"},
        {"an unknown border key",
         "MENU OBJECT\n[M]\n    APPEARANCE:\n        BORDER:\n            SIZE: 1\n",
         "t.txt,5: M: Failed to interpret SIZE\n"},
        {"an unknown appearance key", "MENU OBJECT\n[M]\n    APPEARANCE:\n        COLOR: RED\n",
         "t.txt,4: M: Failed to interpret COLOR\n"},
        {"a background without alpha syntax",
         "MENU OBJECT\n[M]\n    APPEARANCE:\n        BACKGROUND_COLOR: (1,2)\n",
         "t.txt,4: M: String \"(1,2)\" failed to be interpreted in format \"(i,i,i,i)\"\n"},
        {"a second camera name",
         "MENU OBJECT\n[M]\n    CAMERA:\n        NAME: A\n        NAME: B\n",
         "t.txt,5: M: Overwriting existing value\n"},
        {"an unknown script", "MENU OBJECT\n[M]\n    SPIN_SCRIPT: print(1)\n",
         "t.txt,3: M: Failed to interpret SPIN_SCRIPT\n"},
    });
}

// ---------------------------------------------------------------------------------------
// CAMERA

TEST_F(ObjectDefinitionTest, CameraKeepsItsPointTrackersInOrder) {
    // camera.txt is a fixture file; its point trackers are kept in the order given.
    ASSERT_EQ(read(fixture("camera.txt")), std::nullopt);
    const auto& camera = definition<CameraDefinition>("FOLLOW");
    EXPECT_EQ(camera.resolution, UNIT_PIXELS);
    EXPECT_EQ(camera.type, CAMERA_POINT_TRACKING);
    ASSERT_EQ(camera.trackers.size(), 2u);
    // The first tracker has no IF condition; the second carries the midair state.
    EXPECT_EQ(camera.trackers[0].condition.kind, CONDITION_UNSET);
    EXPECT_EQ(lengthText(camera.trackers[0].position.x), "8 TILES");
    EXPECT_EQ(lengthText(camera.trackers[0].position.y), "7 TILES");
    EXPECT_EQ(camera.trackers[1].condition.kind, CONDITION_STATE);
    EXPECT_EQ(camera.trackers[1].condition.value, STATE_MIDAIR);
    EXPECT_EQ(lengthText(camera.trackers[1].position.y), "4 TILES");
    EXPECT_EQ(camera.definitionEasing.type, EASER_INSTANT);
    EXPECT_EQ(camera.positionEasing.type, EASER_CONSTANT);
    EXPECT_EQ(camera.positionEasing.rate, 8);
    // Screen pixels unless RESOLUTION says otherwise.
    EXPECT_EQ(definition<CameraDefinition>("PLAIN").resolution, UNIT_SCREEN_PIXELS);
}

TEST_F(ObjectDefinitionTest, CameraFaults) {
    const std::string easings = "CAMERA OBJECT\n[C]\n    DEFINITION_EASING:\n        INSTANT\n"
                                "    POSITION_EASING:\n        INSTANT\n";
    // The texts live in this array so that the c_str pointers in the cases stay valid while
    // expectFaults runs.
    const std::string texts[] = {
        easings + "    POINT_TRACKER: (1 TILE, 1 TILE)\n    REGION_TRACKER: ((0,0),(1,1))\n",
        easings + "    REGION_TRACKER: ((0,0),(1,1))\n",
        easings + "    RESOLUTION: TILES\n",
        easings + "    RESOLUTION: PIXELS\n    RESOLUTION: SCREEN_PIXEL\n",
        easings,
        "CAMERA OBJECT\n[C]\n    POINT_TRACKER: (1 TILE, 1 TILE)\n",
        easings + "    POINT_TRACKER: IF ON_GROUND\n",
        easings + "    POINT_TRACKER: IF ON_GROUND (1 TILE, 1 TILE)\n",
        easings + "    POINT_TRACKER: IF (WALKING) (1 TILE, 1 TILE)\n",
        easings + "    POINT_TRACKER: (1 TILE, )\n",
    };
    expectFaults({
        {"region tracking after a point tracker", texts[0].c_str(),
         "t.txt,8: C: Camera type error\n"},
        {"region tracking", texts[1].c_str(), "t.txt,7: C: TO-DO: IMPLEMENT!\n"},
        {"a resolution in tiles", texts[2].c_str(),
         "t.txt,7: C: Resolution \"TILES\" inappropriate\n"},
        {"a second resolution", texts[3].c_str(), "t.txt,8: C: Overwriting existing value\n"},
        {"no tracker", texts[4].c_str(), "t.txt,2: C: Missing essential information\n"},
        {"no easing", texts[5].c_str(), "t.txt,2: C: Missing essential information for easer\n"},
        {"a condition without parentheses", texts[6].c_str(),
         "t.txt,7: C: Failed to find an opening paren\n"},
        {"words between IF and the condition", texts[7].c_str(),
         "t.txt,7: C: Unexpected characters in range [2,13) of string \"IF ON_GROUND (1 TILE, 1 "
         "TILE)\"\n"},
        {"an unknown condition word", texts[8].c_str(),
         "t.txt,7: C: Could not translate string WALKING to a condition\n"},
        {"a position with a blank length", texts[9].c_str(),
         "t.txt,7: C: Failed to interpret (1 TILE, )\n"},
    });
}

// ---------------------------------------------------------------------------------------
// GAME

TEST_F(ObjectDefinitionTest, GameListsItsFilesInOrder) {
    // FILES may be given many times and as a block of bare items; all of them go into one list in
    // reading order.
    ASSERT_EQ(read("GAME OBJECT\n"
                   "[G]\n"
                   "    FILES: b.txt\n"
                   "    FILES: a.txt\n"
                   "    FILES:\n"
                   "        c.lua\n"
                   "    METADATA:\n"
                   "        AUTHOR: me\n"),
              std::nullopt);
    const auto& game = definition<GameDefinition>("G");
    EXPECT_EQ(game.files, (std::vector<std::string>{"b.txt", "a.txt", "c.lua"}));
    EXPECT_FALSE(game.metadata.empty());
}

TEST_F(ObjectDefinitionTest, GameArtLoadsRelativeToTheGameDirectory) {
    // Writes the 20 by 16 image the ART tile loads; its width comes back as the tile's texture
    // width.
    png("g/art.png", 20, 16);
    // The text is read as g/main.txt, so art.png is found beside it in g.
    ASSERT_EQ(read("GAME OBJECT\n"
                   "[G]\n"
                   "    ART:\n"
                   "        GRASS: art.png\n"
                   "        WAVE:\n"
                   "            GRASS: 2\n",
                   "g/main.txt"),
              std::nullopt);
    const auto& game = definition<GameDefinition>("G");
    // The game's directory is the loading folder joined with the definition file's directory.
    EXPECT_EQ(game.directory, folderName_ + "/g");
    EXPECT_EQ(game.art.name, "G game art");
    // The image tile comes first and the WAVE entry second, with the width 2 given to its GRASS.
    ASSERT_EQ(game.art.tiles.size(), 2u);
    EXPECT_EQ(game.art.tiles[0].textureWidth, 20);
    EXPECT_EQ(game.art.tiles[1].width, 2);
    // The folder being loaded is the same afterwards.
    EXPECT_EQ(scriptState().folders.loading, folderName_);
}

TEST_F(ObjectDefinitionTest, GameFaults) {
    expectFaults({
        {"screens go to their reader", "GAME OBJECT\n[G]\n    SCREENS:\n        COUNT: 7\n",
         "t.txt,4: G: Invalid game screen count\n"},
        {"players need the game world's reader",
         "GAME OBJECT\n[G]\n    PLAYERS:\n        P1:\n"
         "            KEYMAP: K\n",
         "t.txt,5: G: Failed to interpret KEYMAP\n"},
        {"art with a missing image",
         "GAME OBJECT\n[G]\n    ART:\n        SKY:\n"
         "            SOLIDITY: SOLID\n        WAVE:\n"
         "            SKY: 1\n",
         "t.txt,2: G: Tile SKY used in sequence of tileset G game art not static\n"
         "  at t.txt,7: ART\n"},
    });
}

// ---------------------------------------------------------------------------------------
// FONT

TEST_F(ObjectDefinitionTest, FontGlyphsContinueAndTakeTheDefaultSize) {
    // Images for the font fixture: 5 by 9 for "a" and 2 by 9 for the cursor.
    png("a.png", 5, 9);
    png("cursor.png", 2, 9);
    ASSERT_EQ(read(fixture("font.txt")), std::nullopt);
    const Font& font = definition<Font>("SMALL");
    // Glyphs keep their order of definition, and each one's frame is its index.
    ASSERT_EQ(font.glyphs.size(), 8u);
    // The special keys for unknown, cursor, tab and newline come first, then the character glyphs.
    const char* keys[] = {"UNKNOWN", "CURSOR", "\t", "\n", " ", "a", "b", "a"};
    const uint8_t classes[] = {GLYPH_UNKNOWN,   GLYPH_CURSOR,    GLYPH_TAB,       GLYPH_NEWLINE,
                               GLYPH_CHARACTER, GLYPH_CHARACTER, GLYPH_CHARACTER, GLYPH_CHARACTER};
    for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
        EXPECT_STREQ(font.glyphs[i].key, keys[i]);
        EXPECT_EQ(font.glyphs[i].glyphClass, classes[i]);
        EXPECT_EQ(font.glyphs[i].frame, static_cast<int32_t>(i));
    }
    // "a" continued over three lines: path, size and offset.
    const Glyph& a = font.glyphs[5];
    EXPECT_EQ(a.texturePath, "a.png");
    EXPECT_EQ(a.size.x, 4);
    EXPECT_EQ(a.size.y, 9);
    EXPECT_EQ(a.offset.y, -1);
    EXPECT_EQ(a.offset.x, 0);
    // "b" was given as a bare line WHITESPACE: blank, default size.
    const Glyph& b = font.glyphs[6];
    EXPECT_EQ(b.texturePath, "");
    // A WHITESPACE glyph takes the default size of 6 by 8 and leaves its texture frame empty.
    EXPECT_EQ(b.size.x, 6);
    EXPECT_EQ(b.size.y, 8);
    EXPECT_EQ(font.textures->frames[6].texture, nullptr);
    // The cursor's picture comes from its image.
    EXPECT_EQ(font.glyphs[1].size.x, 2);
    EXPECT_NE(font.textures->frames[1].texture, nullptr);
    EXPECT_EQ(font.glyphs[0].size.x, 6);
    // A second "a" after "b" is a new glyph; lookups find the first.
    EXPECT_EQ(findGlyph(font, "a"), 5);
    EXPECT_EQ(findGlyph(font, " "), 4);
    EXPECT_EQ(findGlyph(font, "z"), -1);
}

TEST_F(ObjectDefinitionTest, FontFaults) {
    expectFaults({
        {"no default size", "FONT OBJECT\n[F]\n    CHARACTERS:\n        a: WHITESPACE\n",
         "t.txt,2: F: Default dimensions not provided\n"},
        {"a key of five bytes",
         "FONT OBJECT\n[F]\n    DEFAULT_SIZE: (8x8)\n    CHARACTERS:\n        abcde:\n"
         "            SIZE: (1x1)\n",
         "t.txt,6: F: Invalid string \"abcde\" representing character\n"},
        {"a glyph path given twice",
         "FONT OBJECT\n[F]\n    DEFAULT_SIZE: (8x8)\n    CHARACTERS:\n        a:\n"
         "            WHITESPACE\n            TEXTURE_PATH: a.png\n",
         "t.txt,7: F: Overwriting existing value\n"},
        {"a bare SIZE",
         "FONT OBJECT\n[F]\n    DEFAULT_SIZE: (8x8)\n    CHARACTERS:\n"
         "        a:\n            SIZE\n",
         "t.txt,6: F: Missing property\n"},
    });
}

// ---------------------------------------------------------------------------------------
// ACTOR

TEST_F(ObjectDefinitionTest, ActorSpritesSequencesAndControls) {
    // The image sizes come back in the sprite data: hero.png is 16 by 24, duck.png 10 by 12.
    png("hero.png", 16, 24);
    png("duck.png", 10, 12);
    ASSERT_EQ(read(fixture("actor.txt")), std::nullopt);
    const ActorObject& actor = definition<ActorObject>("HERO");

    // Sprites are numbered by the bucket of their names, DUCK (2) before STAND (7), not in
    // the order they were defined.
    ASSERT_EQ(actor.sprites.count(), 2u);
    const Sprite& duck = actor.sprites.at(0);
    const Sprite& stand = actor.sprites.at(1);
    EXPECT_EQ(duck.name, "DUCK");
    EXPECT_EQ(stand.name, "STAND");
    // A bare line is the path; the centre defaults to half the image.
    EXPECT_EQ(stand.path, "hero.png");
    EXPECT_EQ(stand.dimensions.x, 16);
    // Half of the 16 by 24 image: 16 / 2 = 8 and 24 / 2 = 12.
    EXPECT_EQ(stand.center.x, 8);
    EXPECT_EQ(stand.center.y, 12);
    EXPECT_EQ(stand.direction, DIRECTION_LEFT);
    ASSERT_EQ(stand.hitboxes.size(), 2u);
    EXPECT_EQ(stand.hitboxes[1].x2, 9);
    EXPECT_EQ(stand.hurtboxes.size(), 1u);
    // The collision box reaches the image's full height of 24.
    EXPECT_EQ(stand.collisionBox.y2, 24);
    // Several direction bits face RIGHT; a given centre stays.
    EXPECT_EQ(duck.direction, DIRECTION_RIGHT);
    EXPECT_EQ(duck.center.x, 1);
    EXPECT_EQ(duck.frame, 0);
    // DUCK is sprite 0, so frame 0 of the sprite store has duck.png's width of 10.
    EXPECT_EQ(actor.spriteStore->frames[0].width, 10);

    // Sequence elements are resolved to sprite numbers.
    const AnimationSequence& walk = *actor.animations.find("WALK")->sequence;
    // Three elements: STAND as sprite 1, DUCK as sprite 0, then the repeat marker.
    ASSERT_EQ(walk.elements.size(), 3u);
    EXPECT_EQ(walk.elements[0].value, 1);
    EXPECT_EQ(walk.elements[1].value, 0);
    EXPECT_EQ(walk.elements[2].duration, kRepeatDuration);
    // A repeating sequence's total is the repeat duration itself.
    EXPECT_EQ(walk.total, kRepeatDuration);

    // Button sequences keep their steps in order.
    const Control& dash = *actor.controls.find("DASH");
    // FORWARD stays a button of its own in the steps, and the action name resolves to RUN's index
    // among the actions.
    EXPECT_EQ(dash.buttons, (std::vector<uint32_t>{BUTTON_DOWN, BUTTON_FORWARD, BUTTON_A}));
    EXPECT_EQ(dash.actionName, "RUN");
    EXPECT_EQ(dash.actionIndex, actor.actions.indexOf("RUN"));
    EXPECT_EQ(dash.direction, DIRECTION_RIGHT);
    EXPECT_EQ(actor.controls.find("HOP")->buttons, (std::vector<uint32_t>{BUTTON_A}));
    EXPECT_EQ(actor.aiType, AI_SIMPLE);
}

TEST_F(ObjectDefinitionTest, ActorFaults) {
    png("hero.png", 16, 16);
    expectFaults({
        {"a hitbox of no width",
         "ACTOR OBJECT\n[A]\n    SPRITES:\n        S:\n            hero.png\n"
         "            HITBOX: ((3,0),(3,4))\n",
         "t.txt,6: A: Invalid rectangle \"((3,0),(3,4))\"\n"},
        {"a sprite without path",
         "ACTOR OBJECT\n[A]\n    SPRITES:\n        S:\n"
         "            DIMENSIONS: (16x16)\n",
         "t.txt,2: A: Missing essential information for PATH\n"},
        {"a bare PATH", "ACTOR OBJECT\n[A]\n    SPRITES:\n        S:\n            PATH\n",
         "t.txt,5: A: Missing property\n"},
        {"a second path",
         "ACTOR OBJECT\n[A]\n    SPRITES:\n        S:\n            hero.png\n"
         "            PATH: other.png\n",
         "t.txt,6: A: Overwriting existing value for PATH\n"},
        {"an unknown sprite key",
         "ACTOR OBJECT\n[A]\n    SPRITES:\n        S:\n"
         "            SCALE: 2\n",
         "t.txt,5: A: Excess token 2 for sprite\n"},
        {"a step of two buttons",
         "ACTOR OBJECT\n[A]\n    CONTROLS:\n        C:\n"
         "            INPUT: DOWN + A > B\n",
         "t.txt,5: A: Parsed button combination in undesired context\n"},
        {"a second input",
         "ACTOR OBJECT\n[A]\n    CONTROLS:\n        C:\n"
         "            INPUT: A\n            INPUT: B\n",
         "t.txt,6: A: Overwriting existing value for button sequence\n"},
        {"an unknown control key",
         "ACTOR OBJECT\n[A]\n    CONTROLS:\n        C:\n"
         "            BUTTON: A\n",
         "t.txt,5: A: Failed to interpret BUTTON\n"},
        {"an unknown AI type", "ACTOR OBJECT\n[A]\n    AI:\n        TYPE: CLEVER\n",
         "t.txt,4: A: Failed to interpret CLEVER as TYPE\n"},
        {"a second AI type",
         "ACTOR OBJECT\n[A]\n    AI:\n        TYPE: SIMPLE\n"
         "        TYPE: SIMPLE\n",
         "t.txt,5: A: Overwriting existing value for TYPE\n"},
        {"a sequence naming no sprite",
         "ACTOR OBJECT\n[A]\n    SPRITES:\n        S: hero.png\n    ANIMATION_SEQUENCES:\n"
         "        IDLE:\n            T: 4\n",
         "t.txt,2: A: Failed to find sequence element T in given container\n"
         "  at t.txt,7: ANIMATION_SEQUENCES\n"},
    });
}

// ---------------------------------------------------------------------------------------
// Actor instances

class ActorInstanceTest : public ObjectDefinitionTest {
  protected:
    // Defines HERO with one sprite, one sequence, one RUN action and two controls, then calls
    // registerRead, before each test reads instances of it.
    void SetUp() override {
        ObjectDefinitionTest::SetUp();
        png("hero.png", 16, 16);
        ASSERT_EQ(read("ACTOR OBJECT\n[HERO]\n    SPRITES:\n        S: hero.png\n"
                       "    ANIMATION_SEQUENCES:\n        STAND:\n            S: REPEAT\n"
                       "    ACTIONS:\n        RUN:\n            TYPE: MOVEMENT\n"
                       "            ANIMATION:\n                STAND: REPEAT\n"
                       "    CONTROLS:\n        A:\n            INPUT: A\n"
                       "            ACTION: RUN\n"
                       "        B:\n            INPUT: B\n            ACTION: RUN\n"),
                  std::nullopt);
        registerRead();
    }
};

TEST_F(ActorInstanceTest, PropertiesAreStoredInSubpixels) {
    // Read without completing: the instance has no world to be placed in.
    TextRead trees = readTrees("ACTOR INSTANCE\n[ONE]\n    INSTANCE_OF: HERO\n"
                               "    POSITION: (3,4)\n    SPEED: (5,-6)\n    DIRECTION: UP\n");
    ASSERT_EQ(trees.records.count(), 1u);
    // The object is built by hand: created with its types and a copy of the record's name, given
    // an empty shell, then each property of the tree handed to interpretObjectProperty in order.
    GameObject object =
        gameObjectCreate(ABSTRACT_INSTANCE, CONCRETE_ACTOR, copyObjectName(trees.records[0].name));
    createObjectShell(object, nullptr);
    // The void pointer carries the object into the capture-free lambda, which casts it back.
    walkDefinitionTree(trees.records[0].tree, &object, [](void* target, PropertyPath& path) {
        interpretObjectProperty(*static_cast<GameObject*>(target), path, 0);
    });
    const auto& instance = *static_cast<ActorInstance*>(object.instance);
    ObjectQuery hero;
    hero.name = "HERO";
    EXPECT_EQ(instance.parent, findObject(hero));
    EXPECT_EQ(object.definition, instance.parent);
    EXPECT_EQ(instance.name, "ONE");
    // Positions are stored in subpixels, 60 per unit: (3,4) becomes (180,240), while the speed is
    // stored as given.
    EXPECT_EQ(instance.position.x, 180);
    EXPECT_EQ(instance.position.y, 240);
    EXPECT_EQ(instance.velocity.x, 5);
    EXPECT_EQ(instance.velocity.y, -6);
    EXPECT_EQ(instance.facing, DIRECTION_UP);
    EXPECT_EQ(instance.progress.size(), 2u);
    // One held byte per action; nothing runs before the first update.
    EXPECT_EQ(instance.intent.held, std::vector<uint8_t>{0});
    EXPECT_EQ(instance.actions.count, 0);
    releaseRecord(object);
}

TEST_F(ActorInstanceTest, Faults) {
    expectFaults({
        {"POSITION first", "ACTOR INSTANCE\n[I]\n    POSITION: (3,4)\n    INSTANCE_OF: HERO\n",
         "t.txt,3: I: Expected first registered propety to be INSTANCE_OF\n"},
        {"an unknown actor", "ACTOR INSTANCE\n[I]\n    INSTANCE_OF: VILLAIN\n",
         "t.txt,3: I: No actor object with name VILLAIN found\n"},
        {"no game world", "ACTOR INSTANCE\n[I]\n    INSTANCE_OF: HERO\n    IN_MAP: M\n",
         "t.txt,4: I: Tried to place instance without an active game world\n"},
        {"no position", "ACTOR INSTANCE\n[I]\n    INSTANCE_OF: HERO\n",
         "t.txt,2: I: Motion data position not provided\n"},
        {"no map", "ACTOR INSTANCE\n[I]\n    INSTANCE_OF: HERO\n    POSITION: (0,0)\n",
         "t.txt,2: I: Missing essential information for world location\n"},
        {"a second position",
         "ACTOR INSTANCE\n[I]\n    INSTANCE_OF: HERO\n    POSITION: (0,0)\n    POSITION: (1,1)\n",
         "t.txt,5: I: Overwriting existing value\n"},
    });
}

} // namespace
} // namespace qm::test
