// The show's music calls (music.h) realised by the current machine's kit, traced.
#include <string>

#include "music/music.h"
#include "target/services/kit/kit.h"
#include "target/machine/machine.h"

using target::CurrentMachine;

// Like the other calls here, looks up the current machine anew, so nothing is kept between calls.
void MusicInit() {
  CurrentMachine().TraceCall("MusicInit");
  CurrentMachine().kit().Init();
}

std::uint16_t MusicSelectDevice() {
  auto& m = CurrentMachine();
  const std::uint16_t device = m.kit().SelectDevice();
  // Traced after the choice, because the line carries the code SelectDevice returns.
  m.TraceCall("MusicSelectDevice -> " + std::to_string(device));
  return device;
}

void MusicVolume(std::uint8_t c1, std::uint8_t c2, std::uint8_t c3, std::uint8_t c4) {
  auto& m = CurrentMachine();
  // Asks first whether tracing is on, so that no string is built when it is off.
  if (m.trace().enabled())
    m.TraceCall("MusicVolume " + std::to_string(c1) + " " + std::to_string(c2) + " " +
                std::to_string(c3) + " " + std::to_string(c4));
  m.kit().Volume(c1, c2, c3, c4);
}

std::uint16_t MusicStart(std::uint16_t outputDevice, std::uint16_t mixingSpeed,
                         std::uint16_t skipVolumeSlides, std::uint16_t songEndMode,
                         std::string_view moduleFileName) {
  // Start runs before the trace so its result can be logged; a refusal, such as
  // kMusicAlreadyPlaying while a module plays, is traced and returned like a success.
  auto& m = CurrentMachine();
  const std::uint16_t result =
      m.kit().Start(outputDevice, mixingSpeed, skipVolumeSlides, songEndMode, moduleFileName);
  if (m.trace().enabled())
    m.TraceCall("MusicStart " + std::to_string(outputDevice) + " " + std::to_string(mixingSpeed) +
                " " + std::to_string(skipVolumeSlides) + " " + std::to_string(songEndMode) + " " +
                target::TraceQuote(moduleFileName) + " -> " + std::to_string(result));
  return result;
}

// Traced even when nothing plays, in which case Stop returns at once.
void MusicStop() {
  CurrentMachine().TraceCall("MusicStop");
  CurrentMachine().kit().Stop();
}
