// Every data file the show reads, spelled as the show spells it, and the three temporary files.
// Names reach the disk through the DOS layer, which matches them without regard to case.
#pragma once

#include <array>
#include <string_view>

// Packed pictures and palettes, expanded by UnpackFile just before their scene.
inline constexpr std::string_view kOpeningLogoFile = "DATA1";
inline constexpr std::string_view kOpeningPresentsFile = "DATA2";
inline constexpr std::string_view kTitlePictureFile = "1ST.DAT";
inline constexpr std::string_view kTitlePaletteFile = "1ST.PAL";
inline constexpr std::string_view kSnowPictureFile = "Snow.dat";
inline constexpr std::string_view kSnowPaletteFile = "Snow.pal";
inline constexpr std::string_view kStillPictureFile = "ZEVIZ3.Dat";
inline constexpr std::string_view kStillPaletteFile = "ZEVIZ3.Pal";
inline constexpr std::string_view kCopperPictureFile = "Cop.Dat";
inline constexpr std::string_view kCopperPaletteFile = "Cop.Pal";
inline constexpr std::string_view kSecretFirstPictureFile = "Zeviz1.dat";
inline constexpr std::string_view kSecretFirstPaletteFile = "Zeviz1.Pal";
inline constexpr std::string_view kSecretSecondPictureFile = "Zeviz2.Dat";
inline constexpr std::string_view kSecretSecondPaletteFile = "Zeviz2.Pal";

// Plain files, loaded as they are. The two palettes have one-byte CP437 names (E1h and E4h).
inline constexpr std::string_view kGreetingFirstPaletteFile = "\xE1";
inline constexpr std::string_view kGreetingFirstPictureFile = "Zeviz4.Dat";
inline constexpr std::string_view kGreetingSecondPaletteFile = "\xE4";
inline constexpr std::string_view kGreetingSecondPictureFile = "Zeviz5.Dat";

// The music module, read by the music kit itself.
inline constexpr std::string_view kModuleFile = "DATA3";

// The temporary files. "Picture2.Dat" holds the second opening picture first and the title's
// palette later, so its name says nothing of its format.
inline constexpr std::string_view kPictureTemp = "Picture.Dat";
inline constexpr std::string_view kPicture2Temp = "Picture2.Dat";
inline constexpr std::string_view kPaletteTemp = "Picture.Pal";
// The same two files as the snowfall and main scenes also spell them. The spelling shows in the
// trace of the calls, so each call keeps the one it has.
inline constexpr std::string_view kPictureTempLowerCase = "Picture.dat";
inline constexpr std::string_view kPaletteTempLowerCase = "Picture.pal";

// Every data file of the set, in the order the show first reads them, the secret part's last.
inline constexpr std::array<std::string_view, 19> kDataSetFiles = {
    kOpeningLogoFile,
    kOpeningPresentsFile,
    kTitlePictureFile,
    kTitlePaletteFile,
    kSnowPictureFile,
    kSnowPaletteFile,
    kModuleFile,
    kStillPictureFile,
    kStillPaletteFile,
    kCopperPictureFile,
    kCopperPaletteFile,
    kGreetingFirstPaletteFile,
    kGreetingFirstPictureFile,
    kGreetingSecondPaletteFile,
    kGreetingSecondPictureFile,
    kSecretFirstPictureFile,
    kSecretFirstPaletteFile,
    kSecretSecondPictureFile,
    kSecretSecondPaletteFile,
};
