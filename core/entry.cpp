// Shared steps of the encode, decode and verify-decode entry points, and the
// entry points of every family.
#include "core/entry.h"

#include "core/bitio.h"
#include "core/checks.h"

namespace vorel {

// Encoding picks a coding for the pixel format, writes a frame header at the caller's cursor and
// hands the rows to a routine found by format and coding. Decoding reads that header back, judges
// it by a HeaderRule and then chooses between a vector and a scalar routine. FamilyDecode and
// FamilyRedecode differ only in the rule they build. The state shared by these steps is the
// caller's wordPos and bitPos: the moved cursor must be stored before a routine runs, because the
// routine loads its start position from the same pointers.
CodecStatus NullCursor(const int32_t* wordPos, const uint32_t* bitPos, const void* codedBuffer) {
  if (wordPos == nullptr) return kVorelNullWordPos;
  if (bitPos == nullptr) return kVorelNullBitPos;
  if (codedBuffer == nullptr) return kVorelNullCodedBuffer;
  return kVorelOk;
}

bool RowsCursorHolds(int32_t wordPos, uint32_t rowsBitPos, CodingFormat coding, const RoutineCall& call) {
  const FamilyDescription* family = FamilyOf(coding);
  // An unknown coding or a size below 1 has no bound to test, so it passes here and later steps
  // choose the status.
  if (family == nullptr || call.width < 1 || call.height < 1) return true;
  // Every routine of a coding keeps to its family's size query's answer for
  // it; codingIndex 0 and 1 answer for the codings with and without alpha.
  const int64_t bound = family->codingBufferSize(FindCoding(coding)->alpha ? 0 : 1, call.width, call.height);
  // The sum is made in 64 bits, so a wordPos near the int32 maximum cannot wrap before CursorHolds
  // tests it.
  return CursorHolds(int64_t{wordPos} + kFrameHeaderWords, rowsBitPos, bound, call.width);
}

CodecStatus EncodeWithHeader(PixelFormat format, CodingFormat coding, const RoutineCall& call) {
  if (coding == 0) return kVorelUnsupported;
  Cursor cursor = LoadCursor(call.wordPos, call.bitPos);
  // Both range tests come before the header is written, so a refused cursor leaves the buffer and
  // the caller's position untouched.
  if (!FrameHeaderHolds(cursor.wordPos) || !RowsCursorHolds(cursor.wordPos, cursor.bitPos, coding, call))
    return kVorelBadRowBytes;
  WriteFrameHeader(call.codedBuffer, cursor.wordPos, coding);
  cursor.wordPos = PastFrameHeader(cursor.wordPos);
  StoreCursor(call.wordPos, call.bitPos, cursor);
  const RoutineEntry* routine = FindRoutine(Direction::kEncode, format, coding, false);
  return routine != nullptr ? routine->call(call) : kVorelUnsupported;
}

namespace {

uint64_t AbsoluteStride(int32_t rowBytes) {
  // Widening comes before the negation, as the int32 minimum has no positive int32 counterpart. A
  // rowBytes of -48 gives 48.
  return static_cast<uint64_t>(rowBytes < 0 ? -static_cast<int64_t>(rowBytes) : static_cast<int64_t>(rowBytes));
}

bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }

// Runs the check a vector routine would run, then decodes with the scalar one and merges the two
// statuses.
CodecStatus ScalarBehindVectorCheck(const PixelFormatInfo& f, const CodingInfo& c, const RoutineEntry& scalar,
                                    const RoutineCall& call) {
  const CheckKind kind = c.interlaced ? CheckKind::kPlain : CheckKind::kRowBufferStride16;
  const CodecStatus check =
      RunCheck(kind, CheckBitsPerPixel(f, c.alpha), CheckAlignMask(f, true), call.width, call.height,
               call.rowBytes, call.baseAddr, call.wordPos, call.bitPos, call.codedBuffer, call.rowBuffer,
               StoredRowBytes(f, call.width));
  // These statuses end the call before any row is decoded. The other warnings let the scalar
  // routine run.
  if ((check >= 1 && check <= 15) || check == kVorelMisalignedRowBytes) return check;
  // A warning is the vector routine's own: its check runs the tests in the
  // same order with its own masks, so it names the first that fails.
  const CodecStatus s = scalar.call(call);
  // The check's warning replaces only a clean result or a scalar warning. If the check warns and
  // the scalar routine stops with 4, the caller gets 4.
  const bool warning = s == kVorelOk || (s >= kVorelMisalignedBaseAddr && s <= kVorelMisalignedCodedBuffer);
  return warning && check != kVorelOk ? check : s;
}

}  // namespace

CodecStatus DecodeWithVectorChoice(PixelFormat format, CodingFormat coding, uint32_t decodeFlags,
                                   const RoutineCall& call) {
  const bool vectorAllowed = (decodeFlags & VOREL_DECODE_VECTOR_ALLOWED) != 0;
  const bool sseAvailable = (decodeFlags & VOREL_DECODE_SSE_AVAILABLE) != 0;
  const RoutineEntry* scalar = FindRoutine(Direction::kDecode, format, coding, false);
  // The stride's sign does not matter: -64 can take the vector path, while 100 leaves a remainder
  // of 4 and goes scalar. This test precedes the SSE one, so frames bound for scalar code never
  // need SSE.
  if (!HasVectorDecode(format, coding) || !vectorAllowed || AbsoluteStride(call.rowBytes) % 16 != 0) {
    return scalar != nullptr ? scalar->call(call) : kVorelUnsupported;
  }
  if (!sseAvailable) return kVorelUnsupported;
  const RoutineEntry* vector = FindRoutine(Direction::kDecode, format, coding, true);
  if (vector != nullptr && (!vector->needsAlignedBase || Aligned16(call.baseAddr)) &&
      (!vector->needsAlignedRowBuffer || Aligned16(call.rowBuffer))) {
    return vector->call(call);
  }
  const PixelFormatInfo* f = FindPixelFormat(format);
  const CodingInfo* c = FindCoding(coding);
  if (scalar == nullptr || f == nullptr || c == nullptr) return kVorelUnsupported;
  return ScalarBehindVectorCheck(*f, *c, *scalar, call);
}

CodingFormat FamilyCodingFor(const FamilyDescription& d, PixelFormat format, uint32_t codingFlags) {
  for (size_t i = 0; i < d.choiceCount; ++i) {
    // The first choice listed for a format wins. The 0 returned when none matches becomes status 7
    // in both EncodeWithHeader and TakeFrameHeader.
    if (d.choices[i].format == format) return ChosenCoding(d.choices[i], codingFlags);
  }
  return 0;
}

CodecStatus FamilyEncode(const FamilyDescription& d, PixelFormat format, uint32_t codingFlags,
                         const RoutineCall& call) {
  // This must come first, since EncodeWithHeader loads the cursor through these pointers.
  if (const CodecStatus s = NullCursor(call.wordPos, call.bitPos, call.codedBuffer)) return s;
  return EncodeWithHeader(format, FamilyCodingFor(d, format, codingFlags), call);
}

bool HeaderWithin(int32_t wordPos, int64_t codedBytes) {
  // A negative codedBytes means no limit. Otherwise the 20 header bytes must fit: wordPos 3 needs
  // at least 4 * 3 + 20 = 32 bytes.
  return codedBytes < 0 || (wordPos >= 0 && 4 * static_cast<int64_t>(wordPos) + kFrameHeaderBytes <= codedBytes);
}

namespace {

// The header step of DecodeWithHeader and StepOverFrameHeader; `decode`
// runs the frame's decode routine after an accepted header.
CodecStatus TakeFrameHeader(const HeaderRule& rule, PixelFormat format, uint32_t decodeFlags, RoutineCall call,
                            bool decode) {
  using Codings = HeaderRule::Codings;
  using StepOver = HeaderRule::StepOver;
  if (const CodecStatus s = NullCursor(call.wordPos, call.bitPos, call.codedBuffer)) return s;
  // Without this test, a header storing a coding of 0 would match an expected 0.
  if (rule.codings == Codings::kExactly && rule.expected == 0) return kVorelUnsupported;
  Cursor cursor = LoadCursor(call.wordPos, call.bitPos);
  if (!HeaderWithin(cursor.wordPos, call.codedBytes)) return kVorelUnsupported;
  if (!FrameHeaderHolds(cursor.wordPos)) return kVorelBadRowBytes;
  // The header sits at word wordPos of the buffer as passed, whatever bitPos
  // holds.
  const bool magicOk = FrameHeaderMagicOk(call.codedBuffer, cursor.wordPos, rule.takesAlternativeForms);
  const CodingFormat stored = FrameHeaderCoding(call.codedBuffer, cursor.wordPos);
  const CodingFormat coding = rule.codings == Codings::kExactly ? stored : JU(stored);
  bool itsCoding = true;
  if (rule.codings == Codings::kExactly) {
    itsCoding = coding == rule.expected;
  } else if (rule.codings == Codings::kFamilys) {
    const CodingInfo* c = FindCoding(coding);
    itsCoding = c != nullptr && c->family == rule.family->family;
  }
  // Returning here skips StoreCursor, so the caller's position stays as it was.
  if (!itsCoding && rule.refusesOtherCodingAtOnce) return kVorelUnsupported;
  const Realigned r = rule.realigns ? RealignCodedBuffer(call.codedBuffer, cursor.bitPos)
                                     : Realigned{call.codedBuffer, cursor.bitPos, 0};
  const bool accepted = itsCoding && magicOk;
  const bool decoded = accepted && decode;
  // The rows start from the realigned bitPos, which may be larger than the caller's, so that is
  // the one tested.
  if (decoded && !RowsCursorHolds(cursor.wordPos, r.bitPos, coding, call)) return kVorelBadRowBytes;
  // Take a header with a coding the rule takes but a bad magic: kWhenItsCoding and kAlways step
  // over it, kWhenAccepted does not.
  const bool step = rule.stepsOver == StepOver::kAlways || (rule.stepsOver == StepOver::kWhenItsCoding && itsCoding) ||
                    (rule.stepsOver == StepOver::kWhenAccepted && accepted);
  if (step) cursor.wordPos = PastFrameHeader(cursor.wordPos);
  cursor.bitPos = r.bitPos;
  // The realigned bitPos is stored even when the header is refused.
  StoreCursor(call.wordPos, call.bitPos, cursor);
  if (!decoded) return kVorelUnsupported;
  // Buffer, skew and stored bitPos must change together. For a buffer moved back 3 bytes, bitPos
  // has grown by 24, and DecodeWindow uses the skew of 24 to find the caller's own first byte
  // again.
  call.codedBuffer = const_cast<void*>(r.buffer);
  call.codedSkewBits = r.skewBits;
  return DecodeWithVectorChoice(format, coding, decodeFlags, call);
}

}  // namespace

CodecStatus DecodeWithHeader(const HeaderRule& rule, PixelFormat format, uint32_t decodeFlags, RoutineCall call) {
  return TakeFrameHeader(rule, format, decodeFlags, call, true);
}

CodecStatus StepOverFrameHeader(const HeaderRule& rule, RoutineCall call) {
  // The zero format and flags are never used, because the call returns before the routine choice.
  return TakeFrameHeader(rule, 0, 0, call, false);
}

// The family's decoder takes its own codings in the header's forms its
// description allows; the cursor steps over the header of one of them even
// when its other bytes are refused. The verify-decoder takes only the
// written form holding exactly the coding its encoder chooses, and uses the
// buffer as given.
CodecStatus FamilyDecode(const FamilyDescription& d, PixelFormat format, uint32_t decodeFlags, RoutineCall call) {
  const HeaderRule rule{.codings = HeaderRule::Codings::kFamilys,
                        .family = &d,
                        .takesAlternativeForms = d.lenientHeader,
                        .realigns = true,
                        .refusesOtherCodingAtOnce = !d.realignForeignCoding,
                        .stepsOver = HeaderRule::StepOver::kWhenItsCoding};
  return DecodeWithHeader(rule, format, decodeFlags, call);
}

CodecStatus FamilyRedecode(const FamilyDescription& d, PixelFormat format, uint32_t codingFlags,
                           uint32_t decodeFlags, const RoutineCall& call) {
  // A different coding has already ended the call, so kAlways matters only for the expected coding
  // under a refused magic: the cursor still moves past that header.
  const HeaderRule rule{.codings = HeaderRule::Codings::kExactly,
                        .expected = FamilyCodingFor(d, format, codingFlags),
                        .refusesOtherCodingAtOnce = true,
                        .stepsOver = HeaderRule::StepOver::kAlways};
  return DecodeWithHeader(rule, format, decodeFlags, call);
}

}  // namespace vorel
