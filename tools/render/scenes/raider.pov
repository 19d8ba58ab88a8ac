// The red raider, nose down: forward-swept wings set high, wingtip missiles pointing down, twin
// engines burning at the top, a canopy behind the pointed nose and a gun under each canard.
#version 3.7;
#include "common.inc"
#declare Red = srgb <246, 104, 84> / 255;
#declare WingC = srgb <232, 98, 82> / 255;
#declare Fuselage = array[5] { <0, 27>, <7, 12>, <6.5, -21>, <-6.5, -21>, <-7, 12> };
#declare WingL = array[4] { <-6, -8>, <-36, 4.5>, <-38.5, -2>, <-6, -16.5> };
#declare WingR = array[4] { <6, -8>, <36, 4.5>, <38.5, -2>, <6, -16.5> };
#declare CanardL = array[4] { <-6, 16.5>, <-16.5, 22.5>, <-16.5, 18>, <-6, 9> };
#declare CanardR = array[4] { <6, 16.5>, <16.5, 22.5>, <16.5, 18>, <6, 9> };
#declare Raider = union {
  object { Domed(Fuselage, 8, <0, 2, 0>, <8.2, 29, 6.5>) Panelled(Red, 7) }
  object { Domed(array[4] { <0, 24>, <1.3, 10>, <0, -19>, <-1.3, 10> }, 8, <0, 2, 0>, <8.2, 29, 6.8>) Metal(Red * 1.15) }
  // chevrons pointing the way it flies
  #for (V, -4, 3, 7)
    intersection {
      Domed(array[6] { <0, V + 2>, <5.5, V - 3.5>, <5.5, V - 5.2>, <0, V>, <-5.5, V - 5.2>, <-5.5, V - 3.5> }, 8, <0, 2, 0.15>, <8.2, 29, 6.5>)
      Glow(srgb <250, 210, 110> / 255 * 0.25)
      texture { pigment { color srgb <250, 222, 120> / 255 } finish { ambient 0.1 diffuse 0.8 specular 0.5 roughness 0.02 } }
    }
  #end
  union {
    object { Domed(WingL, 4, <0, -6, -1>, <44, 20, 4>) }
    object { Domed(WingR, 4, <0, -6, -1>, <44, 20, 4>) }
    Panelled(WingC, 5)
  }
  union { object { Slab(CanardL, 0.5, 2) } object { Slab(CanardR, 0.5, 2) } Panelled(WingC * 0.75, 5) }
  // wingtip missiles, warheads down
  #for (S, -1, 1, 2)
    union {
      cylinder { <S * 37.8, -6, 1.6>, <S * 37.8, 4, 1.6>, 1.6 }
      sphere { 0, 1 scale <1.6, 3, 1.6> translate <S * 37.8, 4, 1.6> }
      Metal(srgb <206, 210, 222> / 255)
    }
    sphere { 0, 1 scale <1.1, 1.8, 1.1> translate <S * 37.8, 5.3, 1.9> Glow(srgb <255, 110, 60> / 255) }
    box { <S * 37.8 - 1.8, -7, 1.2>, <S * 37.8 + 1.8, -3, 2.0> Metal(srgb <70, 72, 86> / 255) }
    // guns under the canards' tips
    cylinder { <S * 14.5, 15, 1.4>, <S * 14.5, 23, 1.4>, 1.1 Metal(srgb <92, 96, 112> / 255) }
    // engines at the top: short housings, then nozzles glowing orange out to a white-hot throat
    cylinder { <S * 4, -16.5, 4>, <S * 4, -15, 4>, 2.7 Metal(srgb <150, 150, 165> / 255) }
    cone { <S * 4, -16.5, 4>, 2.7, <S * 4, -26.8, 4>, 2.3 Glow(srgb <255, 120, 40> / 255 * 1.2) }
    cone { <S * 4, -18, 4.6>, 1.7, <S * 4, -27, 4.6>, 1.4 Glow(srgb <255, 190, 90> / 255 * 1.4) }
    cylinder { <S * 4, -23.5, 5.2>, <S * 4, -27.1, 5.2>, 1.0 Glow(srgb <255, 248, 220> / 255 * 1.6) }
  #end
  sphere { 0, 1 scale <2.5, 4.2, 2.2> translate <0, 13.5, 6.0> Glass(srgb <70, 170, 235> / 255) }
  cone { <0, 20, 2.5>, 2.2, <0, 28, 1.5>, 0.3 Metal(srgb <92, 96, 110> / 255) }
}
Place(Raider)
