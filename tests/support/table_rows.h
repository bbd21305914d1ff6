// Tables of the tests that hold a row for every family, coding, layout or
// component a list of the library names: the walks over such a table see
// only its rows, so a family (or coding, ...) without one would pass
// unseen. These checks fail instead, naming the table and what has no row
// in it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/routine_registry.h"
#include "support/routines.h"

namespace vorel::test {

// "TABLE has no row for WHAT NAME" for each of `keys` of which no row of
// `rows` is the row (isRowOf(row, key)); NAME is name(key).
template <class Keys, class Name, class Rows, class IsRowOf>
std::vector<std::string> RowsMissing(const std::string& table, const std::string& what, const Keys& keys, Name name,
                                     const Rows& rows, IsRowOf isRowOf) {
  std::vector<std::string> missing;
  for (const auto& key : keys) {
    const auto isRow = [&](const auto& row) { return isRowOf(row, key); };
    if (std::none_of(std::begin(rows), std::end(rows), isRow)) {
      missing.push_back(table + " has no row for " + what + " " + name(key));
    }
  }
  return missing;
}

template <class Keys, class Name, class Rows, class IsRowOf>
void ExpectRowFor(const std::string& table, const std::string& what, const Keys& keys, Name name, const Rows& rows,
                  IsRowOf isRowOf) {
  for (const std::string& m : RowsMissing(table, what, keys, name, rows, isRowOf)) ADD_FAILURE() << m;
}

// Every family of the registry: isRowOf(row, const FamilyDescription&).
template <class Rows, class IsRowOf>
void ExpectRowForEveryFamily(const std::string& table, const Rows& rows, IsRowOf isRowOf) {
  ExpectRowFor(
      table, "family", std::span(kFamilies, kFamilyCount),
      [](const FamilyDescription* d) { return std::string(d->entryPoints->name); }, rows,
      [&](const auto& row, const FamilyDescription* d) { return isRowOf(row, *d); });
}

// Every coding of the catalogue: isRowOf(row, const CodingInfo&).
template <class Rows, class IsRowOf>
void ExpectRowForEveryCoding(const std::string& table, const Rows& rows, IsRowOf isRowOf) {
  ExpectRowFor(
      table, "coding", kCodings, [](const CodingInfo& c) { return std::string(c.name); }, rows, isRowOf);
}

// Every layout of the catalogue, or those `among` takes:
// isRowOf(row, const PixelFormatInfo&).
template <class Rows, class IsRowOf, class Among = bool (*)(const PixelFormatInfo&)>
void ExpectRowForEveryLayout(const std::string& table, const Rows& rows, IsRowOf isRowOf,
                             Among among = [](const PixelFormatInfo&) { return true; }) {
  std::vector<PixelFormatInfo> layouts;
  std::copy_if(std::begin(kPixelFormats), std::end(kPixelFormats), std::back_inserter(layouts), among);
  ExpectRowFor(
      table, "layout", layouts, [](const PixelFormatInfo& f) { return FormatText(f.code); }, rows, isRowOf);
}

}  // namespace vorel::test
