// Code lengths of the progressive 8-bit R'G'B' codings (" RGB", "ARGB").
// Luma codes the red residual; chroma codes alpha and the green-minus-red and
// blue-minus-green differences.
#pragma once

#include "core/prefix_code.h"

namespace vorel::lengths {

inline constexpr CodeRun kRGBA8bfpLuma[] = {
    {0, 1, 3},       {2, 3, 4},       {4, 6, 5},       {7, 9, 6},       {10, 14, 7},     {15, 19, 8},
    {20, 27, 9},     {28, 35, 10},    {36, 45, 11},    {46, 54, 12},    {55, 68, 13},    {69, 83, 14},
    {84, 101, 15},   {102, 155, 16},  {156, 172, 15},  {173, 188, 14},  {189, 201, 13},  {202, 211, 12},
    {212, 221, 11},  {222, 229, 10},  {230, 236, 9},   {237, 242, 8},   {243, 247, 7},   {248, 250, 6},
    {251, 252, 5},   {253, 255, 4},
};

inline constexpr CodeRun kRGBA8bfpChroma[] = {
    {0, 1, 2},       {2, 3, 4},       {4, 4, 6},       {5, 5, 7},       {6, 7, 9},       {8, 8, 10},
    {9, 11, 11},     {12, 14, 12},    {15, 18, 13},    {19, 25, 14},    {26, 38, 15},    {39, 218, 16},
    {219, 229, 15},  {230, 237, 14},  {238, 241, 13},  {242, 244, 12},  {245, 247, 11},  {248, 248, 10},
    {249, 250, 9},   {251, 251, 8},   {252, 252, 6},   {253, 253, 4},   {254, 255, 3},
};

}  // namespace vorel::lengths
