// Encode and decode routines of every coding: the frame driver run with a
// coding's rows (core/unit_rows.h) and one pixel-format reader (Source) or
// writer (Target).
//
// Source: static constexpr PixelFormat kFormat;
//         explicit Source(const RoutineCall&);
//         void Read(const unsigned char* row, int64_t k0, int n, Sample* out) const;
//           (units k0 .. k0 + n - 1 of a stored row, kSlots samples each in slot order)
// Target: static constexpr PixelFormat kFormat;
//         using Layout = GroupLayout<...>;   the groups it takes
//         static constexpr bool kDirect;     the groups are the destination row itself
//         explicit Target(const RoutineCall&);
//         Sample Fill() const;               the value of Layout::kFill, if any
//         void Write(unsigned char* row, int64_t k0, int n, const Sample* groups, int64_t units) const;
//           (units k0 .. k0 + n - 1; groups[-1] is unit k0 - 1 when k0 > 0 and
//            groups[n] unit k0 + n when that lies in the row)
//
// A routine's argument list, check numbers, coded-size bound and row-buffer
// size all follow from its coding and its pixel format; the routine lists
// only name them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/coding_format.h"
#include "core/frame.h"
#include "core/pixel_formats.h"
#include "core/routine.h"
#include "core/routine_numbers.h"
#include "core/unit_rows.h"


namespace vorel {

// The argument list of a routine of `coding` and `format`: the colour matrix
// where it converts between R'G'B' and Y'CbCr, alphaFill where a decoder
// writes alpha its coding lacks, the row buffer for progressive decoders.
constexpr Signature RoutineSignature(Direction d, ColourModel codingModel, bool codingAlpha, bool progressive,
                                     PixelFormat format) {
  const bool known = InCatalogue(format);
  const bool matrix = known && FindPixelFormat(format)->model != codingModel;
  if (d == Direction::kEncode) return matrix ? Signature::kEncM : Signature::kEnc;
  const bool fill = known && HasAlpha(*FindPixelFormat(format)) && !codingAlpha;
  if (progressive) {
    return matrix ? (fill ? Signature::kDecPMF : Signature::kDecPM) : (fill ? Signature::kDecPF : Signature::kDecP);
  }
  return matrix ? (fill ? Signature::kDecMF : Signature::kDecM) : (fill ? Signature::kDecF : Signature::kDec);
}

// What every routine type tells the routine lists.
template <class C, PixelFormat kFormat_, Direction kDirection_, bool kVector_ = false>
struct RoutineFacts {
  static constexpr PixelFormat kFormat = kFormat_;
  static constexpr CodingFormat kCoding = C::kCoding;
  static constexpr Direction kDirection = kDirection_;
  static constexpr bool kVector = kVector_;
  static constexpr Signature kSignature =
      RoutineSignature(kDirection_, C::kModel, C::kAlpha, C::kProgressive, kFormat_);
  static int64_t CodedBound(int32_t w, int32_t h) { return C::Bound(w, h); }
  // The parts of the routine's name.
  static constexpr std::string_view CodingName() { return FindCoding(kCoding)->name; }
  static constexpr std::string_view Token() { return RoutineToken(*FindPixelFormat(kFormat_), C::kAlpha); }
};

template <class C>
inline int64_t UnitsOf(int32_t width) {
  return (static_cast<int64_t>(width) + C::kPixels - 1) / C::kPixels;
}

template <class C, class Source>
struct Encoder : RoutineFacts<C, Source::kFormat, Direction::kEncode> {
  static int64_t RowBufferBytes(int32_t) { return 0; }

  static CodecStatus Run(const char* name, const RoutineCall& c) {
    const CheckNumbers n = RoutineCheckNumbers(Source::kFormat, C::kAlpha);
    const RoutineInfo info{name, n.bitsPerPixel, n.alignMask, CheckKind::kPlain};
    const Source src(c);
    EncodeRows<C, Source> rows{src, UnitsOf<C>(c.width)};
    return EncodeFrame(info, rows, StoredRowBytes(Source::kFormat, c.width), c);
  }
};

// Whether a target rebuilds units from their codes itself (vector targets),
// in rows predicted from the left (kRebuildsLeft) or from above
// (kRebuildsAbove):
//   template <class C, class L, bool kAbove, class Code>
//   static void Rebuild(const Code*, Sample* g, int n, RowPrediction&, Sample fill);
template <class Target, bool kAbove>
constexpr bool TargetRebuilds() {
  if constexpr (kAbove && requires { Target::kRebuildsAbove; }) {
    return Target::kRebuildsAbove;
  } else if constexpr (!kAbove && requires { Target::kRebuildsLeft; }) {
    return Target::kRebuildsLeft;
  } else {
    return false;
  }
}

// Whether a target takes the terms of the predictions from above itself
// (vector targets):
//   template <class C> static constexpr bool kTermsAbove;
//   template <class C, class L, class Code>
//   static void AboveTerms(const Code*, const Sample* g, int n, std::array<int32_t, kMaxChannels>& ul,
//                          AboveTerm<C>* t);
template <class Target, class C>
constexpr bool TargetTermsAbove() {
  if constexpr (requires { Target::template kTermsAbove<C>; }) {
    return Target::template kTermsAbove<C>;
  } else {
    return false;
  }
}

// Rows of a decode routine.
template <class C, class Target>
struct DecodeRows {
  static constexpr bool kProgressive = C::kProgressive;
  using L = typename Target::Layout;
  using Sample = typename C::Sample;
  using Code = Sample;
  static constexpr int S = L::kStride;
  static constexpr bool kKeepsAlpha = [] {
    for (int j = 0; j < C::kSlots; ++j) {
      if (SlotPos<C, L>(j) >= 0 && C::kSlot[static_cast<size_t>(j)].channel == C::kAlphaChannel) return true;
    }
    return false;
  }();

  const Target& target;
  int64_t units;
  Sample* kept;  // progressive: the kept row inside rowBuffer
  int64_t keptOffset;
  Sample fill;
  std::array<int32_t, kMaxChannels> first{};  // first samples of the row decoded last

  static int64_t Bound(int32_t w, int32_t h) { return C::Bound(w, h); }
  static int64_t RowBufferBytes(int32_t w) { return C::RowBufferBytes(kKeepsAlpha, w); }

  // One chunk's codes, then its units rebuilt: by the target itself when
  // it rebuilds with vector instructions. Rows of the converting writers,
  // which take a chunk at a time, and of the vector targets go this way.
  template <bool kAbove>
  void CodedUnits(BitReader& rd, Sample* g, int n, RowPrediction& st) const {
    Code codes[(kChunkUnits + 1) * C::kSlots + kCodeSlack];
    C::Groups().Decode(rd, codes, static_cast<int64_t>(n) * C::kSlots);
    if constexpr (TargetRebuilds<Target, kAbove>()) {
      Target::template Rebuild<C, L, kAbove>(codes, g, n, st, fill);
    } else {
      RebuildUnits<C, L, kAbove>(codes, g, n, st, fill);
    }
  }

  // The row's units, coded, into groups g, for targets whose groups are
  // rebuilt by the scalar predictions: each chunk's units are rebuilt while
  // the codes of the next chunk are decoded, one unit a lookup, so that the
  // chain of predictions runs beside the chain of lookups. A target that
  // takes the terms of the predictions from above with vector instructions
  // leaves only the chain through the left samples to run beside them.
  template <bool kAbove>
  void CodedRow(BitReader& rd, Sample* g, RowPrediction& st) const {
    static constexpr bool kTerms = kAbove && TargetTermsAbove<Target, C>();
    Code codes[2][kChunkUnits * C::kSlots + kCodeSlack];
    AboveTerm<C> terms[kTerms ? kChunkUnits * S : 1];
    const auto groups = C::Groups();
    auto left = st.left;
    auto ul = st.ul;
    const Sample f = fill;
    const Code* pending = nullptr;
    Sample* pendingGroups = nullptr;
    int pendingUnits = 0;
    const auto rebuild = [&](int i) VOREL_INLINE {
      Sample* const pg = pendingGroups + static_cast<int64_t>(i) * S;
      if constexpr (kTerms) {
        ChainUnit<C, L>(terms + i * S, pg, left, f);
      } else {
        RebuildUnit<C, L, kAbove>(pending + i * C::kSlots, pg, left, ul, f);
      }
    };
    int b = 0;
    for (int64_t k0 = 0; k0 < units; k0 += kChunkUnits, b ^= 1) {
      const int n = static_cast<int>(std::min<int64_t>(kChunkUnits, units - k0));
      groups.DecodeBeside(rd, codes[b], static_cast<int64_t>(n) * C::kSlots, pendingUnits, rebuild);
      if constexpr (!kAbove) ReduceLeft<C>(left);
      pending = codes[b];
      pendingGroups = g + k0 * S;
      pendingUnits = n;
      if constexpr (kTerms) Target::template AboveTerms<C, L>(pending, pendingGroups, n, ul, terms);
    }
    for (int i = 0; i < pendingUnits; ++i) rebuild(i);
    if constexpr (!kAbove) ReduceLeft<C>(left);
    st.left = left;
    st.ul = ul;
  }

  // The row's units, coded, into groups g: a chunk at a time for the targets
  // that rebuild units themselves, pipelined for the others.
  template <bool kAbove>
  void WholeRow(BitReader& rd, Sample* g, RowPrediction& st) const {
    if constexpr (TargetRebuilds<Target, kAbove>()) {
      for (int64_t k0 = 0; k0 < units; k0 += kChunkUnits) {
        CodedUnits<kAbove>(rd, g + k0 * S, static_cast<int>(std::min<int64_t>(kChunkUnits, units - k0)), st);
      }
    } else {
      CodedRow<kAbove>(rd, g, st);
    }
  }

  // Units [0, n) from the left into groups g.
  void Units(BitReader& rd, bool raw, Sample* g, int n, RowPrediction& st) const {
    if (raw) {
      TakeRawUnits<C, L>(rd, g, n, fill);
    } else {
      CodedUnits<false>(rd, g, n, st);
    }
  }

  void Remember(const Sample* g) {
    for (int c = 0; c < C::kChannels; ++c) {
      const int slot = UnitFacts<C>::kFirstSlot[static_cast<size_t>(c)];
      if (SlotPos<C, L>(slot) >= 0) first[static_cast<size_t>(c)] = g[SlotPos<C, L>(slot)];
    }
  }

  int64_t Decode(BitReader& rd, bool raw, unsigned char* row, int32_t y) {
    if constexpr (kProgressive) {
      if (raw) {
        TakeRawUnits<C, L>(rd, kept, static_cast<int>(std::min<int64_t>(units, INT32_MAX)), fill);
      } else if (y == 0) {
        RowPrediction st = RowStartState<C>(false, first);
        WholeRow<false>(rd, kept, st);
      } else {
        Remember(kept);
        RowPrediction st;
        st.left = first;
        st.ul = first;
        WholeRow<true>(rd, kept, st);
      }
      target.Write(row, 0, static_cast<int>(units), kept, units);
      return keptOffset + units * S * static_cast<int64_t>(sizeof(Sample));
    } else {
      RowPrediction st = RowStartState<C>(C::kRowStartFromAbove && y > 0, first);
      if constexpr (Target::kDirect) {
        Sample* g = reinterpret_cast<Sample*>(row);
        if (raw) {
          TakeRawUnits<C, L>(rd, g, static_cast<int>(std::min<int64_t>(units, INT32_MAX)), fill);
        } else {
          WholeRow<false>(rd, g, st);
        }
        Remember(g);
      } else {
        // A chunk on the stack with one unit before it and one after it, for
        // the writers that filter across units.
        Sample buf[(kChunkUnits + 2) * S];
        Sample* g = buf + S;
        int have = 0;
        for (int64_t k0 = 0; k0 < units;) {
          const int n = static_cast<int>(std::min<int64_t>(kChunkUnits, units - k0));
          const bool more = k0 + n < units;
          Units(rd, raw, g + have * S, n + (more ? 1 : 0) - have, st);
          if (k0 == 0) Remember(g);
          target.Write(row, k0, n, g, units);
          if (more) {
            std::memcpy(g - S, g + (n - 1) * S, sizeof(Sample) * S);
            std::memcpy(g, g + n * S, sizeof(Sample) * S);
            have = 1;
          }
          k0 += n;
        }
      }
      return 0;
    }
  }
};

// Where the kept row starts inside rowBuffer: at the first 4-byte boundary.
inline int64_t KeptRowOffset(const void* rowBuffer) {
  return static_cast<int64_t>((0u - reinterpret_cast<uintptr_t>(rowBuffer)) & 3u);
}

template <class C, class Target>
struct Decoder : RoutineFacts<C, Target::kFormat, Direction::kDecode> {
  using Rows = DecodeRows<C, Target>;
  static int64_t RowBufferBytes(int32_t w) { return C::kProgressive ? Rows::RowBufferBytes(w) : 0; }

  // The frame with the rows a routine decodes through; `offset` is where its
  // kept row starts in rowBuffer.
  template <class T>
  static CodecStatus RunRows(const RoutineInfo& info, const T& target, const RoutineCall& c, int64_t offset) {
    typename C::Sample* kept = nullptr;
    if (C::kProgressive && c.rowBuffer != nullptr) {
      kept = reinterpret_cast<typename C::Sample*>(static_cast<unsigned char*>(c.rowBuffer) + offset);
    }
    DecodeRows<C, T> rows{target, UnitsOf<C>(c.width), kept, offset, target.Fill()};
    return DecodeFrame(info, rows, StoredRowBytes(T::kFormat, c.width), c);
  }

  static CodecStatus Run(const char* name, const RoutineCall& c) {
    const CheckNumbers n = RoutineCheckNumbers(Target::kFormat, C::kAlpha);
    const RoutineInfo info{name, n.bitsPerPixel, n.alignMask,
                           C::kProgressive ? CheckKind::kRowBuffer : CheckKind::kPlain};
    const Target target(c);
    return RunRows(info, target, c, C::kProgressive && c.rowBuffer != nullptr ? KeptRowOffset(c.rowBuffer) : 0);
  }
};

}  // namespace vorel
