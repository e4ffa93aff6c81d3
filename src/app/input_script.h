#pragma once
// Timed input events read from a text file and injected into SDL's event queue.
//
// One event per line, blank lines and lines starting with '#' skipped:
//   FRAME keydown KEY [SHIFT] [CTRL] [ALT] [REPEAT]   FRAME keyup KEY
//   FRAME text TEXT          FRAME mousemove X Y
//   FRAME mousedown left|right   FRAME mouseup left|right   FRAME quit
//   FRAME padadd N   FRAME padremove N   FRAME paddown N BUTTON   FRAME padup N BUTTON
//   FRAME padaxis N AXIS VALUE
// (pads: virtual devices, app/virtual_pads.h; BUTTON a pad key name such as PAD_A,
// AXIS one of LEFTX, LEFTY, RIGHTX, RIGHTY, LT, RT, VALUE from -32768 to 32767).
// Frames count from 1, the first frame of the loop. The events of frame F are pushed in
// file order just before frame F takes its input snapshot. A malformed line (text that is
// not well-formed UTF-8 included) is a fatal report "FILE,LINE: message", and so is a pad
// event the device refuses when it is pushed (a pad not plugged in, or plugged in twice).
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/input_provider.h"
#include "app/virtual_pads.h"

namespace qm {

struct InputScript {
    struct Step {
        uint32_t frame;     // frame whose snapshot sees the event
        unsigned line;      // line of the file, for messages
        SDL_Event event;    // modifiers and positions are completed when pushed
        uint16_t modifiers; // KMOD bits listed on the line (key-downs only)
        bool isPad;         // a pad step: pad, not event, says what to do
        VirtualPadStep pad;
    };
    std::string name;        // the file's name, for messages
    std::vector<Step> steps; // ordered by frame, file order within a frame
    size_t next = 0;         // first step not yet pushed
    InjectedInput state;     // what the snapshot sees: updated as events are drained
    InjectedInput pushed;    // updated as events are pushed, for their modifier fields
    VirtualPads pads;        // the pads the script plugged in
};

// Reads the whole file; fatal on a missing file, a path that is no regular file, or a
// malformed line.
void inputScriptLoad(InputScript& script, const std::string& path);
// Parses script text as if read from a file named name (used by the loader and tests).
void inputScriptParse(InputScript& script, const std::string& text, const std::string& name);
// Pushes every event of the given frame onto SDL's queue.
void inputScriptPush(InputScript& script, uint32_t frame);

} // namespace qm
