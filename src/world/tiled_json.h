#pragma once
// Reading the JSON files of the Tiled map editor (maps and tilesets): a parsed document, and
// readers of its members whose every report is located.
//
// Reports are recoverable errors whose text starts with the place: the file as the
// definition named it (game-relative) and, inside it, the layer, tileset, tile or object
// being read ("maps/a.tmj: layer \"ground\" (1): ..."). The MAP line that pulled the file
// in puts its own "file,line: group: " in front.
#include <rapidjson/document.h>

#include <cstdint>
#include <string>

namespace qm {

using JsonValue = rapidjson::Value;

struct TiledDocument {
    std::string name;         // game-relative path, as reports and sibling paths use it
    rapidjson::Document root; // the parsed file; an object
};

// Reads and parses name (relative to the game's folder). "<name>: cannot be read",
// "<name>: line L, column C: <what the parser found>", "<name>: not a JSON object".
void tiledDocumentLoad(TiledDocument& document, const std::string& name);

// The same for text already read.
void tiledDocumentParse(TiledDocument& document, const std::string& name, const std::string& text);

// A path beside file: the folder of file (both game-relative) joined with name.
std::string siblingPath(const std::string& file, const std::string& name);

// Members: absent gives the fallback (or "<place>: missing <key>" when required), one of the
// wrong type "<place>: <key> is not <what>", an integer outside [low, high]
// "<place>: <key> <value> outside <low> to <high>".
const JsonValue* jsonMember(const JsonValue& object, const char* key);
int64_t jsonInteger(const JsonValue& object, const char* key, const std::string& place, int64_t low,
                    int64_t high, const int64_t* fallback = nullptr);
double jsonNumber(const JsonValue& object, const char* key, const std::string& place,
                  double fallback);
std::string jsonString(const JsonValue& object, const char* key, const std::string& place,
                       const char* fallback = nullptr);
bool jsonBool(const JsonValue& object, const char* key, const std::string& place, bool fallback);
// The array member (an empty one when absent and not required).
const JsonValue& jsonArray(const JsonValue& object, const char* key, const std::string& place,
                           bool required = false);

// The recoverable error "<place>: <what>".
[[noreturn]] void tiledFail(const std::string& place, const std::string& what);

} // namespace qm
