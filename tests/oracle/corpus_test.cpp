// Real 4-channel modules that no one here wrote, from Debian's game data packages (the
// Makefile's TEST_PACKAGES), each channel against libopenmpt's. Prints every module's figures;
// asserts a floor per module, so that a change that makes one worse is caught, and a fix shows
// as figures above its floor (raise the floor with it).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "oracle/channel_compare.h"

namespace {

constexpr int kRate = 44100;
constexpr double kSeconds = 30;

struct CorpusModule {
  const char* package;
  const char* path;
  double floor;  // the lowest channel's envelope agreement must stay at or above this (it does today)
};

const std::vector<CorpusModule> kCorpus = {
    {"ri-li-data", "/usr/share/games/ri-li/Ri-li/Sounds/menu.mod", 0.99},
    {"tecnoballz-data", "/usr/share/games/tecnoballz/musics/area1-game.mod", 0.99},
    {"tecnoballz-data", "/usr/share/games/tecnoballz/musics/area2-game.mod", 0.99},
    {"tecnoballz-data", "/usr/share/games/tecnoballz/musics/area3-game.mod", 0.99},
    {"tecnoballz-data", "/usr/share/games/tecnoballz/musics/area4-game.mod", 0.99},
    {"tecnoballz-data", "/usr/share/games/tecnoballz/musics/area5-game.mod", 0.99},
    {"tecnoballz-data", "/usr/share/games/tecnoballz/musics/fridge-in-space_from_reg-zbb.mod", 0.99},
    {"tecnoballz-data", "/usr/share/games/tecnoballz/musics/gardien-go.mod", 0.99},
    {"tecnoballz-data", "/usr/share/games/tecnoballz/musics/high-score.mod", 0.99},
    {"tecnoballz-data", "/usr/share/games/tecnoballz/musics/in-game-music-1_reg.mod", 0.99},
    {"tecnoballz-data", "/usr/share/games/tecnoballz/musics/mon-lapin_reg-zbb.mod", 0.99},
    {"tecnoballz-data", "/usr/share/games/tecnoballz/musics/over-theme.mod", 0.99},
    {"tecnoballz-data", "/usr/share/games/tecnoballz/musics/tecno-winn.mod", 0.99},
    {"tecnoballz-data", "/usr/share/games/tecnoballz/musics/tecnoballz.mod", 0.99},
    {"tecnoballz-data", "/usr/share/games/tecnoballz/musics/termigator_reg-zbb.mod", 0.99},
    {"freedroid-data", "/usr/share/games/freedroid/sound/AnarchyMenu1.mod", 0.99},
    {"freedroid-data", "/usr/share/games/freedroid/sound/The_Last_V8.mod", 0.99},
    {"freedroid-data", "/usr/share/games/freedroid/sound/android-commando_hiscore.mod", 0.99},
    {"freedroid-data", "/usr/share/games/freedroid/sound/dreamfish-green_beret.mod", 0.98},
    {"freedroid-data", "/usr/share/games/freedroid/sound/dreamfish-sanxion.mod", 0.99},
    // Channel 2 (0.9445) gives lone instrument numbers of quieter samples on every other row:
    // ours takes the new volume on the row's first tick, as ProTracker does, libopenmpt only
    // when the playing loop ends and the sample swaps (10 to 20 ms later; see the generated
    // InstrumentSwap case). The pitch agrees (autocorrelation); the strongest-peak figure
    // there is low because the bass sits near 55 Hz, five cycles a window.
    {"freedroid-data", "/usr/share/games/freedroid/sound/dreamfish-uridium2_loader.mod", 0.94},
    {"freedroid-data", "/usr/share/games/freedroid/sound/kollaps-tron.mod", 0.99},
    {"circuslinux-data", "/usr/share/games/circuslinux/data/music/finally.mod", 0.99},
    {"circuslinux-data", "/usr/share/games/circuslinux/data/music/hiscore.mod", 0.99},
    {"circuslinux-data", "/usr/share/games/circuslinux/data/music/hiscreen.mod", 0.99},
    {"circuslinux-data", "/usr/share/games/circuslinux/data/music/kaupunki.mod", 0.99},
    {"circuslinux-data", "/usr/share/games/circuslinux/data/music/klovninarki.mod", 0.99},
    {"madbomber-data", "/usr/share/games/madbomber/music/astraltr.mod", 0.99},
    {"madbomber-data", "/usr/share/games/madbomber/music/gluppobe.mod", 0.99},
    {"madbomber-data", "/usr/share/games/madbomber/music/waterfal.mod", 0.99},
};

std::string TestName(const CorpusModule& m) {
  std::string name = std::filesystem::path(m.path).stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Every module compared in this run, for the corpus's own figures at the end.
struct Compared {
  std::string name;
  double lowest;
  double mean;
};
std::vector<Compared>& ComparedModules() {
  static std::vector<Compared> compared;
  return compared;
}

class CorpusSummary : public testing::Environment {
 public:
  void TearDown() override {
    const auto& all = ComparedModules();
    if (all.size() < 2) return;
    double sum = 0;
    int atGoal = 0;
    for (const Compared& c : all) {
      sum += c.mean;
      atGoal += c.lowest >= 0.97 ? 1 : 0;
    }
    std::printf("corpus: %zu modules, mean envelope agreement %.4f, %d with every channel at 0.97 or more\n",
                all.size(), sum / static_cast<double>(all.size()), atGoal);
  }
};
const testing::Environment* const kSummary = testing::AddGlobalTestEnvironment(new CorpusSummary);

class Corpus : public testing::TestWithParam<CorpusModule> {};

TEST_P(Corpus, EveryChannelAgreesWithLibopenmpt) {
  const CorpusModule& m = GetParam();
  std::ifstream file(m.path, std::ios::binary);
  if (!file) GTEST_SKIP() << m.path << " is missing (Debian's " << m.package << " is not installed)";
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string why;
  const auto agreement = oracle::CompareWithReference(bytes, kRate, kSeconds, &why);
  ASSERT_TRUE(agreement) << why;
  std::printf("%s\n", oracle::Describe(TestName(m), *agreement).c_str());
  ComparedModules().push_back({TestName(m), agreement->lowestEnvelope(), agreement->meanEnvelope()});
  EXPECT_GE(agreement->lowestEnvelope(), m.floor);
}

INSTANTIATE_TEST_SUITE_P(RealModules, Corpus, testing::ValuesIn(kCorpus),
                         [](const testing::TestParamInfo<CorpusModule>& info) { return TestName(info.param); });

}  // namespace
