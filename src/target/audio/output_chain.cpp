#include "target/audio/output_chain.h"

#include "target/audio/host_audio.h"
#include "target/audio/sample_format.h"
#include "target/sound/replayer.h"

namespace target::audio {
namespace {

// Stereo devices put channels 1 and 4 hard left, 2 and 3 hard right; mono devices hear one sum.
constexpr int kHardStereoPercent = 100;
constexpr int kMonoPercent = 0;

}  // namespace

OutputChain::OutputChain(sound::Replayer& replayer, const DeviceProfile& profile,
                         const std::atomic<std::uint32_t>& levels)
    : replayer_(replayer),
      profile_(profile),
      levels_(levels),
      resampler_(profile.rateHz, kHostAudioRate) {
  if (profile.speakerLowPass) lowPass_.emplace(kHostAudioRate);
}

void OutputChain::Render(std::int16_t* hostStereo, std::size_t frames) {
  const auto mix = [this](std::int16_t* stereo, std::size_t n) { MixDeviceBlock(stereo, n); };
  if (!lowPass_) return resampler_.Render(hostStereo, frames, mix);
  if (SpeakerLowPass::FiltersInLanes(frames)) {
    resampler_.Render(hostStereo, frames, mix);
    return lowPass_->Process(hostStereo, frames);
  }
  // The cone's filter follows the interpolation a few frames behind, not in a pass of its own.
  SpeakerLowPass::Pass cone = lowPass_->Begin(hostStereo);
  resampler_.Render(hostStereo, frames, mix,
                    [&cone](std::int16_t* stereo, std::size_t n) { cone.FollowUpTo(stereo + 2 * n); });
  lowPass_->End(cone, hostStereo + 2 * frames);
}

void OutputChain::MixDeviceBlock(std::int16_t* stereo, std::size_t frames) {
  const std::uint32_t levels = levels_.load(std::memory_order_relaxed);
  // The show sets four levels; a module of more channels gives each group of four the same.
  for (int c = 0; c < replayer_.channelCount(); ++c)
    replayer_.SetChannelLevel(c, static_cast<std::uint8_t>(levels >> (8 * (c % 4))));
  // Each channel rounded at its level before the sides are summed, as the kit has always mixed.
  replayer_.RenderStereo(stereo, frames, profile_.stereo ? kHardStereoPercent : kMonoPercent,
                         sound::Rounding::kEachVoice);
  ThroughDevice(profile_.format, stereo, 2 * frames);
}

}  // namespace target::audio
