// Starting the music from a scene, with the kit's result handled as the callers must.
#pragma once

// MusicVolume(255, 255, 255, 255), then MusicStart with the start-up settings into MusicResult.
// A failure switches to text mode, writes its one message line and ends with exit code 1.
// Call only while MusicOn.
void StartMusic();
