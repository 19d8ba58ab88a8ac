// The heavy gunship, nose down: a broad armoured hull in plates, side wings carrying four engine
// pods that burn at the top, twin turrets whose long barrels run to the bow.
#version 3.7;
#include "common.inc"
#declare Armour = srgb <150, 170, 136> / 255;
#declare Plate = srgb <122, 140, 112> / 255;
#declare Hull = array[8] { <-14, 27>, <14, 27>, <18, 14>, <18, -20>, <12, -28>, <-12, -28>, <-18, -20>, <-18, 14> };
#declare Deck = array[4] { <-11, 20>, <11, 20>, <11, -16>, <-11, -16> };
#declare WingL = array[4] { <-18, 8>, <-43, 2>, <-43, -14>, <-18, -18> };
#declare WingR = array[4] { <18, 8>, <43, 2>, <43, -14>, <18, -18> };
#declare Gunship = union {
  object { Domed(Hull, 9, <0, 0, -4>, <24, 36, 12.5>) Panelled(Armour, 5) }
  object { Domed(Deck, 10.5, <0, 2, 0>, <18, 30, 10>) Panelled(Plate, 6) }
  // the turret plate, domed so the key light runs over it instead of lying flat on it
  object { Domed(array[4] { <-6, -18>, <6, -18>, <4, -10>, <-4, -10> }, 11.2, <0, -14, 7.2>, <7.5, 6.5, 4.0>) Metal(Plate * 1.25) }
  union {
    object { Domed(WingL, 5, <0, -5, -2>, <50, 26, 6>) }
    object { Domed(WingR, 5, <0, -5, -2>, <50, 26, 6>) }
    Panelled(Armour * 0.9, 4)
  }
  #for (I, 0, 3)
    #local X = (I < 2 ? -1 : 1) * (mod(I, 2) = 0 ? 34 : 24);
    union {
      cylinder { <X, 12, 4>, <X, -11, 4>, 3.9 }
      sphere { 0, 1 scale <3.9, 3, 3.9> translate <X, 12, 4> }
      Metal(srgb <176, 180, 190> / 255)
    }
    torus { 2.6, 0.6 rotate 90 * x translate <X, -11.5, 4> Metal(srgb <90, 92, 100> / 255) }
    cylinder { <X, -11, 4>, <X, -15.2, 4>, 2.9 Glow(srgb <150, 225, 255> / 255 * 1.3) }
    cylinder { <X, -12, 4>, <X, -15.3, 4>, 1.6 Glow(srgb <240, 252, 255> / 255 * 1.5) }
  #end
  #for (S, -1, 1, 2)
    union {
      cylinder { <S * 7, -6, 10>, <S * 7, 2, 10>, 4.1 }
      sphere { <S * 7, -2, 10>, 4.1 scale <1, 1, 0.6> translate <0, 0, 4> }
      Metal(srgb <150, 160, 150> / 255)
    }
    cylinder { <S * 7, -3, 12.5>, <S * 7, 24, 12.5>, 1.0 Metal(srgb <60, 62, 70> / 255) }
    cylinder { <S * 7, 22, 12.5>, <S * 7, 24.2, 12.5>, 1.25 Metal(srgb <40, 42, 48> / 255) }
  #end
}
Place(Gunship)
