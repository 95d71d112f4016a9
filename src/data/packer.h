// The packed form of a file: the inverse of UnpackFile. Used by the data-set tools.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Literals where runs don't pay; a lone FEh as FE 01 FE; counts of any size as FFh chains.
std::vector<std::uint8_t> PackBytes(std::span<const std::uint8_t> plain);
