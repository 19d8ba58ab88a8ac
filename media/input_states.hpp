// The 36 input states as the rules name them, and a set of them: the joystick's directions and
// buttons, which the keyboard's bindings and a pad's bindings set too.
#pragma once

#include <bitset>
#include <cstddef>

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
