// DXInput1: the keyboard and the first joystick as 36 on/off input states, rebuilt by Sample once
// per tick. The states are levels, not presses.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>

#include "media/key_bindings.hpp"
#include "platform/input_devices.hpp"

// clang-format off
enum TDXInputState : int {
    InputUp, InputDown, InputLeft, InputRight,
    InputButton1, InputButton2, InputButton3, InputButton4, InputButton5, InputButton6,
    InputButton7, InputButton8, InputButton9, InputButton10, InputButton11, InputButton12,
    InputButton13, InputButton14, InputButton15, InputButton16, InputButton17, InputButton18,
    InputButton19, InputButton20, InputButton21, InputButton22, InputButton23, InputButton24,
    InputButton25, InputButton26, InputButton27, InputButton28, InputButton29, InputButton30,
    InputButton31, InputButton32,
};
// clang-format on
constexpr int kInputStateCount = 36;

class TDXInputStates {
public:
    bool Contains(TDXInputState s) const { return m_bits.test(static_cast<std::size_t>(s)); }
    void Include(TDXInputState s) { m_bits.set(static_cast<std::size_t>(s)); }
    void Exclude(TDXInputState s) { m_bits.reset(static_cast<std::size_t>(s)); }
    void Clear() { m_bits.reset(); }
    bool Empty() const { return m_bits.none(); }
    TDXInputStates& operator|=(const TDXInputStates& o) {
        m_bits |= o.m_bits;
        return *this;
    }
    friend bool operator==(const TDXInputStates&, const TDXInputStates&) = default;

private:
    std::bitset<kInputStateCount> m_bits;
};

class TDXInput {
public:
    // Opens the devices and samples once. Without a keyboard or joystick the platform gives empty devices.
    explicit TDXInput(platform::InputDevices& devices);
    // Rebuilds InputStates from the devices as they are now: the union of the joystick's and the
    // keyboard's states, each empty while the window lacks the focus. Fixed work, no allocation.
    void Sample();
    TDXInputStates InputStates;

    static constexpr bool ActiveOnly = true;  // devices report nothing while another window has the focus
    const KeyAssigns& Assigns() const { return m_assigns; }

private:
    TDXInputStates JoystickStates();
    TDXInputStates KeyboardStates();

    platform::InputDevices& m_devices;  // not owned; outlives the component
    KeyAssigns m_assigns;
    std::array<bool, 256> m_keysDown{};  // kept here so a Sample allocates nothing
};
