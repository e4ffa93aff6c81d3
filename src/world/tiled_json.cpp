/*
 * Loads and parses the Tiled JSON files and supplies typed readers for their members, all of which
 * report failures through tiledFail with a place in front. tiledDocumentLoad reads the file
 * relative to the game, then passes the text to tiledDocumentParse. The parser turns a parse
 * error's byte offset into a line and column. Every member reader goes through jsonMember, so a
 * value that is not an object reads as having no members. An absent member gives the caller's
 * fallback, but a present member of the wrong type fails even when a fallback was given.
 */
#include "world/tiled_json.h"

#include <rapidjson/error/en.h>

#include <cmath>
#include <cstdlib>

#include "core/error.h"
#include "platform/platform.h"
#include "script/paths.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "7D0C3A95E1B4F26";

// Line and column (from 1) of a byte offset.
void lineAndColumn(const std::string& text, std::size_t offset, int& line, int& column) {
    line = 1;
    column = 1;
    // An offset past the end stops at the text's end instead of reading beyond it.
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

const JsonValue& requireMember(const JsonValue& object, const char* key, const std::string& place) {
    const JsonValue* member = jsonMember(object, key);
    // tiledFail does not return, so the dereference below is reached only for a member that was
    // found.
    if (!member) tiledFail(place, std::string("missing ") + key);
    return *member;
}

} // namespace

void tiledFail(const std::string& place, const std::string& what) {
    RAISE(ERROR_RECOVERABLE, "%s: %s", place.c_str(), what.c_str());
    // A frame that lets recoverable errors pass cannot go on with a half-read file.
    FATAL("%s: %s", place.c_str(), what.c_str());
    std::abort();
}

void tiledDocumentLoad(TiledDocument& document, const std::string& name) {
    std::string text;
    // A read failure is reported against the name as the definition gave it, not against the
    // resolved path.
    if (!platform::readFile(resolvePath(name.c_str()), text)) tiledFail(name, "cannot be read");
    tiledDocumentParse(document, name, text);
}

void tiledDocumentParse(TiledDocument& document, const std::string& name, const std::string& text) {
    document.name = name;
    // Iterative: however deep a file nests, parsing takes no stack.
    document.root.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.root.HasParseError()) {
        int line = 0, column = 0;
        lineAndColumn(text, document.root.GetErrorOffset(), line, column);
        tiledFail(name, "line " + std::to_string(line) + ", column " + std::to_string(column) +
                            ": " + rapidjson::GetParseError_En(document.root.GetParseError()));
    }
    // The Parse call is followed by a check that the root is an object, because a valid JSON array
    // or number at the root is still refused.
    if (!document.root.IsObject()) tiledFail(name, "not a JSON object");
}

std::string siblingPath(const std::string& file, const std::string& name) {
    const std::size_t slash = file.rfind('/');
    // Example: file "maps/a.tmj" and name "t.tsj" give "maps/t.tsj"; a file with no slash gives
    // the name unchanged.
    return slash == std::string::npos ? name : file.substr(0, slash + 1) + name;
}

const JsonValue* jsonMember(const JsonValue& object, const char* key) {
    // A value that is not an object gives null, as an absent member does, so callers need not
    // check the type first.
    if (!object.IsObject()) return nullptr;
    auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

int64_t jsonInteger(const JsonValue& object, const char* key, const std::string& place, int64_t low,
                    int64_t high, const int64_t* fallback) {
    const JsonValue* member = jsonMember(object, key);
    // The fallback applies only to an absent member; a present member is always type-checked and
    // range-checked.
    if (!member && fallback) return *fallback;
    const JsonValue& value = member ? *member : requireMember(object, key, place);
    int64_t number = 0;
    // Whole numbers written as doubles are accepted: 3.0 reads as 3, while 3.5, infinity and
    // values of 9e18 or more in size fail as not an integer.
    if (value.IsInt64()) {
        number = value.GetInt64();
    } else if (value.IsNumber() && std::isfinite(value.GetDouble()) &&
               std::trunc(value.GetDouble()) == value.GetDouble() &&
               std::fabs(value.GetDouble()) < 9e18) {
        number = static_cast<int64_t>(value.GetDouble());
    } else {
        tiledFail(place, std::string(key) + " is not an integer");
    }
    // Example: a width of 0 with low 1 and high 1048576 gives "width 0 outside 1 to 1048576".
    if (number < low || number > high)
        tiledFail(place, std::string(key) + " " + std::to_string(number) + " outside " +
                             std::to_string(low) + " to " + std::to_string(high));
    return number;
}

double jsonNumber(const JsonValue& object, const char* key, const std::string& place,
                  double fallback) {
    const JsonValue* member = jsonMember(object, key);
    if (!member) return fallback;
    if (!member->IsNumber()) tiledFail(place, std::string(key) + " is not a number");
    return member->GetDouble();
}

std::string jsonString(const JsonValue& object, const char* key, const std::string& place,
                       const char* fallback) {
    const JsonValue* member = jsonMember(object, key);
    // A null fallback makes the member required; an empty-string fallback still counts as given.
    if (!member && fallback) return fallback;
    const JsonValue& value = member ? *member : requireMember(object, key, place);
    if (!value.IsString()) tiledFail(place, std::string(key) + " is not a string");
    return std::string(value.GetString(), value.GetStringLength());
}

bool jsonBool(const JsonValue& object, const char* key, const std::string& place, bool fallback) {
    const JsonValue* member = jsonMember(object, key);
    if (!member) return fallback;
    if (!member->IsBool()) tiledFail(place, std::string(key) + " is not true or false");
    return member->GetBool();
}

const JsonValue& jsonArray(const JsonValue& object, const char* key, const std::string& place,
                           bool required) {
    // The shared empty array lets callers loop over an absent member without a null check.
    static const JsonValue kEmpty(rapidjson::kArrayType);
    const JsonValue* member = jsonMember(object, key);
    if (!member && !required) return kEmpty;
    const JsonValue& value = member ? *member : requireMember(object, key, place);
    if (!value.IsArray()) tiledFail(place, std::string(key) + " is not an array");
    return value;
}

} // namespace qm
