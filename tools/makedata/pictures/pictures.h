// Every picture of the data set, drawn in code. Each function is deterministic.
#pragma once

#include "makedata/pictures/picture.h"

Picture DrawOpeningLogo();      // "DATA1": the group's name in colours 1..7
Picture DrawOpeningPresents();  // "DATA2": a second line in colours 1..7, a shape in >= 8
Picture DrawTitle();            // "1ST.DAT" / "1ST.PAL"
Picture DrawSnowVillage();      // "Snow.dat" / "Snow.pal"
Picture DrawFireplace();        // "ZEVIZ3.Dat" / "ZEVIZ3.Pal": the ten-second still
Picture DrawCopperScene();      // "Cop.Dat" / "Cop.Pal": the main scene
Picture DrawGreetingFirst();    // "Zeviz4.Dat" with the palette file E1h
Picture DrawGreetingSecond();   // "Zeviz5.Dat" with the palette file E4h
Picture DrawSecretFirst();      // "Zeviz1.dat" / "Zeviz1.Pal"
Picture DrawSecretSecond();     // "Zeviz2.Dat" / "Zeviz2.Pal"
