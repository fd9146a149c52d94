#pragma once

// The part numbers of a dressable character. A part's slot is its number minus FACE. Scripts read
// them as constants of the class and may create an instance (which carries nothing).
class GCharacterPart {
  public:
    static constexpr int FACE = 10;
    static constexpr int HAIR = 11;
    static constexpr int DRESS = 12;
    static constexpr int UPPER = 13;
    static constexpr int LOWER = 14;
    static constexpr int SLEEVE = 15;
    static constexpr int SOCKS = 16;
    static constexpr int SHOES = 17;
    static constexpr int WING = 18;
    static constexpr int HEAD = 19;
    static constexpr int EAR = 20;
    static constexpr int NECK = 21;
    static constexpr int HAND = 22;
    static constexpr int BG = 23;
    static constexpr int EFFECT = 24;
    // The end marker, not a part.
    static constexpr int LENGTH = 25;

    static constexpr int kSlotCount = LENGTH - FACE;

    static constexpr bool IsSkinned(int part) { return part >= DRESS && part <= SHOES; }
};
