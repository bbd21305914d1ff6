// Main job: every encode routine built, on a photograph and the built-in
// frames, decoded again by the scalar and vector decoders of its coding and
// pixel format and checked; then a short speed comparison of every coding
// against memcpy, lz4 and zstd -1 (and QOI and JPEG-LS on the layouts they
// take, where built) on the same frames.
//
//   vorel_demo [--photos DIR]
//
// DIR holds the photographs scripts/photos.sh writes (default: photos/ in
// the build directory). The exit status is non-zero when any check fails.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sched.h>

#include "bench/compressors.h"
#include "bench/harness.h"
#include "core/codec_api.h"

namespace {

using namespace vorel;
using namespace vorel::bench;
using Clock = std::chrono::steady_clock;

constexpr double kTotalSeconds = 10.0;  // time for repeated timing runs, shared by all rows
constexpr double kRepeatUntil = 25.0;   // seconds after which every row is timed once
constexpr int kMaxRepetitions = 5;

// Tolerance of a converting path, in 8-bit sample steps: conversions round
// on the way there and back, and chroma is resampled (at a sharp edge the
// filters of two families may differ by a few steps more); a wrong matrix,
// swapped or shifted samples, a wrong range or a reference that lost half
// the chroma land outside it.
constexpr double kMeanLimit = 1.0;
constexpr double kShareOver3Limit = 0.01;
constexpr double kMaxLimit = 16.0;

// Best time of a few runs of `run`, within `budget` seconds after the first;
// with `warm`, one untimed run first (buffers allocated and touched).
template <class F>
double BestSeconds(F&& run, double budget, bool warm = false) {
  if (warm) run();
  double best = 1e30;
  const Clock::time_point start = Clock::now();
  for (int rep = 0; rep < kMaxRepetitions; ++rep) {
    const Clock::time_point t0 = Clock::now();
    run();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    if (std::chrono::duration<double>(Clock::now() - start).count() > budget) break;
  }
  return best;
}

// A frame the demo runs: its name, its master (R'G'B') and whether it is noise.
struct Source {
  std::string name;
  FrameSet set;
};

enum class Verdict { kExact, kClose, kNotVerified, kFailed, kSkipped };

struct Row {
  std::string coding, format, frame, check;
  double ratio = 0, encode = 0, decode = 0, vector = 0;
  Verdict verdict = Verdict::kFailed;
  bool colourOnly = false;  // exact or close in colour; the layout's alpha is not compared
  double largest = 0;       // a close row's largest difference
};

// A coding as core/codec_api.h names it: its four stored bytes as
// characters (" rGB"), or, for the 10-bit codings whose bytes are not all
// characters, the header's name and the bytes (YCbCr10bv422i A2 59 52 79).
std::string CodingName(CodingFormat c) {
  bool characters = true;
  for (int i = 0; i < 4; ++i) {
    const unsigned byte = (c >> (8 * i)) & 0xFFu;
    characters = characters && byte >= 0x20 && byte < 0x7F;
  }
  if (characters) return "\"" + CodingTag(c) + "\"";
  char bytes[16];
  std::snprintf(bytes, sizeof bytes, "%02X %02X %02X %02X", c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu,
                (c >> 24) & 0xFFu);
  return CodingText(c) + " " + bytes;
}

// "1 thread", "6 threads".
std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

void PrintRow(const Row& r) {
  auto speed = [](double v) {
    char buf[16];
    if (v > 0) {
      std::snprintf(buf, sizeof buf, "%9.1f", v);
    } else {
      std::snprintf(buf, sizeof buf, "%9s", "-");
    }
    return std::string(buf);
  };
  char ratio[16];
  if (r.ratio > 0) {
    std::snprintf(ratio, sizeof ratio, "%6.2f", r.ratio);
  } else {
    std::snprintf(ratio, sizeof ratio, "%6s", "-");
  }
  std::printf("%-25s %-6s %-12s %s %s %s %s  %s\n", r.coding.c_str(), r.format.c_str(), r.frame.c_str(), ratio,
              speed(r.encode).c_str(), speed(r.decode).c_str(), speed(r.vector).c_str(), r.check.c_str());
  std::fflush(stdout);
}

std::string DistanceText(const SampleDistance& d) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "max %.1f, mean %.2f, %.3f%% over 3", d.maxDiff, d.Mean(), 100 * d.ShareOver(3));
  return buf;
}

bool Close(const SampleDistance& d) {
  return d.comparable && d.maxDiff <= kMaxLimit && d.Mean() <= kMeanLimit && d.ShareOver(3) <= kShareOver3Limit;
}

// Whether a coding's conversions of a layout must be exact: the coding keeps
// every chroma sample in 8-bit samples, and the layout holds every one in
// 8-bit samples of full-range R'G'B' or of Y'CbCr. Nothing is resampled or
// rescaled on the way, so another family's conversion of the same samples
// rounds them alike (a 10-bit coding converts at its own precision).
bool ExactOnly(CodingFormat coding, PixelFormat format) {
  const PixelFormatInfo* f = FindPixelFormat(format);
  const CodingTraits t = TraitsOf(coding);
  return t.chroma != ChromaSampling::k422 && t.bits == 8 && f != nullptr && f->chroma != ChromaSampling::k422 &&
         f->codeBits == 8 && (f->model == ColourModel::kYCbCr || f->range == SampleRange::kFull);
}

// The layouts that hold a coding's own samples in fields of another width:
// the coding's colour model, chroma sampling and convention, integer fields,
// and a working precision for the coding's kind (core/pixel_formats.h) equal
// to the coding's bits B. Decoding into such a layout writes each code c of
// the coding's native decode into its W-bit field as c << (W - B), or as
// c >> (B - W) into a narrower field; encoding from it reads each field's
// top B bits (from a narrower field, its value << (B - W)). Alpha follows
// the same rule: these layouts keep the alpha convention of the coding.
bool HoldsShifted(CodingFormat coding, PixelFormat format) {
  const CodingTraits t = TraitsOf(coding);
  const PixelFormatInfo* f = FindPixelFormat(format);
  if (!t.known || f == nullptr || f->model != t.model || f->chroma != t.chroma || f->range != t.range ||
      !(test::detail::HasIntegerFields(*f) || f->unit == PixelUnit::kGroup6)) {
    return false;
  }
  const bool rgb = t.model == ColourModel::kRGB;
  const CodingKind kind = t.bits == 8 ? (rgb ? CodingKind::kRGB8 : CodingKind::kYCbCr8)
                                      : (rgb ? CodingKind::kRGB10 : CodingKind::kYCbCr10);
  return WorkingPrecision(*f, kind) == t.bits;
}

// A field's value as a code of `bits` bits and back. "Y216" is read whole
// (its top two bits included) and clamped to the video limits, 1..254 at 8
// bits and 4..1019 at 10.
std::pair<uint32_t, uint32_t> Y216Limits(int bits) {
  const uint32_t step = 1u << (bits - 8);
  return {step, (1u << bits) - step - 1};
}
uint32_t CodeOf(const PixelFormatInfo& f, uint32_t field, int bits) {
  const int w = f.codeBits;
  const uint32_t code = w >= bits ? field >> (w - bits) : field << (bits - w);
  if (f.code != pf::kY216) return code;
  const auto [low, high] = Y216Limits(bits);
  return std::clamp(code, low, high);
}
uint32_t FieldOf(const PixelFormatInfo& f, uint32_t code, int bits) {
  const int w = f.codeBits;
  return w >= bits ? code << (w - bits) : code >> (bits - w);
}

// Visits the sample fields of an image in one order for every layout of a
// kind: per pixel R' G' B' or Y' Cb Cr, then alpha when `alpha` and the
// layout has it; per pair Cb Y'0 Cr Y'1 (the order of "v210"'s samples).
// visit(f, p, i, isAlpha): the field at place i of the unit at p, or for
// "v210" sample i of the row at p.
template <class Im, class Visit>
void ForEachField(Im& im, bool alpha, Visit&& visit) {
  const PixelFormatInfo& f = *FindPixelFormat(im.format);
  const SamplePlaces& p = f.places;
  const std::vector<int> colour = f.model == ColourModel::kRGB ? std::vector<int>{p.r, p.g, p.b}
                                  : f.unit == PixelUnit::kPair ? std::vector<int>{p.cb, p.y, p.cr, p.y1}
                                                               : std::vector<int>{p.y, p.cb, p.cr};
  const bool withAlpha = alpha && HasAlpha(f) && p.a >= 0;
  for (int32_t y = 0; y < im.height; ++y) {
    auto* row = im.Row(y);
    if (f.unit == PixelUnit::kGroup6) {
      for (int64_t s = 0; s < 4 * ((int64_t{im.width} + 1) / 2); ++s) visit(f, row, s, false);
      continue;
    }
    const int64_t units = im.StoredRowBytes() / f.unitBytes;
    for (int64_t k = 0; k < units; ++k) {
      auto* unit = row + k * f.unitBytes;
      for (int at : colour) visit(f, unit, at, false);
      if (withAlpha) visit(f, unit, p.a, true);
    }
  }
}

// The samples of an image as codes of `bits` bits (alpha when asked).
struct Codes {
  std::vector<uint32_t> colour, alpha;
};

Codes CodesOf(const Image& im, int bits, bool alpha) {
  Codes c;
  ForEachField(im, alpha, [&](const PixelFormatInfo& f, const uint8_t* p, int64_t i, bool isAlpha) {
    const uint32_t field = f.unit == PixelUnit::kGroup6 ? pix::V210ReadSample10(p, i)
                                                       : test::detail::FieldCode(f, p, static_cast<int>(i));
    (isAlpha ? c.alpha : c.colour).push_back(CodeOf(f, field, bits));
  });
  return c;
}

// An image of `format` holding the codes (alpha when they have it); every
// other bit zero.
Image ImageOf(PixelFormat format, int32_t width, int32_t height, const Codes& c, int bits) {
  Image im = MakeImage(format, width, height);
  size_t colour = 0, alpha = 0;
  ForEachField(im, !c.alpha.empty(), [&](const PixelFormatInfo& f, uint8_t* p, int64_t i, bool isAlpha) {
    const uint32_t field = FieldOf(f, isAlpha ? c.alpha[alpha++] : c.colour[colour++], bits);
    if (f.unit == PixelUnit::kGroup6) {
      pix::V210WriteSample(p, i, field);
    } else {
      test::detail::SetFieldCode(f, p, static_cast<int>(i), field);
    }
  });
  return im;
}

// The largest difference between two lists of codes (of one length).
uint32_t LargestDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  uint32_t most = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) most = std::max(most, a[i] > b[i] ? a[i] - b[i] : b[i] - a[i]);
  return most;
}

// A scalar decoder of the coding into a layout with alpha that holds its
// samples shifted, other than `format` and with fields of at least the
// coding's bits (so it holds every alpha code); one native to the coding
// first.
const Routine* AlphaDecoderOf(CodingFormat coding, PixelFormat format) {
  const Routine* best = nullptr;
  for (const Routine& d : RoutinesOf(Direction::kDecode)) {
    const PixelFormatInfo* f = FindPixelFormat(d->format);
    if (d->coding != coding || d->vector || d->format == format || f == nullptr || !HasAlpha(*f) ||
        f->codeBits < TraitsOf(coding).bits || !HoldsShifted(coding, d->format)) {
      continue;
    }
    if (best == nullptr || (!IsNative(coding, (*best)->format) && IsNative(coding, d->format))) best = &d;
  }
  return best;
}

// How a layout's fields sit against the native layout's: "<< 2", ">> 2", or
// "" when they are alike.
std::string ShiftText(const PixelFormatInfo& to, const PixelFormatInfo& from) {
  if (to.codeBits == from.codeBits) return "";
  return to.codeBits > from.codeBits ? " << " + std::to_string(to.codeBits - from.codeBits)
                                     : " >> " + std::to_string(from.codeBits - to.codeBits);
}

// The family and coding that made a reference from `from` into `format`,
// none of the family `exclude`.
std::string MakerOf(PixelFormat from, PixelFormat format, const FamilyDescription* exclude) {
  const CodingFormat c = LinkCoding(from, format, exclude);
  if (c == 0) return "another family, through a layout of " + FormatText(format) + "'s kind";
  return std::string(FamilyOf(c)->entryPoints->name) + " " + CodingName(c);
}

// The cores this process may run on (at least 1).
unsigned AllowedCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

// Everything a round trip needs that does not change from row to row.
struct Context {
  FrameStore* frames;
  std::map<CodingFormat, NativeRoute> routes;
  // A scalar decoder of the coding into a native layout (one without alpha
  // first), whether or not an encoder reads that layout.
  std::map<CodingFormat, const Routine*> nativeDecoders;
};

const Routine* NativeDecoderOf(CodingFormat coding) {
  const Routine* best = nullptr;
  for (const Routine& d : RoutinesOf(Direction::kDecode)) {
    if (d->coding != coding || d->vector || !IsNative(coding, d->format)) continue;
    if (best == nullptr || (HasAlpha(*FindPixelFormat((*best)->format)) && !HasAlpha(*FindPixelFormat(d->format)))) {
      best = &d;
    }
  }
  return best;
}

// Encodes the source with `enc`, decodes it with the scalar decoder (and the
// vector one, when built and the processor has SSE) and checks the result.
//
// A layout native to the coding: the decoded image must be the source
// (samples outside the coding's range come back clamped, and the clamped
// image must then round trip exactly). A layout that holds the coding's
// samples in fields of another width: the coded samples must be the top bits
// of the source's fields and the decoded image the native decode shifted
// into this layout's fields, exactly, on every frame. Any other layout
// converts: the coded frame must hold samples that the coding's native route
// keeps, and those samples must lie close to the source's own native-layout
// image made directly from the master (the encoder's conversion); the
// decoded image, coded again from this layout, must lie as close to them
// (the decoder's conversion). Noise has no native-layout image to compare
// with: those conversions are not verified, and say so.
Row RoundTrip(const Routine& enc, const Routine& dec, const Routine* vec, const Source& src, Context& ctx,
              double budget) {
  Row row{CodingName(enc->coding), FormatText(enc->format), src.name, "", 0, 0, 0, 0, Verdict::kFailed};
  const std::vector<Image>& frames = ctx.frames->In(src.set, enc->format);
  if (frames.empty()) {
    row.check = "skipped: no frame in this layout";
    row.verdict = Verdict::kSkipped;
    return row;
  }
  const Image& im = frames.front();
  std::vector<uint8_t> rowBuffer;
  Coded coded;
  Image out = MakeImage(im.format, im.width, im.height);
  CodedCursor end;
  CodecStatus s = kVorelOk;
  const double encSeconds = BestSeconds([&] { EncodeInto(enc, im, coded); }, budget / 3);
  if (!Succeeded(coded.status)) {
    row.check = "FAIL: encode status " + std::to_string(coded.status);
    return row;
  }
  const double decSeconds = BestSeconds([&] { s = Decode(dec, coded, out, rowBuffer, end); }, budget / 3);
  if (!Succeeded(s) || !(end == coded.end)) {
    row.check = "FAIL: decode status " + std::to_string(s) + (end == coded.end ? "" : ", end cursor differs");
    return row;
  }
  const double bytes = static_cast<double>(im.UncompressedBytes());
  row.ratio = bytes / static_cast<double>(coded.Size());
  row.encode = bytes / encSeconds / 1e6;
  row.decode = bytes / decSeconds / 1e6;
  if (vec != nullptr) {
    Image vout = MakeImage(im.format, im.width, im.height);
    CodedCursor vend;
    const double vecSeconds = BestSeconds([&] { s = Decode(*vec, coded, vout, rowBuffer, vend); }, budget / 3);
    if (!Succeeded(s) || !(vend == coded.end) || vout.bytes != out.bytes) {
      row.check = "FAIL: vector decoder differs from its scalar twin (status " + std::to_string(s) + ")";
      return row;
    }
    row.vector = bytes / vecSeconds / 1e6;
  }

  const bool alpha = TraitsOf(enc->coding).alpha;
  const bool layoutAlpha = HasAlpha(*FindPixelFormat(enc->format));
  // What the comparison leaves out: a coding without alpha keeps none of the
  // layout's (its decoders write it opaque), and the conversions are
  // compared in colour alone.
  row.colourOnly = layoutAlpha && (!alpha || !IsNative(enc->coding, enc->format));
  const std::string alphaNote = !row.colourOnly ? ""
                                : alpha         ? " (colour; alpha not compared)"
                                                : " (colour; the coding keeps no alpha, not compared)";
  if (IsNative(enc->coding, enc->format)) {
    if (SameSamples(out, im, alpha)) {
      row.check = "exact" + alphaNote;
      row.verdict = Verdict::kExact;
      return row;
    }
    // Samples outside the coding's range come back clamped; the clamped
    // image must then round trip exactly.
    Coded again;
    Image out2 = MakeImage(im.format, im.width, im.height);
    EncodeInto(enc, out, again);
    const bool ok = Succeeded(again.status) && Succeeded(Decode(dec, again, out2, rowBuffer, end)) &&
                    SameSamples(out2, out, alpha);
    row.check = ok ? "exact after clamping" + alphaNote : "FAIL: decoded image differs";
    row.verdict = ok ? Verdict::kExact : Verdict::kFailed;
    return row;
  }

  const NativeRoute& route = ctx.routes.at(enc->coding);
  const Routine* native = ctx.nativeDecoders.at(enc->coding);
  if (native == nullptr) {
    row.check = "not verified: no decoder of the coding writes a native layout";
    row.verdict = Verdict::kNotVerified;
    return row;
  }
  const std::string via = FormatText((*native)->format);
  Image codedSamples = MakeImage((*native)->format, im.width, im.height);
  CodedCursor nativeEnd;
  if (!Succeeded(Decode(*native, coded, codedSamples, rowBuffer, nativeEnd)) || !(nativeEnd == coded.end)) {
    row.check = "FAIL: the frame does not decode into " + via;
    return row;
  }
  // The coded samples, coded again from the native layout, give the same
  // bits (where the coding has an encoder from it).
  std::string kept;
  if (route) {
    Image scratch;
    Coded again;
    if (!CodedSamplesKept(route, coded, im.width, im.height, scratch, again)) {
      row.check = "FAIL: coded samples change through " + FormatText(route.format());
      return row;
    }
    kept = "samples kept; ";
  }
  // A layout that holds the coding's samples in fields of another width:
  // the coded samples must be the source's fields' top bits, and the decoded
  // image the coding's native decode with each sample moved into this
  // layout's fields, exactly, on any frame (noise too). Alpha is compared
  // when another such layout with alpha holds every alpha code.
  if (HoldsShifted(enc->coding, im.format)) {
    const int bits = TraitsOf(enc->coding).bits;
    Codes frame = CodesOf(codedSamples, bits, false);
    std::string alphaFrom;
    if (alpha && layoutAlpha) {
      if (const Routine* a = AlphaDecoderOf(enc->coding, im.format)) {
        Image alphaSamples = MakeImage((*a)->format, im.width, im.height);
        CodedCursor alphaEnd;
        if (!Succeeded(Decode(*a, coded, alphaSamples, rowBuffer, alphaEnd)) || !(alphaEnd == coded.end)) {
          row.check = kept + "FAIL: the frame does not decode into " + FormatText((*a)->format);
          return row;
        }
        frame.alpha = CodesOf(alphaSamples, bits, true).alpha;
        alphaFrom = " (alpha: its " + FormatText((*a)->format) + " decode's" +
                    ShiftText(*FindPixelFormat(im.format), *FindPixelFormat((*a)->format)) + ")";
      }
    }
    const bool withAlpha = !frame.alpha.empty();
    row.colourOnly = layoutAlpha && !withAlpha;
    const std::string note = !row.colourOnly ? ""
                             : alpha         ? " (colour; alpha not compared: no other layout holds its codes)"
                                             : " (colour; the coding keeps no alpha, not compared)";
    std::string top = "top " + std::to_string(bits) + " bits";
    if (im.format == pf::kY216) {
      const auto [low, high] = Y216Limits(bits);
      top += " clamped to " + std::to_string(low) + ".." + std::to_string(high);
    }
    const std::string how =
        "its " + via + " decode" + ShiftText(*FindPixelFormat(im.format), *FindPixelFormat((*native)->format));
    const Codes source = CodesOf(im, bits, withAlpha);
    if (source.colour != frame.colour || source.alpha != frame.alpha) {
      const uint32_t most = std::max(LargestDifference(source.colour, frame.colour),
                                     LargestDifference(source.alpha, frame.alpha));
      row.check = kept + "FAIL: coded samples are not the source fields' " + top + " (largest difference " +
                  Count(most, "code", "codes") + ")";
      return row;
    }
    const Image expected = ImageOf(im.format, im.width, im.height, frame, bits);
    if (!SameSamples(out, expected, withAlpha)) {
      row.check = kept + "FAIL: decoded image is not " + how + alphaFrom + " (" +
                  DistanceText(DistanceOf(out, expected)) + ")";
      return row;
    }
    row.check = kept + "exact" + note + ": " + how + alphaFrom + ", coded from the fields' " + top;
    row.verdict = Verdict::kExact;
    return row;
  }
  if (src.set.kind == FrameKind::kNoise) {
    row.check = kept + "conversion not verified (noise: random samples, no reference)";
    row.verdict = Verdict::kNotVerified;
    return row;
  }
  // The references come from codings of other families, so that each
  // conversion is set against another implementation of it. The encoder's:
  // the source converted into the native layout by another family. The
  // decoder's: the coded samples converted into this layout by another
  // family, compared in this layout, or where its samples are not bytes,
  // both taken into the native layout alike.
  const FamilyDescription* self = enc.family;
  const Image encRef = ExpressIn(im, (*native)->format, self);
  const Image decRef = ExpressIn(codedSamples, im.format, self);
  if (encRef.empty() || decRef.empty()) {
    row.check = kept + "conversion not verified (no coding of another family converts " + FormatText(im.format) +
                " and " + via + ")";
    row.verdict = Verdict::kNotVerified;
    return row;
  }
  const SampleDistance there = DistanceOf(codedSamples, encRef);
  SampleDistance home = DistanceOf(out, decRef);
  std::string homeAt = FormatText(im.format);
  if (!home.comparable) {
    home = DistanceOf(ExpressIn(out, (*native)->format, self), ExpressIn(decRef, (*native)->format, self));
    homeAt = via;
  }
  if (!there.comparable || !home.comparable) {
    row.check = kept + "conversion not verified (no sample comparison for " + via + ")";
    row.verdict = Verdict::kNotVerified;
    return row;
  }
  const std::string makers = "encode against " + MakerOf(im.format, (*native)->format, self) + ", decode against " +
                             MakerOf((*native)->format, im.format, self);
  if (there.maxDiff == 0 && home.maxDiff == 0) {
    row.check = kept + "exact" + alphaNote + ": " + makers;
    row.verdict = Verdict::kExact;
    return row;
  }
  const bool exactOnly = ExactOnly(enc->coding, im.format);
  const bool ok = !exactOnly && Close(there) && Close(home);
  row.check = kept + (ok ? "close" : exactOnly ? "FAIL: conversion not exact" : "FAIL: conversion") + alphaNote + ": encode in " + via + " " +
              DistanceText(there) + "; decode in " + homeAt + " " + DistanceText(home) + "; " + makers;
  row.verdict = ok ? Verdict::kClose : Verdict::kFailed;
  row.largest = std::max(there.maxDiff, home.maxDiff);
  return row;
}

// Runs f(0) .. f(n - 1) on `threads` threads.
template <class F>
void ParallelFor(size_t n, unsigned threads, F&& f) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (size_t i = next++; i < n; i = next++) f(i);
    });
  }
  for (std::thread& t : pool) t.join();
}

// What a coding drops of a layout's samples, "" when it keeps them all: the
// colour model or range converted, half the chroma of a layout that has it
// all, the low bits of wider fields, the alpha.
std::string LossOf(CodingFormat coding, PixelFormat layout) {
  const CodingTraits t = TraitsOf(coding);
  const PixelFormatInfo* f = FindPixelFormat(layout);
  if (!t.known || f == nullptr) return "";
  std::vector<std::string> lost;
  if (t.model != f->model) {
    lost.push_back(t.model == ColourModel::kYCbCr ? "converted to Y'CbCr" : "converted to R'G'B'");
  } else if (t.range != f->range) {
    lost.push_back("converted to another range");
  }
  if (t.chroma == ChromaSampling::k422 && f->chroma != ChromaSampling::k422) lost.push_back("half the chroma");
  if (t.model == f->model && f->codeBits > t.bits) {
    lost.push_back(std::to_string(t.bits) + " of " + std::to_string(f->codeBits) + " bits");
  }
  if (HasAlpha(*f) && !t.alpha) lost.push_back("alpha dropped");
  std::string text;
  for (const std::string& l : lost) text += (text.empty() ? "" : ", ") + l;
  return text;
}

// The short comparison: every coding's native route and the compressors on
// the raw bytes of the same frames, one thread.
void Compare(FrameStore& store, const FrameSet& set) {
  const std::vector<CodingRoutes> codings = MeasuredCodings();
  std::printf("\nspeed on the %s (%s of %dx%d, one thread, best of up to %s):\n", set.name.c_str(),
              Count(set.masters.size(), "frame", "frames").c_str(), kFrameWidth, kFrameHeight,
              Count(kMaxRepetitions, "run", "runs").c_str());
  std::printf("(lossy: the coding keeps less than the layout holds, as named, where the compressors beside it\n"
              " keep every byte; the other codings give back the layout's samples)\n");
  std::printf("%-6s %-25s %9s %9s %9s %9s %7s\n", "layout", "codec", "enc MB/s", "dec MB/s", "vec MB/s", "dec Mpx/s",
              "ratio");
  // Each row as it is measured: a log or a pipe shows the table grow.
  std::fflush(stdout);
  std::vector<PixelFormat> layouts;
  for (const CodingRoutes& c : codings) {
    if (std::find(layouts.begin(), layouts.end(), c.layout) == layouts.end()) layouts.push_back(c.layout);
  }
  for (PixelFormat layout : layouts) {
    const std::vector<Image>& frames = store.In(set, layout);
    if (frames.empty()) continue;
    double bytes = 0, pixels = 0;
    for (const Image& f : frames) {
      bytes += static_cast<double>(f.UncompressedBytes());
      pixels += static_cast<double>(f.width) * f.height;
    }
    for (const Compressor& z : Compressors()) {
      if (!z.Takes(ShapeOf(frames[0]))) continue;
      std::vector<std::vector<uint8_t>> packed(frames.size());
      std::vector<size_t> sizes(frames.size());
      std::vector<uint8_t> out(frames[0].bytes.size());
      const double enc = BestSeconds([&] {
        for (size_t i = 0; i < frames.size(); ++i) {
          packed[i].resize(z.bound(frames[i].bytes.size()));
          sizes[i] = z.compress(frames[i].bytes.data(), frames[i].bytes.size(), ShapeOf(frames[i]), packed[i].data(),
                                packed[i].size());
        }
      }, 0.5, true);
      bool ok = true;
      const double dec = BestSeconds([&] {
        for (size_t i = 0; i < frames.size(); ++i) {
          ok = z.decompress(packed[i].data(), sizes[i], ShapeOf(frames[i]), out.data(), out.size()) && ok;
        }
      }, 0.5, true);
      double total = 0;
      for (size_t n : sizes) total += static_cast<double>(n);
      std::printf("%-6s %-25s %9.0f %9.0f %9s %9.0f %7.2f%s\n", FormatText(layout).c_str(), z.name, bytes / enc / 1e6,
                  bytes / dec / 1e6, "-", pixels / dec / 1e6, bytes / total, ok ? "" : "  (round trip failed)");
      std::fflush(stdout);
    }
    for (const CodingRoutes& c : codings) {
      if (c.layout != layout) continue;
      std::vector<Coded> coded(frames.size());
      std::vector<Image> out;
      for (const Image& f : frames) out.push_back(MakeImage(layout, f.width, f.height));
      std::vector<uint8_t> rowBuffer;
      const double enc = BestSeconds([&] {
        for (size_t i = 0; i < frames.size(); ++i) EncodeInto(*c.encoder, frames[i], coded[i]);
      }, 0.5, true);
      auto decodeAll = [&](const Routine& d) {
        return BestSeconds([&] {
          for (size_t i = 0; i < frames.size(); ++i) {
            CodedCursor end;
            Decode(d, coded[i], out[i], rowBuffer, end);
          }
        }, 0.5, true);
      };
      const double dec = decodeAll(*c.decoder);
      const double vec = c.vectorDecoder != nullptr && IsSSEAvailable() ? decodeAll(*c.vectorDecoder) : 0;
      double total = 0;
      for (const Coded& k : coded) total += static_cast<double>(k.Size());
      char vecText[16] = "-";
      if (vec > 0) std::snprintf(vecText, sizeof vecText, "%.0f", bytes / vec / 1e6);
      const std::string lost = LossOf(c.coding, layout);
      std::printf("%-6s %-25s %9.0f %9.0f %9s %9.0f %7.2f%s\n", FormatText(layout).c_str(), CodingName(c.coding).c_str(),
                  bytes / enc / 1e6, bytes / dec / 1e6, vecText, pixels / dec / 1e6, bytes / total,
                  lost.empty() ? "" : ("  lossy: " + lost).c_str());
      std::fflush(stdout);
    }
  }
  if (MissingCompressors()[0] != 0) std::printf("(not built with %s)\n", MissingCompressors());
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  std::string photoDir = PhotoDirectory(argv[0]);
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--photos" && i + 1 < argc) {
      photoDir = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--photos DIR]\n", argv[0]);
      return 2;
    }
  }

  std::string note;
  std::optional<FrameSet> photos = PhotoSet(photoDir, note);
  std::vector<Source> sources;
  if (photos) {
    FrameSet first{"photo", std::nullopt, {photos->files.front()}, {photos->masters.front()}};
    sources.push_back({"photo " + photos->files.front(), std::move(first)});
  }
  for (FrameKind k : kFrameKinds) sources.push_back({KindName(k), SyntheticSet(k)});

  const unsigned threads = AllowedCores();
  const std::vector<Routine>& encoders = RoutinesOf(Direction::kEncode);
  std::printf("vorel demo: %s, %s; %dx%d frames; %s (the cores this process may run on)\n",
              Count(encoders.size(), "encode routine", "encode routines").c_str(),
              Count(RoutinesOf(Direction::kDecode).size(), "decode routine", "decode routines").c_str(), kFrameWidth,
              kFrameHeight, Count(threads, "thread", "threads").c_str());
  std::printf("frames: %s\n", photos ? note.c_str() : ("photographs missing: " + note + "; synthetic frames only").c_str());
  std::printf(
      "\ncolumns: coding (as core/codec_api.h names it: the four characters its frames store, or the header's\n"
      "  name and the four bytes where they are not characters); format (the pixel layout encoded from and\n"
      "  decoded into); frame (what was coded); ratio (image bytes / coded bytes); enc, dec, vec (MB/s of image\n"
      "  encoded, decoded by the scalar decoder, decoded by the SSE2 decoder, 10^6 bytes a second, best of up\n"
      "  to %s on a shared machine);\n"
      "  check: exact: for a layout native to the coding, the decoded image equals the source; for a layout\n"
      "  holding the coding's samples in fields of another width (the coding's colour model, chroma sampling\n"
      "  and range, and the coding's bits as the layout's working precision), the coded samples are the top\n"
      "  bits of the source's fields (\"Y216\"'s clamped to the video limits) and the decoded image is the\n"
      "  coding's own decode into its native layout with every sample shifted into this layout's fields\n"
      "  (\"v210\" from \"BYRy\": its \"2vuy\" decode << 2), on every frame, noise included; for any other\n"
      "  layout, which converts, the coding's conversions give what another family's conversions of the same\n"
      "  samples give: the encoder's compared in the coding's native layout, the decoder's in this layout (the\n"
      "  family and coding that made each reference are named);\n"
      "  close (a converting layout as above, within the distance shown: largest, mean, and share of 8-bit\n"
      "  samples more than 3 apart; close when largest <= %.0f, mean <= %.1f and share <= %.0f%%, in steps of an\n"
      "  8-bit sample; a coding that keeps every chroma sample on an 8-bit full-range R'G'B' or Y'CbCr 4:4:4\n"
      "  layout must be exact);\n"
      "  (colour; ...) when the layout's alpha was not compared: the coding keeps no alpha (decoded opaque), no\n"
      "  other layout holds its alpha codes, or the conversion is compared in colour alone;\n"
      "  not verified (and why; never counted as passed); FAIL.\n"
      "  samples kept: the frame, decoded into the coding's native layout and coded again from there, gives the\n"
      "  same bits (the frame holds samples the coding keeps exactly).\n\n",
      Count(kMaxRepetitions, "run", "runs").c_str(), kMaxLimit, kMeanLimit, 100 * kShareOver3Limit);
  std::fflush(stdout);

  FrameStore store;
  Context ctx{&store, {}, {}};
  for (const Routine& e : encoders) {
    ctx.routes.emplace(e->coding, NativeRouteOf(e->coding));
    ctx.nativeDecoders.emplace(e->coding, NativeDecoderOf(e->coding));
  }

  struct Case {
    const Routine* enc;
    const Routine* dec;
    const Routine* vec;
    size_t source;
  };
  std::vector<Case> cases;
  const bool sse = IsSSEAvailable() != 0;
  for (const Routine& enc : encoders) {
    const Routine* dec = RoutineFor(Direction::kDecode, enc->coding, enc->format, false);
    const Routine* vec = sse ? RoutineFor(Direction::kDecode, enc->coding, enc->format, true) : nullptr;
    for (size_t i = 0; i < sources.size(); ++i) cases.push_back({&enc, dec, vec, i});
  }
  // Frames are made on first use; make them up front, side by side.
  std::vector<std::pair<size_t, PixelFormat>> wanted;
  for (const Case& c : cases) {
    wanted.emplace_back(c.source, (*c.enc)->format);
    if (const Routine* d = ctx.nativeDecoders.at((*c.enc)->coding)) wanted.emplace_back(c.source, (*d)->format);
  }
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  ParallelFor(wanted.size(), threads, [&](size_t i) { store.In(sources[wanted[i].first].set, wanted[i].second); });

  const double budget =
      std::max(0.02, kTotalSeconds * threads / static_cast<double>(std::max<size_t>(1, cases.size())));
  std::printf("%-25s %-6s %-12s %6s %9s %9s %9s  %s\n", "coding", "format", "frame", "ratio", "enc MB/s", "dec MB/s",
              "vec MB/s", "check");
  std::vector<Row> rows(cases.size());
  std::vector<char> done(cases.size(), 0);
  std::mutex mutex;
  std::condition_variable ready;
  std::thread runner([&] {
    ParallelFor(cases.size(), threads, [&](size_t i) {
      const Case& c = cases[i];
      const bool late = std::chrono::duration<double>(Clock::now() - start).count() > kRepeatUntil;
      Row row;
      if (c.dec == nullptr) {
        row = Row{CodingName((*c.enc)->coding), FormatText((*c.enc)->format), sources[c.source].name,
                  "skipped: no decoder of this pair", 0, 0, 0, 0, Verdict::kSkipped};
      } else {
        row = RoundTrip(*c.enc, *c.dec, c.vec, sources[c.source], ctx, late ? 0.0 : budget);
      }
      const std::lock_guard<std::mutex> lock(mutex);
      rows[i] = std::move(row);
      done[i] = 1;
      ready.notify_one();
    });
  });

  std::map<Verdict, int> count;
  int vectorRows = 0, exactColourOnly = 0, closeColourOnly = 0;
  double largestClose = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    std::unique_lock<std::mutex> lock(mutex);
    ready.wait(lock, [&] { return done[i] != 0; });
    const Row row = rows[i];
    lock.unlock();
    ++count[row.verdict];
    vectorRows += row.vector > 0 ? 1 : 0;
    exactColourOnly += row.verdict == Verdict::kExact && row.colourOnly ? 1 : 0;
    closeColourOnly += row.verdict == Verdict::kClose && row.colourOnly ? 1 : 0;
    if (row.verdict == Verdict::kClose) largestClose = std::max(largestClose, row.largest);
    PrintRow(row);
  }
  runner.join();

  const int failed = count[Verdict::kFailed];
  const int verified = count[Verdict::kExact] + count[Verdict::kClose];
  std::printf("\n%s: %d verified: %d exact (%d of them in colour alone), %d close (%d of them in colour alone; "
              "largest difference %.1f, bound %.0f); %d not verified (not counted as passed), %d skipped, %d FAILED\n",
              Count(cases.size(), "round trip", "round trips").c_str(), verified, count[Verdict::kExact],
              exactColourOnly, count[Verdict::kClose], closeColourOnly, largestClose, kMaxLimit,
              count[Verdict::kNotVerified], count[Verdict::kSkipped], failed);
  std::printf("%d of them also decoded by an SSE2 decoder, equal to its scalar twin's pixels, cursor and status\n",
              vectorRows);
  std::fflush(stdout);

  Compare(store, photos ? *photos : sources[1].set);
  if (!photos) std::printf("(photographs missing: scripts/photos.sh writes them; synthetic texture frame used)\n");
  return failed == 0 && verified > 0 ? 0 : 1;
}
