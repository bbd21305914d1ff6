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
#include <memory>
#include <new>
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

// Converting sources: an encoder from a layout whose units are not the
// coding's samples in place reads each chunk through a pointer to its
// reader, so that the rows and the frame are instantiated once per coding,
// the reader once per layout.
template <class Sample>
struct ReaderSource {
  using ReadFn = void (*)(const void* reader, const unsigned char* row, int64_t k0, int n, Sample* out);
  const void* reader;
  ReadFn read;
  void Read(const unsigned char* row, int64_t k0, int n, Sample* out) const { read(reader, row, k0, n, out); }
};
template <class Source, class Sample>
void ReadThrough(const void* reader, const unsigned char* row, int64_t k0, int n, Sample* out) {
  static_cast<const Source*>(reader)->Read(row, k0, n, out);
}

template <class C, class Source>
[[gnu::noinline]] CodecStatus EncodeWith(const RoutineInfo& info, const Source& src, const RoutineCall& c,
                                         int64_t storedRowBytes) {
  EncodeRows<C, Source> rows{src, UnitsOf<C>(c.width)};
  return EncodeFrame(info, rows, storedRowBytes, c);
}

template <class C, class Source>
struct Encoder : RoutineFacts<C, Source::kFormat, Direction::kEncode> {
  using Kernel = std::conditional_t<ReadsInPlace<Source>(), Source, ReaderSource<typename C::Sample>>;
  // The routines of one coding's rows are compiled together (see
  // core/routine_shard.h).
  using ShardKey = EncodeRows<C, Kernel>;
  static int64_t RowBufferBytes(int32_t) { return 0; }

  static CodecStatus Run(const char* name, const RoutineCall& c) {
    const CheckNumbers n = RoutineCheckNumbers(Source::kFormat, C::kAlpha);
    const RoutineInfo info{name, n.bitsPerPixel, n.alignMask, CheckKind::kPlain};
    const Source src(c);
    const int64_t stored = StoredRowBytes(Source::kFormat, c.width);
    if constexpr (ReadsInPlace<Source>()) {
      return EncodeWith<C, Source>(info, src, c, stored);
    } else {
      const Kernel reader{&src, &ReadThrough<Source, typename C::Sample>};
      return EncodeWith<C, Kernel>(info, reader, c, stored);
    }
  }
};

// How a decoder rebuilds the units of a row from their codes. A row's codes
// are decoded a chunk at a time, and each chunk's units are rebuilt while
// the next chunk's codes are decoded, so that the chain of predictions runs
// beside the chain of lookups. A row rebuild is
//   Rebuild(const RowPrediction&, Sample fill);
//   void Chunk(const Code* codes, Sample* g, int n);
//     the next n units: their codes, all in, and their groups
//   void Unit(int i);
//     called for i = 0 .. n - 1 in turn, one a lookup of the next chunk's
//     decoding (the rest after it): units 0 .. i may be rebuilt; all of
//     them are by the next Chunk or Finish
//   void Finish(RowPrediction&);
//     the state after the row's last unit
// UnitRebuild rebuilds unit i at Unit(i) through the scalar predictions. A
// target may choose another, by rows from the left or from above:
//   template <class C, class L, bool kAbove> using RowRebuild = ...;
// Vector targets choose BlockRebuild with a block of SSE2 steps.
template <class C, class L, bool kAbove>
struct UnitRebuild {
  using Sample = typename C::Sample;
  using Code = Sample;
  // Units rebuilt every round of lookups: one a lookup (see
  // GroupCodes::DecodeBeside).
  static constexpr int kPerRound = 3;
  std::array<int32_t, kMaxChannels> left;  // from above: values (see RebuildUnit)
  std::array<int32_t, kMaxChannels> ul;
  Sample fill;
  const Code* codes = nullptr;
  Sample* g = nullptr;

  UnitRebuild(const RowPrediction& st, Sample f)
      : left(kAbove ? AsValues<C>(st.left) : st.left), ul(kAbove ? AsValues<C>(st.ul) : st.ul), fill(f) {}

  [[gnu::always_inline]] inline void Chunk(const Code* c, Sample* groups, int) {
    if constexpr (!kAbove) ReduceLeft<C>(left);
    codes = c;
    g = groups;
  }
  [[gnu::always_inline]] inline void Unit(int i) {
    // Rows from above keep their place in the chunk as pointers, rows from
    // the left index it by i (either way the faster code here).
    if constexpr (kAbove) {
      RebuildUnit<C, L, kAbove>(codes, g, left, ul, fill);
      codes += C::kSlots;
      g += L::kStride;
    } else {
      RebuildUnit<C, L, kAbove>(codes + i * C::kSlots, g + static_cast<int64_t>(i) * L::kStride, left, ul, fill);
    }
  }
  [[gnu::always_inline]] inline void Finish(RowPrediction& st) { RebuiltState<C, kAbove>(left, ul, st); }
};

// A row rebuilt by a Block of vector steps of kUnits units each, two steps
// every 2 x kUnits calls of Unit (units k .. k + 2 kUnits - 1 at
// Unit(k + 2 kUnits - 1)); the units of a chunk after its last whole pair
// of steps go by single steps, and the last few through the scalar
// predictions. A Block is
//   static constexpr int kUnits;                 // a power of two
//   Block(const RowPrediction&, Sample fill);
//   void Step(const Code* codes, Sample* g);     // kUnits units
//   void State(RowPrediction&) const;            // the state after the last unit stepped
// Steps may load codes up to kCodeSlack past a step's own.
template <class C, class L, bool kAbove, class Block>
struct BlockRebuild {
  using Sample = typename C::Sample;
  using Code = Sample;
  // Units rebuilt every round of three lookups: a lookup yields more than
  // one unit's codes on most frames, and the steps are cheap beside the
  // lookups, so four keep fewer units for after the last lookup, where
  // nothing overlaps them (the scalar rebuild measured slower so; five
  // measured as four).
  static constexpr int kPerRound = 4;
  static constexpr int K = Block::kUnits;
  static_assert(K > 0 && (K & (K - 1)) == 0 && kChunkUnits % (2 * K) == 0);
  Block block;
  Sample fill;
  const Code* codes = nullptr;  // the next step's
  Sample* g = nullptr;
  const Code* end = nullptr;  // past the chunk's codes

  BlockRebuild(const RowPrediction& st, Sample f) : block(st, f), fill(f) {}

  [[gnu::always_inline]] inline void Chunk(const Code* c, Sample* groups, int n) {
    Rest();
    codes = c;
    g = groups;
    end = c + static_cast<int64_t>(n) * C::kSlots;
  }
  [[gnu::always_inline]] inline void Step() {
    block.Step(codes, g);
    codes += K * C::kSlots;
    g += K * L::kStride;
  }
  [[gnu::always_inline]] inline void Unit(int i) {
    if ((i & (2 * K - 1)) == 2 * K - 1) {
      Step();
      Step();
    }
  }
  // The units after the chunk's last whole pair of steps.
  [[gnu::always_inline]] inline void Rest() {
    if (codes != end) [[unlikely]] {
      while (end - codes >= K * C::kSlots) Step();
      if (codes != end) {
        RowPrediction st;
        block.State(st);
        RebuildUnits<C, L, kAbove>(codes, g, static_cast<int>((end - codes) / C::kSlots), st, fill);
        block = Block(st, fill);
        codes = end;
      }
    }
  }
  [[gnu::always_inline]] inline void Finish(RowPrediction& st) {
    Rest();
    block.State(st);
  }
};

// The row rebuild a target chooses, or UnitRebuild.
template <class C, class Target, bool kAbove>
struct RowRebuildChoice {
  using type = UnitRebuild<C, typename Target::Layout, kAbove>;
};
template <class C, class Target, bool kAbove>
  requires requires { typename Target::template RowRebuild<C, typename Target::Layout, kAbove>; }
struct RowRebuildChoice<C, Target, kAbove> {
  using type = typename Target::template RowRebuild<C, typename Target::Layout, kAbove>;
};
template <class C, class Target, bool kAbove>
using RowRebuildOf = typename RowRebuildChoice<C, Target, kAbove>::type;

// A target may rebuild the rows predicted from above several at a time:
//   template <class C> struct RowsFromAbove {
//     static constexpr int kRows;   // rows a band (at most kMaxBandRows)
//     static constexpr int kCodeBytes;  // a unit's codes in a band's rows
//     void Start(Sample* const* codes, Sample* const* samples, const bool* raw, int count, int64_t units);
//       a band: samples[0] the row above it, as rebuilt (see below);
//       codes[1 .. count] its rows, each holding its units' codes, or its
//       raw samples (raw[k]), in slot order, to be rebuilt as groups of the
//       target's Layout into samples[1 .. count]: the same rows, kSlots
//       samples a unit, or, for a target whose groups are the destination
//       and keep only some of the samples (kCodeBytes more than a group's
//       bytes), the destination rows; the groups of a target that keeps
//       only some samples and writes them elsewhere go into the same rows,
//       from their start (kTakesSomeCodes: the band takes a unit's codes
//       before it stores over them)
//     int64_t Steps() const;   // the steps of the band left
//     void Step();             // one of them (none when none is left)
//     void Finish();           // the rest
//     int Rows() const;  Sample* const* RowList() const;  void Clear();
//       the band's rows (0 when none) and where they were rebuilt, and
//       forgetting them
//     // where the target writes its groups elsewhere (not kDirect): the
//     // row above a band as the band takes it, into the kept row
//     static void KeepAbove(Sample* kept, const Sample* groups, int64_t units);
//   };
// A target whose groups are the destination (kDirect) has the rows decoded
// into the destination rows themselves, and its pixels once a band is
// rebuilt, unless its groups keep only some of the samples: then the codes go
// into rows allocated for the frame (as below) and the band is rebuilt into
// the destination rows. The others' rows go into three bands of rows
// allocated for the frame (the one filling, the one being rebuilt and the one
// being written out; where that cannot be had, or would be large, the rows go
// one at a time); a band rebuilt has its last row kept in the row buffer, for
// the band below it (`Deliver`), and is written out while the band after it
// is rebuilt. A full band is rebuilt, and the band before it written out,
// step by step beside the prefix decoding of the next band's rows; both are
// finished before that band starts; the rows left when the frame ends,
// however it ends, are rebuilt and written then. The pixels are those of rows
// rebuilt one at a time.
inline constexpr int kMaxBandRows = 15;
template <class C, class Target>
concept RebuildsBands =
    requires { Target::template RowsFromAbove<C>::kRows; } && C::kProgressive &&
    Target::template RowsFromAbove<C>::kCodeBytes == C::kSlots * static_cast<int>(sizeof(typename C::Sample)) &&
    (Target::Layout::kStride == C::kSlots || Target::kDirect || Target::template RowsFromAbove<C>::kTakesSomeCodes);

// The units of a piece a converting writer writes beside the lookups
// (`fallback` unless it names them, kPieceUnits): the dearer a unit is to
// write, the shorter the pieces, so that a piece and the lookups around it
// fit the processor's window together; the cheaper, the longer, so that
// the lookups are broken off less often.
template <class Target>
constexpr int PieceUnits(int fallback) {
  if constexpr (requires { Target::kPieceUnits; }) {
    return Target::kPieceUnits;
  } else {
    return fallback;
  }
}
// The same for a target object: a writer reached through a pointer
// (WriterTarget) carries its writer's figure.
template <class Target>
constexpr int PieceUnitsOf(const Target& t, int fallback) {
  if constexpr (requires { t.pieceUnits; }) {
    return t.pieceUnits;
  } else {
    return PieceUnits<Target>(fallback);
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
  int32_t width;
  std::array<int32_t, kMaxChannels> first{};  // first samples of the row decoded last

  static int64_t Bound(int32_t w, int32_t h) { return C::Bound(w, h); }
  static int64_t RowBufferBytes(int32_t w) { return C::RowBufferBytes(kKeepsAlpha, w); }

  // The rounds of lookups between two of `sides` steps beside `codes`
  // codes, spread over them: a lookup takes four codes or more on most
  // rows worth the spreading.
  static int SideSpacing(int64_t codes, int sides) {
    return sides > 0 ? static_cast<int>(std::clamp<int64_t>(codes / (4 * kRoundLookups) / sides, 1, 64)) : 1;
  }

  // The row's units, coded, into groups g: each chunk's units are rebuilt
  // while the codes of the next chunk are decoded (see UnitRebuild).
  template <bool kAbove>
  void CodedRow(BitReader& rd, Sample* g, RowPrediction& st) const {
    Code codes[2][kChunkUnits * C::kSlots + kCodeSlack];
    const auto groups = C::Groups();
    using Rebuild = RowRebuildOf<C, Target, kAbove>;
    Rebuild rebuild(st, fill);
    int pendingUnits = 0;
    int b = 0;
    for (int64_t k0 = 0; k0 < units; k0 += kChunkUnits, b ^= 1) {
      const int n = static_cast<int>(std::min<int64_t>(kChunkUnits, units - k0));
      groups.template DecodeBeside<Rebuild::kPerRound>(rd, codes[b], static_cast<int64_t>(n) * C::kSlots,
                                                       pendingUnits, [&](int i) VOREL_INLINE { rebuild.Unit(i); });
      rebuild.Chunk(codes[b], g + k0 * S, n);
      pendingUnits = n;
    }
    for (int i = 0; i < pendingUnits; ++i) rebuild.Unit(i);
    rebuild.Finish(st);
  }

  // A chunk of groups waiting to be written out, in pieces (see RawChunks and CodedChunks).
  struct WriteOut {
    const Target& writer;
    unsigned char* row;
    int64_t rowUnits;
    int kPiece = PieceUnitsOf(writer, 32);
    int64_t k0 = 0;
    int n = 0, done = 0;
    const Sample* g = nullptr;

    void Start(int64_t from, int count, const Sample* groups) {
      k0 = from;
      n = count;
      done = 0;
      g = groups;
    }
    int Pieces() const { return (n - done + kPiece - 1) / kPiece; }
    [[gnu::noinline]] void Piece() {
      const int m = std::min(kPiece, n - done);
      if (m > 0) writer.Write(row, k0 + done, m, g + static_cast<int64_t>(done) * S, rowUnits);
      done += m;
    }
    void Finish() {
      if (done < n) writer.Write(row, k0 + done, n - done, g + static_cast<int64_t>(done) * S, rowUnits);
      done = n;
    }
  };

  void Remember(const Sample* g) {
    for (int c = 0; c < C::kChannels; ++c) {
      const int slot = UnitFacts<C>::kFirstSlot[static_cast<size_t>(c)];
      if (SlotPos<C, L>(slot) >= 0) first[static_cast<size_t>(c)] = g[SlotPos<C, L>(slot)];
    }
  }

  // Rows from the left into a writer that is handed its groups (not
  // kDirect) go by chunks on the stack, each with one unit before it and
  // one after it for the writers that filter across units: a chunk's
  // groups hold units k0 - 1 .. k0 + n, the first and the last taken from
  // its neighbours. Each chunk is written out a piece at a time beside the
  // work on the chunks after it (the writing and the lookups wait on
  // different things).
  static constexpr int kChunkGroups = (kChunkUnits + 2) * S;
  // The next chunk's groups g take the last two units of the chunk before
  // (its n units and the one after them) as units -1 and 0.
  static void TakeNeighbours(Sample* g, const Sample* before, int n) {
    std::memcpy(g - S, before + (n - 1) * S, sizeof(Sample) * S);
    std::memcpy(g, before + n * S, sizeof(Sample) * S);
  }

  // A raw row: each chunk's samples taken, then the chunk before it written.
  void RawChunks(BitReader& rd, unsigned char* row) {
    Sample buf[2][kChunkGroups];
    WriteOut out{target, row, units};
    int have = 0;
    for (int64_t k0 = 0, b = 0; k0 < units; b ^= 1) {
      const int n = static_cast<int>(std::min<int64_t>(kChunkUnits, units - k0));
      const bool more = k0 + n < units;
      Sample* g = buf[b] + S;
      if (have > 0) TakeNeighbours(g, out.g, out.n);
      TakeRawUnits<C, L>(rd, g + have * S, n + (more ? 1 : 0) - have, fill);
      out.Finish();
      if (k0 == 0) Remember(g);
      out.Start(k0, n, g);
      have = more ? 1 : 0;
      k0 += n;
    }
    out.Finish();
  }

  // A coded row, three chunks at once: the codes of chunk t decoded while
  // the units of chunk t - 1 are rebuilt from theirs (the row rebuild's
  // steps, as in CodedRow) and chunk t - 2 is written out, both beside the
  // lookups. The chain of predictions, the conversion and the lookups then
  // overlap instead of following one another.
  void CodedChunks(BitReader& rd, unsigned char* row, RowPrediction& st) {
    Sample buf[3][kChunkGroups];
    Code codes[2][(kChunkUnits + 1) * C::kSlots + kCodeSlack];
    const auto groups = C::Groups();
    using Rebuild = RowRebuildOf<C, Target, false>;
    Rebuild rebuild(st, fill);
    WriteOut out{target, row, units};
    Sample* prev = nullptr;  // chunk t - 1's groups, being rebuilt
    int64_t prevK0 = 0;
    int prevN = 0, pendingUnits = 0;
    int have = 0;
    // Chunk t - 1 rebuilt whole: its first unit remembered, and then it
    // waits to be written out.
    const auto rebuilt = [&] {
      if (prevK0 == 0) Remember(prev);
      out.Start(prevK0, prevN, prev);
    };
    for (int64_t k0 = 0, t = 0; k0 < units; ++t) {
      const int n = static_cast<int>(std::min<int64_t>(kChunkUnits, units - k0));
      const bool more = k0 + n < units;
      Sample* g = buf[t % 3] + S;
      Code* c = codes[t & 1];
      const int count = n + (more ? 1 : 0) - have;
      // The pieces spread evenly over the units' steps.
      const int sides = pendingUnits, pieces = out.Pieces();
      int due = 0;
      groups.template DecodeBeside<Rebuild::kPerRound>(rd, c, static_cast<int64_t>(count) * C::kSlots, sides,
                                                       [&](int i) VOREL_INLINE {
                                                         due += pieces;
                                                         if (due >= sides) {
                                                           due -= sides;
                                                           out.Piece();
                                                         }
                                                         rebuild.Unit(i);
                                                       });
      out.Finish();
      rebuild.Chunk(c, g + have * S, count);
      if (prev != nullptr) {  // a chunk after another takes its last two units
        TakeNeighbours(g, prev, prevN);
        rebuilt();
      }
      prev = g;
      prevK0 = k0;
      prevN = n;
      pendingUnits = count;
      have = more ? 1 : 0;
      k0 += n;
    }
    if (prev != nullptr) {
      for (int i = 0; i < pendingUnits; ++i) rebuild.Unit(i);
      rebuild.Finish(st);
      out.Finish();
      rebuilt();
      out.Finish();
    }
  }

  // Rows rebuilt a band at a time (RebuildsBands): the band being filled,
  // after the row above it, and the full band being rebuilt.
  static constexpr bool kBands = RebuildsBands<C, Target>;
  struct NoBand {};
  using Band = decltype([] {
    if constexpr (kBands) {
      return typename Target::template RowsFromAbove<C>{};
    } else {
      return NoBand{};
    }
  }());
  // The band's codes where its groups keep only some samples: in rows
  // allocated for the frame, the band rebuilt into the destination rows.
  static constexpr bool kSomeSamples = kBands && Target::kDirect && S != C::kSlots;
  // Where the band's codes go: the destination rows themselves, or rows
  // allocated for the frame.
  static constexpr bool kCodesInPlace = Target::kDirect && !kSomeSamples;
  std::array<Sample*, kMaxBandRows + 1> band{};  // band[0]: the row above, rebuilt
  std::array<bool, kMaxBandRows + 1> bandRaw{};
  int bandRows = 0;
  Band rebuilding{};
  bool bands = false;  // this frame's rows after the first go by bands

  // Where the band's codes are not the destination rows, the rows of
  // three bands, the one filling, the one being rebuilt and the one being
  // written out (where the target writes its groups elsewhere), each row of
  // whole 16-byte blocks.
  static constexpr int kBandStores = 3;
  std::unique_ptr<Sample[]> bandStore{};
  int64_t bandStride = 0;
  int bandSlot = 0;  // the band filling's
  std::array<unsigned char*, kMaxBandRows + 1> bandDest{};     // the destination rows of the band filling
  std::array<unsigned char*, kMaxBandRows + 1> rebuiltDest{};  // of the band being rebuilt
  static constexpr int64_t kMaxBandStore = int64_t{16} << 20;

  // The band rebuilt last, written out a piece of a row at a time beside
  // the lookups of the rows that fill the next band (the writing and the
  // lookups wait on different things).
  const int kBandPiece = 2 * PieceUnitsOf(target, 32);  // a piece takes the place of a tile's steps
  std::array<const Sample*, kMaxBandRows + 1> outRows{};
  std::array<unsigned char*, kMaxBandRows + 1> outDest{};
  int outCount = 0;    // rows 1 .. outCount to write
  int outRow = 1;      // the row written next, from unit outDone
  int64_t outDone = 0;
  int64_t OutPieces() const {
    if (outRow > outCount) return 0;
    const int64_t perRow = (units + kBandPiece - 1) / kBandPiece;
    return (outCount - outRow + 1) * perRow - outDone / kBandPiece;
  }
  [[gnu::noinline]] void OutPiece() {
    if (outRow > outCount) return;
    const int m = static_cast<int>(std::min<int64_t>(kBandPiece, units - outDone));
    const size_t r = static_cast<size_t>(outRow);
    target.Write(outDest[r], outDone, m, outRows[r] + outDone * S, units);
    outDone += m;
    if (outDone == units) {
      ++outRow;
      outDone = 0;
    }
  }
  void FinishOut() {
    while (outRow <= outCount) OutPiece();
    outCount = 0;
    outRow = 1;
  }

  // Whether this frame's rows after the first go by bands: always where the
  // codes go into the destination rows, else where the band rows can be had.
  bool BandsFit() {
    if constexpr (kCodesInPlace) {
      return true;
    } else {
      bandStride = (units * C::kSlots * static_cast<int64_t>(sizeof(Sample)) + 15) / 16 * 16;
      const int64_t bytes = kBandStores * Band::kRows * bandStride;
      if (bytes > kMaxBandStore) return false;
      bandStore.reset(new (std::nothrow) Sample[static_cast<size_t>(bytes) / sizeof(Sample)]);
      return bandStore != nullptr;
    }
  }
  // Row k (1 ..) of the band filling.
  Sample* BandRow(int k) const {
    return bandStore.get() + (static_cast<int64_t>(bandSlot) * Band::kRows + k - 1) * bandStride / static_cast<int64_t>(sizeof(Sample));
  }

  // The codes of a row's units into g, which holds exactly them (the last
  // units' go through a buffer with room for the decode's slack), and
  // `sides` steps of the band being rebuilt beside them.
  template <class Side>
  static void RowCodes(BitReader& rd, Code* g, int64_t units, int sides, Side&& side) {
    constexpr int64_t kTail = (kCodeSlack + C::kSlots - 1) / C::kSlots * C::kSlots;
    const int64_t codes = units * C::kSlots;
    const int64_t head = codes > kTail ? codes - kTail : 0;
    const auto groups = C::Groups();
    if (head > 0) {
      groups.template DecodeBeside<1>(rd, g, head, sides, side, SideSpacing(head, sides));
    } else {
      for (int i = 0; i < sides; ++i) side(i);
    }
    Code tail[kTail + kCodeSlack];
    groups.Decode(rd, tail, codes - head);
    std::memcpy(g + head, tail, sizeof(Code) * static_cast<size_t>(codes - head));
  }

  // The band just rebuilt: its last row kept, for the band below it, and
  // its rows to be written out (the band written out before it done first).
  void Deliver(Sample* const* rows, int count) {
    if constexpr (!Target::kDirect) {
      FinishOut();
      Band::KeepAbove(kept, rows[count], units);
      for (int k = 1; k <= count; ++k) {
        outRows[static_cast<size_t>(k)] = rows[k];
        outDest[static_cast<size_t>(k)] = rebuiltDest[static_cast<size_t>(k)];
      }
      outCount = count;
    }
  }

  // A band full (or the rows left at the frame's end) to be rebuilt.
  void StartBand() {
    if constexpr (kSomeSamples) {
      std::array<Sample*, kMaxBandRows + 1> samples{};
      samples[0] = band[0];
      for (size_t k = 1; k <= static_cast<size_t>(bandRows); ++k) samples[k] = reinterpret_cast<Sample*>(bandDest[k]);
      rebuilding.Start(band.data(), samples.data(), bandRaw.data(), bandRows, units);
    } else {
      rebuilding.Start(band.data(), band.data(), bandRaw.data(), bandRows, units);
    }
    rebuiltDest = bandDest;
    band[0] = kSomeSamples ? reinterpret_cast<Sample*>(bandDest[static_cast<size_t>(bandRows)])
              : Target::kDirect ? band[static_cast<size_t>(bandRows)]
                                : kept;
    bandRows = 0;
    bandSlot = (bandSlot + 1) % kBandStores;
  }

  const Sample* lastRebuilt = nullptr;  // the last row of the band rebuilt last
  void FinishBand() {
    if (rebuilding.Rows() > 0) {
      rebuilding.Finish();
      lastRebuilt = rebuilding.RowList()[rebuilding.Rows()];
      Deliver(rebuilding.RowList(), rebuilding.Rows());
      rebuilding.Clear();
    }
  }

  // The rows still waiting, when the frame ends. The row buffer is left
  // holding the last row, as rows rebuilt one at a time leave it.
  void EndFrame() {
    if constexpr (kBands) {
      FinishBand();
      if (bandRows > 0) {
        StartBand();
        FinishBand();
      }
      if constexpr (!Target::kDirect) {
        FinishOut();
      } else if (lastRebuilt != nullptr) {
        std::memcpy(kept, lastRebuilt, sizeof(Sample) * static_cast<size_t>(units * S));
      }
    }
  }

  int64_t Decode(BitReader& rd, bool raw, unsigned char* row, int32_t y) {
    if constexpr (kBands) {
      static_assert(Band::kRows <= kMaxBandRows);
      if (y > 0 && bands) {
        Sample* g = kCodesInPlace ? reinterpret_cast<Sample*>(row) : BandRow(bandRows + 1);
        constexpr int kRows = Band::kRows;
        if (raw) {
          TakeRawUnits<C, SlotOrder<C>>(rd, g, static_cast<int>(std::min<int64_t>(units, INT32_MAX)), fill);
        } else {
          // The steps of the band being rebuilt, and the pieces of the one
          // being written out, spread over the rows that fill the next one.
          const int64_t rowsLeft = kRows - bandRows;
          const int64_t steps = (rebuilding.Steps() + rowsLeft - 1) / rowsLeft;
          const int64_t pieces = Target::kDirect ? 0 : (OutPieces() + rowsLeft - 1) / rowsLeft;
          const int sides = static_cast<int>(std::min<int64_t>(steps + pieces, INT32_MAX));
          int64_t due = 0;
          RowCodes(rd, g, units, sides, [&](int) VOREL_INLINE {
            if constexpr (!Target::kDirect) {
              due += pieces;
              if (due >= sides) {
                due -= sides;
                OutPiece();
                return;
              }
            }
            rebuilding.Step();
          });
        }
        ++bandRows;
        band[static_cast<size_t>(bandRows)] = g;
        bandRaw[static_cast<size_t>(bandRows)] = raw;
        bandDest[static_cast<size_t>(bandRows)] = row;
        if (bandRows == kRows) {
          FinishBand();
          StartBand();
        }
        return keptOffset + units * S * static_cast<int64_t>(sizeof(Sample));
      }
      if (y == 0) {
        bands = BandsFit();
        band[0] = Target::kDirect ? reinterpret_cast<Sample*>(row) : kept;
      }
    }
    if constexpr (kProgressive) {
      if (raw) {
        TakeRawUnits<C, L>(rd, kept, static_cast<int>(std::min<int64_t>(units, INT32_MAX)), fill);
      } else if (y == 0) {
        RowPrediction st = RowStartState<C>(false, first);
        CodedRow<false>(rd, kept, st);
      } else {
        Remember(kept);
        RowPrediction st;
        st.left = first;
        st.ul = first;
        CodedRow<true>(rd, kept, st);
      }
      target.Write(row, 0, static_cast<int>(units), kept, units);
      if constexpr (kBands && !Target::kDirect) {
        if (bands) Band::KeepAbove(kept, kept, units);
      }
      return keptOffset + units * S * static_cast<int64_t>(sizeof(Sample));
    } else {
      RowPrediction st = RowStartState<C>(C::kRowStartFromAbove && y > 0, first);
      if constexpr (Target::kDirect) {
        Sample* g = reinterpret_cast<Sample*>(row);
        if (raw) {
          TakeRawUnits<C, L>(rd, g, static_cast<int>(std::min<int64_t>(units, INT32_MAX)), fill);
        } else {
          CodedRow<false>(rd, g, st);
        }
        Remember(g);
      } else if (raw) {
        RawChunks(rd, row);
      } else {
        CodedChunks(rd, row, st);
      }
      return 0;
    }
  }
};

// Where the kept row starts inside rowBuffer: at the first 4-byte boundary.
inline int64_t KeptRowOffset(const void* rowBuffer) {
  return static_cast<int64_t>((0u - reinterpret_cast<uintptr_t>(rowBuffer)) & 3u);
}

// Converting routes: a decoder into a layout its groups are not (the
// target is not kDirect) runs the rows of its coding into groups and hands
// each piece of them to the target's writer through a pointer, so that the
// rows, the chunk and band loops and the frame are instantiated once per
// coding and kind of groups, rebuild and bands, not once per pixel format,
// and the writer once per layout. A piece is 8 to 128 units (PieceUnits), so
// the call costs next to nothing beside it. The routes whose groups are
// the destination itself (kDirect: the native layouts and their vector
// routines) are instantiated whole, the rows rebuilt straight into the
// caller's rows.
template <class Sample>
using WriteFn = void (*)(const void* writer, unsigned char* row, int64_t k0, int n, const Sample* groups,
                         int64_t units);
template <class Target, class Sample>
void WriteThrough(const void* writer, unsigned char* row, int64_t k0, int n, const Sample* groups, int64_t units) {
  static_cast<const Target*>(writer)->Write(row, k0, n, groups, units);
}

// The bands a target rebuilds its rows from above in, or NoBands.
struct NoBands {};
template <class C, class Target>
struct BandsChoice {
  using type = NoBands;
};
template <class C, class Target>
  requires requires { typename Target::template RowsFromAbove<C>; }
struct BandsChoice<C, Target> {
  using type = typename Target::template RowsFromAbove<C>;
};

// A writer behind a pointer, with the groups, rebuilds and bands of the
// target it stands for.
template <class Sample, class L, class LeftRebuild, class AboveRebuild, class Bands>
struct WriterTarget {
  using Layout = L;
  static constexpr bool kDirect = false;
  template <class U, class L2, bool kAbove>
  using RowRebuild = std::conditional_t<kAbove, AboveRebuild, LeftRebuild>;
  template <class U>
  using RowsFromAbove = Bands;

  const void* writer;
  WriteFn<Sample> write;
  Sample fill;
  int pieceUnits;

  Sample Fill() const { return fill; }
  void Write(unsigned char* row, int64_t k0, int n, const Sample* groups, int64_t units) const {
    write(writer, row, k0, n, groups, units);
  }
};

// The target a routine's rows run with: the target itself where its groups
// are the destination, else its writer behind a pointer.
template <class C, class Target>
struct KernelTargetChoice {
  using type = Target;
};
template <class C, class Target>
  requires(!Target::kDirect)
struct KernelTargetChoice<C, Target> {
  using type = WriterTarget<typename C::Sample, typename Target::Layout, RowRebuildOf<C, Target, false>,
                            RowRebuildOf<C, Target, true>, typename BandsChoice<C, Target>::type>;
};
template <class C, class Target>
using KernelTarget = typename KernelTargetChoice<C, Target>::type;

// The frame with the rows a decoder runs; `offset` is where its kept row
// starts in rowBuffer.
template <class C, class T>
[[gnu::noinline]] CodecStatus DecodeWith(const RoutineInfo& info, const T& target, const RoutineCall& c,
                                         int64_t offset, int64_t storedRowBytes) {
  typename C::Sample* kept = nullptr;
  if (C::kProgressive && c.rowBuffer != nullptr) {
    kept = reinterpret_cast<typename C::Sample*>(static_cast<unsigned char*>(c.rowBuffer) + offset);
  }
  DecodeRows<C, T> rows{target, UnitsOf<C>(c.width), kept, offset, target.Fill(), c.width};
  return DecodeFrame(info, rows, storedRowBytes, c);
}

template <class C, class Target>
struct Decoder : RoutineFacts<C, Target::kFormat, Direction::kDecode> {
  using Kernel = KernelTarget<C, Target>;
  using Rows = DecodeRows<C, Kernel>;
  using ShardKey = Rows;
  static int64_t RowBufferBytes(int32_t w) { return C::kProgressive ? Rows::RowBufferBytes(w) : 0; }

  // The frame with the rows of `target` (the routine's own, or a vector
  // routine's); `offset` is where its kept row starts in rowBuffer.
  static CodecStatus RunRows(const RoutineInfo& info, const Target& target, const RoutineCall& c, int64_t offset) {
    const int64_t stored = StoredRowBytes(Target::kFormat, c.width);
    if constexpr (Target::kDirect) {
      return DecodeWith<C, Target>(info, target, c, offset, stored);
    } else {
      const Kernel kernel{&target, &WriteThrough<Target, typename C::Sample>, target.Fill(), PieceUnits<Target>(32)};
      return DecodeWith<C, Kernel>(info, kernel, c, offset, stored);
    }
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
