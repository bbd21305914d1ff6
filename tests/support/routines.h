// Every coding routine of the library, reached through the registry of
// families (vorel::kFamilies), and calls through a routine-table row.
//
// Nothing here names a family or a routine: tests, fuzz targets, the
// benchmark and the demo walk the registry by direction, pixel format, coding
// and implementation type, so the routines of a family that lands are
// covered without editing a list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/checks.h"
#include "core/codec_api.h"
#include "core/coding_format.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "core/routine_registry.h"

namespace vorel::test {

// One routine and the family whose table holds it.
struct Routine {
  const RoutineEntry* entry;
  const FamilyDescription* family;

  const RoutineEntry& operator*() const { return *entry; }
  const RoutineEntry* operator->() const { return entry; }
  int64_t CodedBound(int32_t w, int32_t h) const { return entry->codedBound(w, h); }
  int64_t RowBufferBytes(int32_t w) const { return entry->rowBufferBytes(w); }
};

// Every routine of every family's table, in registry and table order.
inline const std::vector<Routine>& AllRoutines() {
  static const std::vector<Routine> all = [] {
    std::vector<Routine> v;
    for (size_t i = 0; i < kFamilyCount; ++i) {
      for (const RoutineEntry& e : *kFamilies[i]->routines) v.push_back(Routine{&e, kFamilies[i]});
    }
    return v;
  }();
  return all;
}

inline const std::vector<Routine>& RoutinesOf(Direction d) {
  static const auto pick = [](Direction want) {
    std::vector<Routine> v;
    for (const Routine& r : AllRoutines()) {
      if (r->direction == want) v.push_back(r);
    }
    return v;
  };
  static const std::vector<Routine> enc = pick(Direction::kEncode);
  static const std::vector<Routine> dec = pick(Direction::kDecode);
  return d == Direction::kEncode ? enc : dec;
}

// The routine with this direction, coding, pixel format and implementation
// type, or nullptr.
inline const Routine* RoutineFor(Direction d, CodingFormat coding, PixelFormat format, bool vector) {
  for (const Routine& r : RoutinesOf(d)) {
    if (r->coding == coding && r->format == format && r->vector == vector) return &r;
  }
  return nullptr;
}

// A vector decode routine and its scalar twin (same coding, pixel format and
// direction).
struct VectorTwin {
  const Routine* vec;
  const Routine* scalar;
};

// Every vector routine of every table with its twin; `missing` receives the
// vector routines that have none.
inline std::vector<VectorTwin> VectorTwins(std::vector<const Routine*>* missing = nullptr) {
  std::vector<VectorTwin> out;
  for (const Routine& r : AllRoutines()) {
    if (!r->vector) continue;
    const Routine* s = RoutineFor(r->direction, r->coding, r->format, false);
    if (s != nullptr) {
      out.push_back({&r, s});
    } else if (missing != nullptr) {
      missing->push_back(&r);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Calls.

// The two cursor words a routine reads and moves.
struct CodedCursor {
  int32_t wordPos = 0;
  uint32_t bitPos = 0;
  int64_t Bits() const { return static_cast<int64_t>(wordPos) * 32 + bitPos; }
  bool operator==(const CodedCursor&) const = default;
};

// Bit offset from the buffer's start of the end of a routine that started at
// `start`: a routine adds the index of its end word, counted from the
// buffer's start, to the caller's wordPos.
inline int64_t EndBit(const CodedCursor& start, const CodedCursor& end) {
  return (static_cast<int64_t>(end.wordPos) - start.wordPos) * 32 + end.bitPos;
}

// The arguments of a call through a table row: those the routine's argument
// list takes, and for the others the values its named C function passes.
inline RoutineCall CallArguments(const RoutineEntry& e, int32_t width, int32_t height, int32_t rowBytes,
                                 void* baseAddr, int32_t* wordPos, uint32_t* bitPos, void* codedBuffer,
                                 void* rowBuffer = nullptr, int32_t ycbcrMatrix = 0, int32_t alphaFill = 1) {
  const Signature s = e.signature;
  return RoutineCall{width,
                     height,
                     rowBytes,
                     baseAddr,
                     TakesMatrix(s) ? ycbcrMatrix : 0,
                     wordPos,
                     bitPos,
                     codedBuffer,
                     TakesRowBuffer(s) ? rowBuffer : nullptr,
                     TakesAlphaFill(s) ? alphaFill : 1};
}

inline CodecStatus Call(const Routine& r, int32_t width, int32_t height, int32_t rowBytes, void* baseAddr,
                        CodedCursor& cursor, void* codedBuffer, void* rowBuffer = nullptr, int32_t ycbcrMatrix = 0,
                        int32_t alphaFill = 1) {
  return r->call(CallArguments(*r, width, height, rowBytes, baseAddr, &cursor.wordPos, &cursor.bitPos, codedBuffer,
                               rowBuffer, ycbcrMatrix, alphaFill));
}

// Statuses 16 to 20 report misalignment after a whole frame.
inline bool Succeeded(CodecStatus s) { return s == kVorelOk || s >= kVorelMisalignedBaseAddr; }

// The status a vector routine gives where its scalar twin, run on the same
// arguments, gives `twin`: the vector routine's own check (the catalogue's
// vector alignment mask, and for progressive codings a stride that is not a
// multiple of 16) refuses with its own status before anything is touched,
// and its warnings take the place of the twin's after a whole frame.
// `refused` tells that the twin is not run at all.
inline CodecStatus VectorCheck(const RoutineEntry& vec, const RoutineCall& c) {
  const PixelFormatInfo* f = FindPixelFormat(vec.format);
  const CodingInfo* coding = FindCoding(vec.coding);
  if (f == nullptr || coding == nullptr) return kVorelUnsupported;
  const CheckKind kind = coding->interlaced ? CheckKind::kPlain : CheckKind::kRowBufferStride16;
  return RunCheck(kind, CheckBitsPerPixel(*f, coding->alpha), CheckAlignMask(*f, true), c.width, c.height,
                  c.rowBytes, c.baseAddr, c.wordPos, c.bitPos, c.codedBuffer, c.rowBuffer,
                  StoredRowBytes(*f, c.width));
}
inline bool Refusal(CodecStatus s) { return s >= 1 && s <= 15; }
inline CodecStatus VectorStatusFor(CodecStatus check, CodecStatus twin) {
  if (Refusal(check)) return check;
  const bool warning = twin == kVorelOk || twin >= kVorelMisalignedBaseAddr;
  return warning && check != kVorelOk ? check : twin;
}

// ---------------------------------------------------------------------------
// Names and facts.

inline std::string FormatText(PixelFormat f) {
  if (f < 0x01000000u) return std::to_string(f);
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((f >> shift) & 0xFFu);
  return s;
}

// The coding's name ("YCbCr8bv422i").
inline std::string CodingText(CodingFormat c) {
  if (const CodingInfo* info = FindCoding(c)) return info->name;
  if (c == 0) return "(row form)";
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", c);
  return buf;
}

// The coding's tag as a frame header stores it ("BYRy"; bytes outside
// printable ASCII as \xNN).
inline std::string CodingTag(CodingFormat c) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    const unsigned byte = (c >> (8 * i)) & 0xFFu;
    if (byte >= 0x20 && byte < 0x7F) {
      s += static_cast<char>(byte);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", byte);
      s += buf;
    }
  }
  return s;
}

// What a coding holds: model, alpha, bits, sample convention, chroma
// sampling (the coding table's facts). A pixel format is native to a coding
// when its stored samples are the coding's samples, so a round trip gives
// back its bytes exactly.
struct CodingTraits {
  bool known = false;
  ColourModel model = ColourModel::kRGB;
  bool alpha = false;
  bool interlaced = false;
  int bits = 0;
  SampleRange range = SampleRange::kFull;
  ChromaSampling chroma = ChromaSampling::kNone;
};

inline CodingTraits TraitsOf(CodingFormat c) {
  const CodingInfo* info = FindCoding(c);
  if (info == nullptr) return CodingTraits{};
  return CodingTraits{true, info->model, info->alpha, info->interlaced, info->bits, info->range, info->chroma};
}

inline bool IsNative(CodingFormat coding, PixelFormat format) {
  const CodingTraits t = TraitsOf(coding);
  const PixelFormatInfo* f = FindPixelFormat(format);
  return t.known && f != nullptr && f->model == t.model && f->chroma == t.chroma && f->componentBits == t.bits &&
         f->range == t.range;
}

// The index a family's CodingBufferSize takes for a coding: 0 interlaced
// with alpha, 1 interlaced, 2 progressive with alpha, 3 progressive; and the
// codingFlags an encoder takes to write it (keepAlpha bit 0, interlaced bit 1).
inline int32_t CodingIndex(CodingFormat c) {
  const CodingInfo* info = FindCoding(c);
  if (info == nullptr) return -1;
  return (info->alpha ? 0 : 1) + (info->interlaced ? 0 : 2);
}
inline uint32_t CodingFlagsOf(CodingFormat c) {
  const CodingInfo* info = FindCoding(c);
  if (info == nullptr) return 0;
  return (info->alpha ? VOREL_CODING_KEEP_ALPHA : 0u) | (info->interlaced ? VOREL_CODING_INTERLACED : 0u);
}

}  // namespace vorel::test
