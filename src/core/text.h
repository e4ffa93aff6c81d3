#pragma once
// The text utilities in one include: growable text buffers and the scratch buffers, the
// scanners, and parenthesised token trees.
#include "core/scan.h"
#include "core/text_buffer.h"
#include "core/token_tree.h"
