// The player's bindings: keyboard keys and pad inputs for the ship's moves, fire, pause and new
// game, named as SDL names them, in place of the defaults. The hidden tester keys are not the
// player's to move, and Escape and F11 keep their jobs.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "media/controls.hpp"
#include "media/key_bindings.hpp"
#include "program/settings.hpp"

struct Controls {
    KeyAssigns Keys = ReadKeyAssigns(StoredKeyAssigns());
    CommandKeys Commands;
    PadBindings Pad = DefaultPadBindings();
};

// One line of a [keys] or [pad] section: the action's name and its comma-separated names, with
// where it was read for the message about it.
struct BindingLine {
    std::string Action;
    std::string Names;
    int Line = 0;
};

// Applies the lines to controls, each in full or not at all: a line with a name that is not an
// action, a key or pad input SDL does not know, a reserved key, or more names than the action has
// slots keeps that action's binding and adds one message "FILE:LINE: ..." to messages. A [pad]
// line naming nothing leaves its action with no pad input.
void BindKeys(Controls& controls, std::span<const BindingLine> lines, const std::string& file,
              std::vector<std::string>& messages);
void BindPad(Controls& controls, std::span<const BindingLine> lines, const std::string& file,
             std::vector<std::string>& messages);

// The defaults, moved by the settings file's [keys] and [pad] sections.
Controls ReadControls(const SettingsFile& file, std::vector<std::string>& messages);
