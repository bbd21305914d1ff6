// Code lengths of the interlaced 8-bit R'G'B' codings (" rGB", "ArGB").
// Luma codes the red residual; chroma codes alpha and the green-minus-red and
// blue-minus-green differences.
#pragma once

#include "core/prefix_code.h"

namespace vorel::lengths {

inline constexpr CodeRun kRGBA8bfiLuma[] = {
    {0, 0, 3},       {1, 3, 4},       {4, 6, 5},       {7, 9, 6},       {10, 15, 7},     {16, 23, 8},
    {24, 31, 9},     {32, 42, 10},    {43, 54, 11},    {55, 69, 12},    {70, 87, 13},    {88, 108, 14},
    {109, 146, 15},  {147, 168, 14},  {169, 187, 13},  {188, 202, 12},  {203, 214, 11},  {215, 225, 10},
    {226, 232, 9},   {233, 240, 8},   {241, 246, 7},   {247, 250, 6},   {251, 252, 5},   {253, 255, 4},
};

inline constexpr CodeRun kRGBA8bfiChroma[] = {
    {0, 0, 1},       {1, 1, 3},       {2, 2, 4},       {3, 3, 5},       {4, 4, 6},       {5, 6, 7},
    {7, 7, 8},       {8, 9, 9},       {10, 13, 10},    {14, 16, 11},    {17, 21, 12},    {22, 26, 13},
    {27, 32, 14},    {33, 44, 15},    {45, 208, 16},   {209, 222, 15},  {223, 228, 14},  {229, 234, 13},
    {235, 239, 12},  {240, 242, 11},  {243, 245, 10},  {246, 248, 9},   {249, 250, 8},   {251, 251, 7},
    {252, 252, 6},   {253, 254, 5},   {255, 255, 3},
};

}  // namespace vorel::lengths
