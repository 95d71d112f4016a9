// The last graphics scene: purple ramps on the first greeting picture, a wipe in colour 15, the
// second greeting picture until a key.
#pragma once

// Reads the palette files named by the single bytes E1h and E4h and the pictures "Zeviz4.Dat"
// and "Zeviz5.Dat". Leaves the palette black and the key that ended the wait in the buffer.
void GreetingScene();
