// The frame every coding routine runs around its rows: argument check,
// start position and bound, the walk over the image rows, the per-row
// framing (raw-row flag, coded attempt, raw rewrite), the after-row tests
// and the end cursor.
//
// A family supplies a row codec with this shape:
//
//   struct Rows {
//     static constexpr bool kProgressive;     // decoders keep a row in rowBuffer
//     int64_t Bound(int32_t width, int32_t height) const;      // coded-size bound B
//     int64_t RowBufferBytes(int32_t width) const;             // progressive decoders
//     (B is the size query's 32-bit answer; the row buffer -1 for a width
//     whose row-buffer query wraps: see core/size32.h)
//     // encoders
//     void Code(BitWriter&, const unsigned char* row, const unsigned char* above, int32_t y);
//     void Raw(BitWriter&, const unsigned char* row, int32_t y);
//     bool TooLong(int64_t words, int64_t codeBits, int32_t width, RawRule) const;
//     // decoders; returns the bytes put into the kept row (0 when none),
//     // or -1 for a damaged row
//     int64_t Decode(BitReader&, bool raw, unsigned char* row, int32_t y);
//   };
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/bitio.h"
#include "core/checks.h"
#include "core/codec_api.h"
#include "core/routine.h"

namespace vorel {

// The image walk: rows top first, each `rowBytes` after the one before, and
// the span that the start of the next row must stay in.
struct ImageWalk {
  uintptr_t first;
  uintptr_t lower;
  uintptr_t upper;
  intptr_t step;

  static ImageWalk Make(const void* baseAddr, int32_t height, int32_t rowBytes) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(baseAddr);
    const uintptr_t r = rowBytes < 0 ? static_cast<uintptr_t>(-static_cast<int64_t>(rowBytes))
                                     : static_cast<uintptr_t>(rowBytes);
    ImageWalk w;
    w.step = rowBytes;
    if (rowBytes >= 0) {
      w.first = base;
      w.lower = base + r;
      w.upper = base + static_cast<uintptr_t>(height) * r;
    } else {
      w.first = base + static_cast<uintptr_t>(height - 1) * r;
      w.lower = base - r;
      w.upper = base + static_cast<uintptr_t>(static_cast<intptr_t>(height) - 2) * r;
    }
    return w;
  }
  uintptr_t Row(int32_t y) const { return first + static_cast<uintptr_t>(static_cast<intptr_t>(y) * step); }
  // The start of the row after `rowStart` would leave the image.
  bool NextOutside(uintptr_t rowStart) const {
    const uintptr_t p = rowStart + static_cast<uintptr_t>(step);
    return p < lower || p > upper;
  }
};

// Which rows an encoder writes raw.
enum class RawRule {
  kWords,  // the coding's own threshold on completed words
  kBits,   // raw whenever the coded row has more bits than the raw row
};

// The routine's identity and its check numbers.
struct RoutineInfo {
  const char* name;
  int32_t bitsPerPixel;
  uint32_t alignMask;
  CheckKind check;
};

// Status and end cursor of one encoding attempt.
template <class Rows>
CodecStatus EncodePass(const RoutineInfo& info, Rows& rows, RawRule rule, const ImageWalk& walk,
                       const StreamSpan& span, int32_t width, int32_t height, Cursor& cursor, void* codedBuffer,
                       CodecStatus result) {
  BitWriter w(codedBuffer, span);
  // After a row, and before a row is rewritten raw: the next source row must
  // lie in the image, then the output within the bound.
  const auto rowFault = [&](uintptr_t row) -> CodecStatus {
    if (walk.NextOutside(row)) return kVorelSourceRow;
    if (span.Passed(w.word())) return kVorelCodedBoundExceeded;
    return kVorelOk;
  };
  for (int32_t y = 0; y < height; ++y) {
    const uintptr_t row = walk.Row(y);
    const unsigned char* above = y > 0 ? reinterpret_cast<const unsigned char*>(walk.Row(y - 1)) : nullptr;
    const BitWriter::Mark start = w.mark();
    w.Put(0u, 1);
    rows.Code(w, reinterpret_cast<const unsigned char*>(row), above, y);
    const int64_t words = w.word() - start.word;
    const int64_t codeBits = (w.word() - start.word) * 32 + w.used() - start.used - 1;
    if (rows.TooLong(words, codeBits, width, rule)) {
      if (const CodecStatus f = rowFault(row)) {
        result = Vf(info.name, f);
        break;
      }
      w.rewind(start);
      w.Put(0x80000000u, 1);
      rows.Raw(w, reinterpret_cast<const unsigned char*>(row), y);
    }
    if (const CodecStatus f = rowFault(row)) {
      result = Vf(info.name, f);
      break;
    }
  }
  cursor = w.Finish(cursor);
  return result;
}

// The start of every routine: its argument check, then the bound and the
// cursor. `status` is the check's result (0 or a warning 16..20) unless
// `refused`, in which case it is returned at once with nothing read or
// written. The bound is the coding's size query's answer at every size,
// also where that answer has wrapped modulo 2^32: a frame that does not fit
// in it stops with 1 (encoders) or 4 (decoders). A start cursor from which
// the frame's words or its end cursor could leave the 32-bit range is
// refused with 10 (CursorHolds).
struct FrameStart {
  CodecStatus status;
  bool refused;
  Cursor cursor;
  StreamSpan span;
  ImageWalk walk;
};

template <class Rows>
FrameStart StartFrame(const RoutineInfo& info, const Rows& rows, int64_t storedRowBytes, const RoutineCall& c) {
  FrameStart f{};
  f.status = RunCheck(info.check, info.bitsPerPixel, info.alignMask, c.width, c.height, c.rowBytes, c.baseAddr,
                      c.wordPos, c.bitPos, c.codedBuffer, c.rowBuffer, storedRowBytes);
  f.refused = f.status >= 1 && f.status <= 15;
  if (f.refused) return f;
  const int64_t bound = rows.Bound(c.width, c.height);
  f.cursor = LoadCursor(c.wordPos, c.bitPos);
  if (!CursorHolds(f.cursor.wordPos, f.cursor.bitPos, bound, c.width)) {
    f.status = kVorelBadRowBytes;
    f.refused = true;
    return f;
  }
  f.span = StreamSpan::Make(f.cursor.wordPos, f.cursor.bitPos, bound);
  f.walk = ImageWalk::Make(c.baseAddr, c.height, c.rowBytes);
  return f;
}

// The frame of every encode routine. A frame that the coding's own raw-row
// threshold cannot fit in the bound is coded again with the bit rule, which
// always fits; frames that fit stay exactly as the threshold makes them.
template <class Rows>
CodecStatus EncodeFrame(const RoutineInfo& info, Rows& rows, int64_t storedRowBytes, const RoutineCall& c) {
  const FrameStart f = StartFrame(info, rows, storedRowBytes, c);
  if (f.refused) return f.status;
  Cursor end = f.cursor;
  CodecStatus s =
      EncodePass(info, rows, RawRule::kWords, f.walk, f.span, c.width, c.height, end, c.codedBuffer, f.status);
  if (s == kVorelCodedBoundExceeded) {
    end = f.cursor;
    s = EncodePass(info, rows, RawRule::kBits, f.walk, f.span, c.width, c.height, end, c.codedBuffer, f.status);
  }
  StoreCursor(c.wordPos, c.bitPos, end);
  return s;
}

// The window a decoder reads, in the frame of the stream as the caller laid
// it out. An entry point that realigned the buffer (moved it back to a word
// boundary and added the bits to bitPos) passes those bits as
// `codedSkewBits`: the window then covers exactly the bytes it covers in an
// aligned copy of the buffer, and nothing before the caller's buffer is read,
// while the cursor keeps counting from the realigned start.
struct DecodeWindow {
  StreamSpan span;          // the aligned-copy span: bound tests are made here
  const unsigned char* base;  // the caller's own buffer
  int64_t skewBits;         // realigned position minus caller's position
  int64_t endByte;          // the first byte of the caller's buffer not read

  static DecodeWindow Make(const Cursor& cursor, int64_t bound, const void* codedBuffer, int32_t skewBits,
                           int64_t codedBytes = -1) {
    DecodeWindow d;
    // The caller's bitPos is the realigned one less the skew; in 64 bits,
    // as a bitPos near 2^32 may have taken the skew past it.
    const int64_t bits = static_cast<int64_t>(cursor.bitPos) - skewBits;
    const int64_t startBits = static_cast<int64_t>(cursor.wordPos) * 32 + bits;
    d.span.startWord = startBits >> 5;
    d.span.startBit = static_cast<uint32_t>(startBits & 31);
    d.span.boundBytes = bound;
    d.span.limitWord = d.span.startWord + bound / 4;
    d.base = static_cast<const unsigned char*>(codedBuffer) + (skewBits >> 3);
    d.skewBits = skewBits;
    d.endByte = codedBytes >= 0 ? std::min(4 * d.span.limitWord, codedBytes) : 4 * d.span.limitWord;
    return d;
  }
  BitReader Reader() const { return BitReader(base, span.startWord * 32 + span.startBit, endByte); }
  // The end cursor, counted from the start the caller handed over.
  Cursor End(const Cursor& start, const BitReader& rd) const {
    return EndCursor(start, rd.positionBits() + skewBits);
  }
};

// The frame of every decode routine.
template <class Rows>
CodecStatus DecodeFrame(const RoutineInfo& info, Rows& rows, int64_t storedRowBytes, const RoutineCall& c,
                        CodecStatus rowFault = kVorelDestinationRow) {
  const FrameStart f = StartFrame(info, rows, storedRowBytes, c);
  if (f.refused) return f.status;
  // A progressive decoder refuses, as the bound, a width whose row-buffer
  // query wraps.
  const int64_t keptLimit = Rows::kProgressive ? rows.RowBufferBytes(c.width) : 0;
  if (keptLimit < 0) return kVorelBadRowBytes;
  CodecStatus r = f.status;
  const DecodeWindow window =
      DecodeWindow::Make(f.cursor, f.span.boundBytes, c.codedBuffer, c.codedSkewBits, c.codedBytes);
  const StreamSpan& span = window.span;
  const ImageWalk& walk = f.walk;
  BitReader rd = window.Reader();
  for (int32_t y = 0; y < c.height; ++y) {
    const uintptr_t row = walk.Row(y);
    const bool raw = rd.Take(1) != 0;
    const int64_t kept = rows.Decode(rd, raw, reinterpret_cast<unsigned char*>(row), y);
    // A negative result marks a row the decoder found damaged: the frame
    // stops with status 4 once the row's other tests have passed.
    if (Rows::kProgressive && kept > keptLimit) {
      r = Vf(info.name, kVorelRowBufferOverflow);
      break;
    }
    if (walk.NextOutside(row)) {
      r = Vf(info.name, rowFault);
      break;
    }
    if (kept < 0 || span.Passed(rd.word())) {
      r = Vf(info.name, kVorelReadBoundExceeded);
      break;
    }
  }
  // Rows a decoder holds back (rows rebuilt several at a time) go out now.
  if constexpr (requires { rows.EndFrame(); }) rows.EndFrame();
  StoreCursor(c.wordPos, c.bitPos, window.End(f.cursor, rd));
  return r;
}

}  // namespace vorel
