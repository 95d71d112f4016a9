// The show's music module "DATA3", composed in code: a 4-channel 31-sample M.K. module.
#pragma once

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> ComposeChristmasModule();
