// DXInput1: the keyboard, the first joystick and a pad as 36 on/off input states, rebuilt by Sample once
// per tick. The states are levels, not presses.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "media/controls.hpp"
#include "media/input_states.hpp"
#include "media/key_bindings.hpp"
#include "platform/input_devices.hpp"

class TDXInput {
public:
    // Opens the devices and samples once. Without a keyboard or joystick the platform gives empty devices.
    explicit TDXInput(platform::InputDevices& devices);
    // Rebuilds InputStates from the devices as they are now: the union of the joystick's, the pad's
    // and the keyboard's states, each empty while the window lacks the focus. Fixed work, no allocation.
    void Sample();
    // The player's bindings in place of the stored ones (the defaults); the hidden rows stay as stored.
    void Rebind(const KeyAssigns& keys, const PadBindings& pad);
    TDXInputStates InputStates;

    static constexpr bool ActiveOnly = true;  // devices report nothing while another window has the focus
    const KeyAssigns& Assigns() const { return m_assigns; }

private:
    TDXInputStates JoystickStates();
    TDXInputStates KeyboardStates();
    TDXInputStates PadStates();

    platform::InputDevices& m_devices;  // not owned; outlives the component
    KeyAssigns m_assigns;
    PadBindings m_padBindings = DefaultPadBindings();
    std::array<bool, 256> m_keysDown{};  // kept here so a Sample allocates nothing
};
