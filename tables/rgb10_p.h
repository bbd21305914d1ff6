// Code lengths of the progressive 10-bit R'G'B' codings ("RGBX", "ARGX").
// Luma codes the red residual; chroma codes alpha and the green-minus-red and
// blue-minus-green differences.
#pragma once

#include "tables/prefix_code.h"

namespace vorel::lengths {

inline constexpr CodeRun kRGBA10bfpLuma[] = {
    {0, 0, 4},        {1, 3, 5},        {4, 12, 6},       {13, 22, 7},      {23, 35, 8},
    {36, 54, 9},      {55, 80, 10},     {81, 108, 11},    {109, 143, 12},   {144, 183, 13},
    {184, 236, 14},   {237, 313, 15},   {314, 713, 16},   {714, 790, 15},   {791, 840, 14},
    {841, 882, 13},   {883, 916, 12},   {917, 944, 11},   {945, 969, 10},   {970, 988, 9},
    {989, 1001, 8},   {1002, 1011, 7},  {1012, 1019, 6},  {1020, 1023, 5},
};

inline constexpr CodeRun kRGBA10bfpChroma[] = {
    {0, 0, 3},         {1, 2, 4},         {3, 8, 5},         {9, 12, 6},        {13, 15, 7},
    {16, 17, 8},       {18, 20, 9},       {21, 24, 10},      {25, 30, 11},      {31, 38, 12},
    {39, 48, 13},      {49, 66, 14},      {67, 105, 15},     {106, 917, 16},    {918, 956, 15},
    {957, 974, 14},    {975, 985, 13},    {986, 993, 12},    {994, 999, 11},    {1000, 1003, 10},
    {1004, 1007, 9},   {1008, 1008, 8},   {1009, 1011, 7},   {1012, 1016, 6},   {1017, 1020, 5},
    {1021, 1023, 4},
};

}  // namespace vorel::lengths
