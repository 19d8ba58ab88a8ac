// The dart, nose down: a narrow teal body on thin delta wings with yellow tips, a yellow spine
// stripe, a dark needle nose and one engine glowing white-gold at the tail. Teal keeps it apart
// from the sky's violet clouds.
#version 3.7;
#include "common.inc"
#declare HullC = srgb <96, 214, 200> / 255;
#declare WingC = srgb <60, 170, 176> / 255;
#declare Yellow = srgb <240, 220, 80> / 255;
#declare Body = array[5] { <0, 24.5>, <4.2, 8>, <4.2, -14.5>, <-4.2, -14.5>, <-4.2, 8> };
#declare WingL = array[4] { <-3, 6>, <-24.5, -12>, <-20, -14.5>, <-3, -10> };
#declare WingR = array[4] { <3, 6>, <24.5, -12>, <20, -14.5>, <3, -10> };
#declare TipL = array[4] { <-24, -9.5>, <-26.5, -9.5>, <-26.5, -16.5>, <-21.5, -16.5> };
#declare TipR = array[4] { <24, -9.5>, <26.5, -9.5>, <26.5, -16.5>, <21.5, -16.5> };
#declare Dart = union {
  object { Domed(Body, 6, <0, 3, 0>, <5.6, 23, 4.8>) Panelled(HullC, 5) }
  object { Domed(array[4] { <0, 10.5>, <2.1, 5>, <0, -2.5>, <-2.1, 5> }, 6, <0, 3, 0.25>, <5.6, 23, 4.8>)
    texture { pigment { color Yellow } finish { ambient 0.15 diffuse 0.8 specular 0.7 roughness 0.01 } } }
  union {
    object { Domed(WingL, 3, <0, -4, -3.5>, <28, 20, 5.2>) }
    object { Domed(WingR, 3, <0, -4, -3.5>, <28, 20, 5.2>) }
    // paler at the root, deep teal out to the tips, with a seam every few units
    texture {
      pigment { function { min(1, abs(x) / 26) } color_map { [0 color WingC * 1.25] [0.6 color WingC * 0.8] [1 color WingC * 0.45] } }
      normal { gradient y 0.6 scale 3.5 }
      finish { ambient 0.05 diffuse 0.74 specular 0.7 roughness 0.012 metallic 0.3 brilliance 1.3 }
    }
  }
  union { object { Slab(TipL, -0.3, 1.0) } object { Slab(TipR, -0.3, 1.0) } Metal(Yellow) }
  cone { <0, 19, 1.5>, 1.6, <0, 25.5, 1.2>, 0.2 Metal(srgb <84, 80, 100> / 255) }
  cylinder { <0, -9, 3>, <0, -14.6, 3>, 3.1 Metal(srgb <90, 84, 110> / 255) }
  cone { <0, -11.5, 3>, 3.0, <0, -14.8, 3>, 2.6 Glow(srgb <255, 200, 90> / 255 * 1.3) }
  cylinder { <0, -13.0, 3.8>, <0, -14.9, 3.8>, 1.4 Glow(srgb <255, 250, 225> / 255 * 1.6) }
}
Place(Dart)
