// The player's fighter, nose up: a domed fuselage on swept wings with red tips, canards, twin
// engines with glowing nozzles, twin fins and a glass canopy. Variant 1 is the green second fighter.
#version 3.7;
#include "common.inc"
#ifndef (Variant) #declare Variant = 0; #end
#if (Variant = 0)
  #declare HullC = srgb <190, 198, 216> / 255; #declare WingC = srgb <132, 148, 184> / 255; #declare TrimC = srgb <200, 50, 40> / 255;
#else
  #declare HullC = srgb <120, 190, 120> / 255; #declare WingC = srgb <70, 140, 80> / 255; #declare TrimC = srgb <230, 200, 60> / 255;
#end

#declare Fuselage = array[5] { <0, -21>, <5, -7>, <5, 18>, <-5, 18>, <-5, -7> };
#declare WingL = array[4] { <-4, -3>, <-22, 10>, <-22, 15>, <-4, 13> };
#declare WingR = array[4] { <4, -3>, <22, 10>, <22, 15>, <4, 13> };
#declare TipL = array[4] { <-22, 9>, <-27, 13>, <-27, 17>, <-22, 15> };
#declare TipR = array[4] { <22, 9>, <27, 13>, <27, 17>, <22, 15> };
#declare CanardL = array[3] { <-4, -13>, <-10, -6>, <-4, -7> };
#declare CanardR = array[3] { <4, -13>, <10, -6>, <4, -7> };
#declare FinSide = array[4] { <8, 4>, <17, 4>, <19, 10>, <14, 10> };

#declare Ship = union {
  object { Domed(Fuselage, 7, <0, -1.5, 0>, <6.4, 22.5, 5.6>) Panelled(HullC, 6) }
  // the spine's ridge catches the light
  object { Domed(array[4] { <0, -19>, <1.2, -8>, <0, 16>, <-1.2, -8> }, 7, <0, -1.5, 0>, <6.4, 22.5, 5.9>) Metal(HullC * 1.1) }
  union {
    object { Domed(WingL, 3, <0, 6, -2>, <30, 22, 3.6>) }
    object { Domed(WingR, 3, <0, 6, -2>, <30, 22, 3.6>) }
    Panelled(WingC, 4.5)
  }
  union { object { Slab(TipL, -0.3, 0.9) } object { Slab(TipR, -0.3, 0.9) } Metal(TrimC) }
  union { object { Slab(CanardL, 0.3, 1.5) } object { Slab(CanardR, 0.3, 1.5) } Metal(WingC) }
  #for (S, -1, 1, 2)
    cylinder { <S * 4.5, 10.5, 2.4>, <S * 4.5, 19.2, 2.4>, 2.5 Metal(srgb <80, 84, 96> / 255) }
    cylinder { <S * 4.5, 19.0, 2.4>, <S * 4.5, 20.6, 2.4>, 2.0 Glow(srgb <255, 150, 50> / 255 * 1.4) }
    cylinder { <S * 4.5, 19.5, 2.4>, <S * 4.5, 20.7, 2.4>, 1.0 Glow(srgb <255, 235, 190> / 255 * 1.6) }
    object { Fin(FinSide, S * 3.5, 0.8) Metal(HullC * 0.85) }
  #end
  sphere { 0, 1 scale <2.6, 6.8, 2.4> translate <0, -10, 4.4> Glass(srgb <60, 150, 230> / 255) }
}
Place(Ship)
