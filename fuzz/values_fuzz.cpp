// Feeds arbitrary texts to the value interpreters. The first byte picks the interpreter,
// the rest (up to a zero byte) is the text, as a property value reaches it. Each runs in a
// recovery frame that takes every class, as the reader's walk does; a recoverable error or
// a warning is a normal outcome, and so is a fatal report. What was read is then used the
// way the engine uses it (evaluated, eased, resolved, printed back), so a value that
// parses but cannot be used is found too.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "core/error.h"
#include "defs/buttons.h"
#include "defs/color.h"
#include "defs/condition.h"
#include "defs/direction.h"
#include "defs/easing.h"
#include "defs/keys.h"
#include "defs/scalars.h"
#include "defs/scan_format.h"
#include "defs/transform.h"
#include "fuzz_support.h"
#include "gfx/viewport.h"

namespace {

using Interpreter = void (*)(const char* text);

void scalars(const char* text) {
    int32_t integer = qm::kUnsetInteger;
    double real = qm::kUnsetDouble;
    uint8_t boolean = qm::kUnsetBoolean;
    qm::IntPair pair;
    qm::IntPair size;
    qm::tryFrame(0, nullptr, [&] { qm::interpretInteger(text, integer); });
    qm::tryFrame(0, nullptr, [&] { qm::interpretDouble(text, real); });
    qm::tryFrame(0, nullptr, [&] { qm::interpretBoolean(text, boolean); });
    qm::tryFrame(0, nullptr, [&] { qm::interpretPair(text, pair); });
    qm::tryFrame(0, nullptr, [&] { qm::interpretDimensions(text, size); });
}

void rectangles(const char* text) {
    for (bool omissions : {false, true}) {
        for (bool infinity : {false, true}) {
            qm::IntRect rect;
            qm::tryFrame(0, nullptr, [&] {
                qm::interpretRectangle(text, rect, omissions, infinity);
                qm::requireProperRectangle(rect, text);
            });
        }
    }
}

void colors(const char* text) {
    for (bool alpha : {false, true}) {
        qm::Color color;
        if (qm::tryFrame(0, nullptr, [&] { qm::interpretColor(text, color, alpha); }) != 0)
            continue;
        // What is printed reads back as the same colour.
        qm::Color again;
        std::string printed = qm::colorText(color);
        if (!color.present) continue;
        if (qm::tryFrame(0, nullptr, [&] { qm::interpretColor(printed.c_str(), again, true); }) !=
                0 ||
            again.r != color.r || again.g != color.g || again.b != color.b || again.a != color.a)
            __builtin_trap();
    }
}

void conditions(const char* text) {
    qm::Condition condition;
    int length = static_cast<int>(std::strlen(text));
    if (qm::tryFrame(0, nullptr, [&] { qm::parseCondition(text, 0, length, condition); }) != 0)
        return;
    for (uint32_t state : {0u, 1u, 2u, 5u, 63u})
        for (uint32_t facing : {1u, 2u, 4u, 8u, 16u, 32u})
            qm::evaluateCondition(condition, state, facing);
}

void easings(const char* text) {
    qm::Easer easer;
    easer.type = qm::EASER_BERNSTEIN;
    if (qm::tryFrame(0, nullptr, [&] {
            qm::readBernsteinFormula(easer, text);
            qm::completeEaser(easer);
        }) != 0)
        return;
    for (double t : {0.0, 0.25, 0.5, 1.0})
        qm::bernsteinCurve(easer, t);
    qm::EaseState state;
    int32_t value = 0;
    // Far enough for every step size the formula allows to reach the end of the curve.
    for (int i = 0; i < 64; ++i)
        value = qm::easeValue(easer, state, value, i < 32 ? 1000 : -1000);
}

void keys(const char* text) {
    qm::KeyCode code = 0;
    if (qm::tryFrame(0, nullptr, [&] { code = qm::parseKey(text); }) != 0) return;
    qm::keyText(code);
}

void buttons(const char* text) {
    uint32_t button = 0;
    qm::tryFrame(0, nullptr, [&] { qm::parseGameButton(text, button); });
    for (bool single : {false, true}) {
        uint32_t combination = 0;
        qm::tryFrame(0, nullptr, [&] { qm::parseButtonCombination(text, combination, single); });
    }
}

void directions(const char* text) {
    uint32_t direction = 0;
    uint32_t transformation = 0;
    qm::tryFrame(0, nullptr, [&] { qm::interpretDirection(text, direction); });
    if (qm::tryFrame(0, nullptr, [&] { qm::interpretTransformation(text, transformation); }) == 0)
        qm::transformationText(transformation);
}

// Every format the engine reads values with, with destinations of the types it uses.
void formats(const char* text) {
    int32_t i[4] = {};
    const char* s[4] = {};
    qm::tryScanFormat(text, "((i,i),(i,i))", &i[0], &i[1], &i[2], &i[3]);
    qm::tryScanFormat(text, "((s,s),(s,s))", &s[0], &s[1], &s[2], &s[3]);
    qm::tryScanFormat(text, "(i,i)", &i[0], &i[1]);
    qm::tryScanFormat(text, "(i,i,i)", &i[0], &i[1], &i[2]);
    qm::tryScanFormat(text, "(i,i,i,i)", &i[0], &i[1], &i[2], &i[3]);
    qm::tryScanFormat(text, "(i,i,i,s)", &i[0], &i[1], &i[2], &s[0]);
    qm::tryScanFormat(text, "(ixi)", &i[0], &i[1]);
    qm::tryScanFormat(text, "(s,s,i)", &s[0], &s[1], &i[0]);
    qm::tryScanFormat(text, "(s,s,i,s)", &s[0], &s[1], &i[0], &s[2]);
    qm::tryScanFormat(text, "[i,i)", &i[0], &i[1]);
    qm::tryScanFormat(text, "i i", &i[0], &i[1]);
    qm::tryFrame(0, nullptr, [&] { qm::scanFormat(text, "(s,s)", &s[0], &s[1]); });
}

void resolve(const qm::ViewportLength& length) {
    if (qm::lengthIsOmitted(length)) return;
    for (bool area : {false, true})
        for (bool logical : {false, true})
            qm::resolveViewportLength(length, area, logical);
    std::string printed;
    qm::viewportLengthText(length, printed);
}

void lengths(const char* text) {
    for (qm::ViewportAxis axis : {qm::AXIS_HORIZONTAL, qm::AXIS_VERTICAL}) {
        for (int allow = 0; allow < 4; ++allow) {
            qm::ViewportLength length;
            if (qm::tryFrame(0, nullptr, [&] {
                    qm::parseViewportLength(text, length, axis, allow & 1, allow & 2);
                }) == 0)
                resolve(length);
        }
    }
    qm::ViewportPosition position;
    if (qm::tryFrame(0, nullptr, [&] { qm::parseViewportPosition(position, text); }) == 0) {
        resolve(position.x);
        resolve(position.y);
    }
}

void viewportRectangles(const char* text) {
    for (int allow = 0; allow < 4; ++allow) {
        qm::ViewportRectangle rect;
        qm::initRectangle(rect, allow & 1, allow & 2, nullptr);
        if (qm::tryFrame(0, nullptr,
                         [&] {
                             qm::parseViewportRectangle(rect, text);
                             qm::completeRectangle(rect, false);
                         }) == 0 &&
            allow == 0)
            qm::tryFrame(0, nullptr, [&] { qm::resolveRectangle(rect); });
    }
    qm::ViewportRectangle moved;
    qm::initRectangle(moved, false, false, nullptr);
    qm::tryFrame(0, nullptr, [&] { qm::moveRectangle(moved, text); });
    qm::tryFrame(0, nullptr, [&] { qm::sizeRectangle(moved, text); });
}

constexpr std::array<Interpreter, 11> kInterpreters = {
    scalars, rectangles, colors,  conditions, easings,           keys,
    buttons, directions, formats, lengths,    viewportRectangles};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qm::fuzz::installFatalReturn();
    // Lengths resolve against the window of the default settings.
    qm::fuzz::startEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Interpreter interpret = kInterpreters[data[0] % kInterpreters.size()];
    qm::fuzz::endsFatally([&] { interpret(text.c_str()); });
    return 0;
}
