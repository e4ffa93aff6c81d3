/*
 * Parses an input script into InputScript steps sorted by frame, one step per content line in the
 * form "FRAME KIND ARGS", and replays them. Any malformed line is fatal and reported with the file
 * name and line number. Each frame, inputScriptPush hands over every step whose frame has come.
 * Pad steps go to the virtual pads; the rest become SDL events, recorded into script.pushed before
 * being pushed onto SDL's queue, so key and mouse state follow the events as they would with real
 * input.
 */
#include "app/input_script.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/text_lines.h"
#include "core/error.h"
#include "core/name_table.h"
#include "defs/key_slots.h"
#include "defs/keys.h"
#include "platform/platform.h"

namespace qm {
namespace {

constexpr SourceTag kSourceTag = "7C0E5A93B41D26F";

// Named keys besides single letters and digits. CTRL, ALT and SHIFT give the left-hand key codes.
constexpr NamedValue<SDL_Keycode> kNamedKeys[] = {
    {"LEFT", SDLK_LEFT},     {"RIGHT", SDLK_RIGHT},
    {"UP", SDLK_UP},         {"DOWN", SDLK_DOWN},
    {"ENTER", SDLK_RETURN},  {"SPACE", SDLK_SPACE},
    {"TAB", SDLK_TAB},       {"BACKSPACE", SDLK_BACKSPACE},
    {"DELETE", SDLK_DELETE}, {"HOME", SDLK_HOME},
    {"END", SDLK_END},       {"ESCAPE", SDLK_ESCAPE},
    {"CTRL", SDLK_LCTRL},    {"ALT", SDLK_LALT},
    {"SHIFT", SDLK_LSHIFT},
};

// Modifier words after a keydown, each adding the left key's KMOD bit.
constexpr NamedValue<uint16_t> kModifiers[] = {
    {"SHIFT", KMOD_LSHIFT},
    {"CTRL", KMOD_LCTRL},
    {"ALT", KMOD_LALT},
};

// Where the line being parsed came from, for the fatal report.
struct LineSite {
    const std::string& file;
    unsigned line;
};

[[noreturn]] void lineFatal(const LineSite& site, const std::string& message) {
    FATAL("%s,%u: %s", site.file.c_str(), site.line, message.c_str());
    __builtin_unreachable();
}

[[noreturn]] void lineError(const LineSite& site, const char* what, const std::string& word) {
    lineFatal(site, std::string(what) + " \"" + word + "\"");
}

// SDL letter key codes are lowercase ASCII, so "A" gives SDLK_a and "7" gives SDLK_7. A lowercase
// letter goes on to the named lookup and is refused.
SDL_Keycode parseInputKey(const LineSite& site, const std::string& word) {
    if (word.size() == 1 && word[0] >= 'A' && word[0] <= 'Z') return SDLK_a + (word[0] - 'A');
    if (word.size() == 1 && word[0] >= '0' && word[0] <= '9') return SDLK_0 + (word[0] - '0');
    if (const SDL_Keycode* key = findNamed(kNamedKeys, word)) return *key;
    lineError(site, "Unknown key", word);
}

// errno is cleared because strtol sets it only on overflow. The whole word must be digits within
// min and max, so "12x", "" and out-of-range values fail.
bool parseNumber(const std::string& word, long min, long max, long& value) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtol(word.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= min && value <= max;
}

uint8_t parseButton(const LineSite& site, std::istringstream& words) {
    std::string word;
    // A missing word reads as empty and is refused like an unknown button.
    words >> word;
    if (word == "left") return SDL_BUTTON_LEFT;
    if (word == "right") return SDL_BUTTON_RIGHT;
    lineError(site, "Unknown mouse button", word);
}

void expectEnd(const LineSite& site, std::istringstream& words) {
    std::string extra;
    if (words >> extra) lineError(site, "Unexpected word", extra);
}

void parseKeyDown(const LineSite& site, std::istringstream& words, InputScript::Step& step) {
    std::string word;
    words >> word;
    step.event.type = SDL_KEYDOWN;
    step.event.key.state = SDL_PRESSED;
    step.event.key.keysym.sym = parseInputKey(site, word);
    while (words >> word) {
        if (word == "REPEAT") {
            step.event.key.repeat = 1;
            continue;
        }
        const uint16_t* bit = findNamed(kModifiers, word);
        if (!bit) lineError(site, "Unknown modifier", word);
        step.modifiers |= *bit;
    }
}

void parseMouseMove(const LineSite& site, std::istringstream& words, SDL_Event& event) {
    std::string x, y;
    words >> x >> y;
    long px = 0, py = 0;
    // Coordinates must fit a signed 32-bit int, the type of SDL's motion fields.
    if (!parseNumber(x, INT32_MIN, INT32_MAX, px)) lineError(site, "Invalid coordinate", x);
    if (!parseNumber(y, INT32_MIN, INT32_MAX, py)) lineError(site, "Invalid coordinate", y);
    expectEnd(site, words);
    event.type = SDL_MOUSEMOTION;
    event.motion.x = static_cast<int32_t>(px);
    event.motion.y = static_cast<int32_t>(py);
}

// The first byte of each well-formed UTF-8 sequence: its bits under mask equal lead.
struct Utf8Lead {
    unsigned char mask;
    unsigned char lead;
    size_t length;     // bytes in the sequence
    uint32_t smallest; // shorter forms of smaller code points are not well formed
};

// 0xC3 masked with 0xE0 is 0xC0, so it leads a two-byte form.
constexpr Utf8Lead kUtf8Leads[] = {
    {0x80, 0x00, 1, 0x0},
    {0xE0, 0xC0, 2, 0x80},
    {0xF0, 0xE0, 3, 0x800},
    {0xF8, 0xF0, 4, 0x10000},
};

// The length of the well-formed UTF-8 sequence at text[at], or 0 when none starts there: a
// stray continuation byte, a sequence cut short, an overlong form, a surrogate or a code
// point past U+10FFFF.
size_t utf8SequenceLength(const std::string& text, size_t at) {
    // Worked example: "é" is C3 A9, giving point 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is at
    // least 0x80, so the length is 2. C1 81 decodes to 0x41, below 0x80, so that overlong form
    // gives 0. A stray 0x80, or any byte from 0xF8 up, matches no lead, and the function returns
    // 0.
    unsigned char first = static_cast<unsigned char>(text[at]);
    for (const Utf8Lead& form : kUtf8Leads) {
        if ((first & form.mask) != form.lead) continue;
        // A sequence running past the end of the text is not well formed.
        if (text.size() - at < form.length) return 0;
        uint32_t point = first & static_cast<unsigned char>(~form.mask);
        for (size_t i = 1; i < form.length; ++i) {
            unsigned char next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80) return 0;
            point = (point << 6) | (next & 0x3F);
        }
        bool surrogate = point >= 0xD800 && point <= 0xDFFF;
        bool valid = point >= form.smallest && point <= 0x10FFFF && !surrogate;
        return valid ? form.length : 0;
    }
    return 0;
}

// SDL only ever delivers typed text as UTF-8, so text that is not (a file saved in another
// encoding, say) describes input no player can type: it is refused rather than pushed.
void checkUtf8(const LineSite& site, const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        size_t length = utf8SequenceLength(text, at);
        // The byte position in the report is counted from 1.
        if (length == 0) lineFatal(site, "Invalid UTF-8 in text at byte " + std::to_string(at + 1));
        at += length;
    }
}

// SDL carries at most 31 bytes of text per event: split without cutting a UTF-8 sequence
// (the text is well formed, so a cut moves back at most three bytes).
void appendTextSteps(InputScript& script, const InputScript::Step& base, const std::string& text) {
    // With 31 bytes per event, a 40-byte text goes out as 31 and 9 bytes, unless byte 31 is a
    // continuation byte. In that case n backs up to the lead byte, and the next event starts
    // there. No backing up happens when the rest fits whole.
    constexpr size_t kMax = sizeof(SDL_TextInputEvent::text) - 1;
    size_t at = 0;
    while (at < text.size()) {
        size_t n = std::min(kMax, text.size() - at);
        while (n < text.size() - at && n > 0 &&
               (static_cast<unsigned char>(text[at + n]) & 0xC0) == 0x80)
            --n;
        // Each piece copies the base step, so all pieces share the line's frame and line number
        // and stay in order after the stable sort.
        InputScript::Step step = base;
        step.event.type = SDL_TEXTINPUT;
        std::memcpy(step.event.text.text, text.data() + at, n);
        step.event.text.text[n] = '\0';
        script.steps.push_back(step);
        at += n;
    }
}

int parsePadNumber(const LineSite& site, std::istringstream& words) {
    std::string word;
    words >> word;
    long number = 0;
    if (!parseNumber(word, 1, 9999, number)) lineError(site, "Invalid pad", word);
    return static_cast<int>(number);
}

int parsePadButton(const LineSite& site, std::istringstream& words) {
    std::string word;
    words >> word;
    int button = padButtonOf(parseKey(word.c_str()));
    if (word.empty() || button < 0) lineError(site, "Unknown pad button", word);
    return button;
}

// padadd N, padremove N, paddown N BUTTON, padup N BUTTON, padaxis N AXIS VALUE; false for
// another kind of line.
bool parsePadStep(const LineSite& site, const std::string& kind, std::istringstream& words,
                  InputScript::Step& step) {
    constexpr NamedValue<VirtualPadAction> kKinds[] = {
        {"padadd", VPAD_ADD},   {"padremove", VPAD_REMOVE}, {"paddown", VPAD_BUTTON},
        {"padup", VPAD_BUTTON}, {"padaxis", VPAD_AXIS},
    };
    const VirtualPadAction* action = findNamed(kKinds, kind);
    if (!action) return false;
    step.isPad = true;
    step.pad.action = *action;
    step.pad.number = parsePadNumber(site, words);
    if (*action == VPAD_BUTTON) {
        step.pad.control = parsePadButton(site, words);
        // paddown gives value 1 and padup gives value 0.
        step.pad.value = kind == "paddown";
    } else if (*action == VPAD_AXIS) {
        std::string axis, value;
        words >> axis >> value;
        step.pad.control = virtualPadAxis(axis.c_str());
        if (step.pad.control < 0) lineError(site, "Unknown pad axis", axis);
        long number = 0;
        // Axis values must fit a signed 16-bit range.
        if (!parseNumber(value, -32768, 32767, number))
            lineError(site, "Invalid axis value", value);
        step.pad.value = static_cast<int32_t>(number);
    }
    expectEnd(site, words);
    return true;
}

void parseLine(InputScript& script, const LineSite& site, const std::string& line) {
    std::istringstream words(line);
    std::string frameWord, kind;
    words >> frameWord >> kind;
    long frame = 0;
    // Frames are numbered from 1, matching the frame loop's numbering.
    if (!parseNumber(frameWord, 1, UINT32_MAX, frame)) lineError(site, "Invalid frame", frameWord);
    // Zero-initialised, so unused event fields, repeat and the modifiers all start at 0.
    InputScript::Step step{};
    step.frame = static_cast<uint32_t>(frame);
    step.line = site.line;
    if (kind == "keydown") {
        parseKeyDown(site, words, step);
    } else if (kind == "keyup") {
        std::string key;
        words >> key;
        step.event.type = SDL_KEYUP;
        step.event.key.state = SDL_RELEASED;
        step.event.key.keysym.sym = parseInputKey(site, key);
        expectEnd(site, words);
    } else if (kind == "text") {
        // The rest of the line after one blank, verbatim.
        std::string rest;
        std::getline(words, rest);
        // Exactly one blank is dropped; further blanks are kept, so "5 text  hi" types " hi".
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        if (rest.empty()) lineError(site, "Missing text", kind);
        checkUtf8(site, rest);
        appendTextSteps(script, step, rest);
        return;
    } else if (kind == "mousemove") {
        parseMouseMove(site, words, step.event);
    } else if (kind == "mousedown" || kind == "mouseup") {
        bool down = kind == "mousedown";
        step.event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        step.event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        step.event.button.button = parseButton(site, words);
        // Each scripted press or release is a single click.
        step.event.button.clicks = 1;
        expectEnd(site, words);
    } else if (kind == "quit") {
        step.event.type = SDL_QUIT;
        expectEnd(site, words);
    } else if (!parsePadStep(site, kind, words, step)) {
        lineError(site, "Unknown event", kind);
    }
    script.steps.push_back(step);
}

} // namespace

void inputScriptParse(InputScript& script, const std::string& text, const std::string& name) {
    script.name = name;
    forEachContentLine(text, [&](unsigned number, const std::string& line) {
        parseLine(script, LineSite{name, number}, line);
    });
    // The sort is stable, so steps for the same frame keep their file order.
    std::stable_sort(script.steps.begin(), script.steps.end(),
                     [](const auto& a, const auto& b) { return a.frame < b.frame; });
    // Replay starts from the first step.
    script.next = 0;
}

void inputScriptLoad(InputScript& script, const std::string& path) {
    // A folder opens as an empty stream: only a regular file is taken for a script.
    std::ifstream file;
    if (platform::isRegularFile(path)) file.open(path, std::ios::binary);
    if (!file.is_open()) FATAL("Failed to open input file %s", path.c_str());
    std::stringstream text;
    text << file.rdbuf();
    inputScriptParse(script, text.str(), path);
}

void inputScriptPush(InputScript& script, uint32_t frame) {
    // Every step due at or before this frame is pushed, so steps for frames already past go out
    // together at the next call.
    while (script.next < script.steps.size() && script.steps[script.next].frame <= frame) {
        InputScript::Step& step = script.steps[script.next++];
        if (step.isPad) {
            // A pad step that fails is fatal, reported with SDL's error and the step's line.
            if (!virtualPadApply(script.pads, step.pad))
                lineFatal(LineSite{script.name, step.line}, SDL_GetError());
            continue;
        }
        SDL_Event event = step.event;
        // The timestamp is set at push time, not parse time.
        event.common.timestamp = SDL_GetTicks();
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // The script names only key codes, while InjectedInput tracks keys by scan code, so
            // the scan code is derived here.
            event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A button event carries the position set by the last recorded motion.
            script.pushed.mouseState(&event.button.x, &event.button.y);
            break;
        default:
            break;
        }
        script.pushed.record(event);
        // As SDL does, a key event carries the modifiers down after it, its own included.
        if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
            event.key.keysym.mod = script.pushed.modifierState() | step.modifiers;
        SDL_PushEvent(&event);
    }
}

} // namespace qm
