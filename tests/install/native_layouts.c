/* A program outside the tree, written from <vorel/codec_api.h> and the
 * README alone: every family's native layouts, the 10-bit ones included, in
 * every coding the universal encoder chooses for them, coded and decoded
 * again (scalar, and vector where the processor has SSE), and each frame's
 * length by the header's rule checked against the frame: its bytes suffice
 * to decode it whatever follows them, and its last byte counts. The images
 * hold samples as the layout stores a coding's samples (a 16-bit field's
 * code in its top bits, the low bits zero; a "v210" word's top two bits
 * zero), so that they come back byte for byte, but for the alpha of a
 * coding without it. Prints one line a frame: layout, codingFlags, coding
 * (bytes outside ASCII as \xNN), size, length.
 *
 * The header lists the families and layouts but gives no way to walk them,
 * so kFamilies and kLayouts are written by hand: a family's coding that no
 * kFamilies row serves fails, and so does a kFamilies row whose family no
 * layout reaches, but a family in neither table goes unseen. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vorel/codec_api.h>

#define FOURCC(a, b, c, d) \
  ((PixelFormat)(a) << 24 | (PixelFormat)(b) << 16 | (PixelFormat)(c) << 8 | (PixelFormat)(d))

/* A layout: a unit of `unitPixels` pixels holds `samples` fields, each a
 * byte (fieldBits 8), a 16-bit word holding a 10-bit code at bit `shift`
 * (16), or three to a 32-bit word at bits shift, shift + 10 and shift + 20,
 * the samples running on across words (10); the multi-byte fields big- or
 * little-endian. Codes lie in lo..hi. The alpha sample's index in the unit
 * (-1: none) and the field a coding without alpha decodes there. */
struct Layout {
  const char* name;
  PixelFormat format;
  int unitPixels, samples, fieldBits, bigEndian, shift, lo, hi, alphaAt;
  uint32_t opaque;
};

#define BYTES(name, format, pixels, samples, alphaAt, opaque) \
  { name, format, pixels, samples, 8, 0, 0, 0, 255, alphaAt, opaque }
static const struct Layout kLayouts[] = {
    BYTES("24", 24, 1, 3, -1, 0),
    BYTES("24BG", FOURCC('2', '4', 'B', 'G'), 1, 3, -1, 0),
    BYTES("32", 32, 1, 4, 0, 255),
    BYTES("ABGR", FOURCC('A', 'B', 'G', 'R'), 1, 4, 0, 255),
    BYTES("RGBA", FOURCC('R', 'G', 'B', 'A'), 1, 4, 3, 255),
    BYTES("BGRA", FOURCC('B', 'G', 'R', 'A'), 1, 4, 3, 255),
    BYTES("2vuy", FOURCC('2', 'v', 'u', 'y'), 2, 4, -1, 0),
    BYTES("yuvs", FOURCC('y', 'u', 'v', 's'), 2, 4, -1, 0),
    BYTES("UYVY", FOURCC('U', 'Y', 'V', 'Y'), 2, 4, -1, 0),
    BYTES("yuvu", FOURCC('y', 'u', 'v', 'u'), 2, 4, -1, 0),
    BYTES("v408", FOURCC('v', '4', '0', '8'), 1, 4, 3, 235),
    BYTES("VUYA", FOURCC('V', 'U', 'Y', 'A'), 1, 4, 3, 235),
    BYTES("r408", FOURCC('r', '4', '0', '8'), 1, 4, 0, 255),
    {"v210", FOURCC('v', '2', '1', '0'), 2, 4, 10, 0, 0, 0, 1023, -1, 0},
    {"v216", FOURCC('v', '2', '1', '6'), 2, 4, 16, 0, 6, 0, 1023, -1, 0},
    {"Y216", FOURCC('Y', '2', '1', '6'), 2, 4, 16, 0, 4, 4, 1019, -1, 0},
    {"v410", FOURCC('v', '4', '1', '0'), 1, 3, 10, 0, 2, 0, 1023, -1, 0},
    {"V416", FOURCC('V', '4', '1', '6'), 1, 4, 16, 0, 6, 0, 1023, 3, 940 << 6},
    {"b64a", FOURCC('b', '6', '4', 'a'), 1, 4, 16, 1, 6, 0, 1023, 0, 0xFFC0},
    {"L64A", FOURCC('L', '6', '4', 'A'), 1, 4, 16, 0, 6, 0, 1023, 0, 0xFFC0},
    {"A46L", FOURCC('A', '4', '6', 'L'), 1, 4, 16, 0, 6, 0, 1023, 3, 0xFFC0},
    {"b48r", FOURCC('b', '4', '8', 'r'), 1, 3, 16, 1, 6, 0, 1023, -1, 0},
    {"F10k", FOURCC('F', '1', '0', 'k'), 1, 3, 10, 1, 2, 0, 1023, -1, 0},
    {"F210", FOURCC('F', '2', '1', '0'), 1, 3, 10, 1, 0, 0, 1023, -1, 0},
};

static const struct {
  int32_t width, height;
} kSizes[] = {{64, 2}, {33, 7}};

/* The families' size queries, by codec type (read big-endian). */
static const struct Family {
  uint32_t codecType;
  uint32_t (*codingBufferSize)(int32_t codingIndex, int32_t width, int32_t height);
  uint32_t (*imageBufferSize)(uint32_t codingFlags, int32_t width);
} kFamilies[] = {
    {FOURCC('T', 'u', 'l', '1'), VorelRGBA8bfCodingBufferSize, VorelRGBA8bfImageBufferSize},
    {FOURCC('T', 'u', 'l', '2'), VorelYCbCrA8bv4444CodingBufferSize, VorelYCbCrA8bv4444ImageBufferSize},
    {FOURCC('T', 'u', 'l', '3'), VorelYCbCrA8bv4224CodingBufferSize, VorelYCbCrA8bv4224ImageBufferSize},
    {FOURCC('T', 'u', 'l', '4'), VorelYCbCr8bw422CodingBufferSize, VorelYCbCr8bw422ImageBufferSize},
    {FOURCC('T', 'u', 'l', '5'), VorelYCbCrA10bv4444CodingBufferSize, VorelYCbCrA10bv4444ImageBufferSize},
    {FOURCC('T', 'u', 'l', '6'), VorelYCbCrA10bv4224CodingBufferSize, VorelYCbCrA10bv4224ImageBufferSize},
    {FOURCC('T', 'u', 'l', '7'), VorelRGBA10bfCodingBufferSize, VorelRGBA10bfImageBufferSize},
};

static const struct Family* FamilyOf(CodingFormat coding) {
  for (size_t i = 0; i < sizeof kFamilies / sizeof kFamilies[0]; ++i) {
    if (kFamilies[i].codecType == sf4(coding)) return &kFamilies[i];
  }
  return NULL;
}

/* The fields of a row of `units` units, and its stored bytes. */
static int32_t Fields(const struct Layout* l, int32_t units) { return units * l->samples; }
static int32_t RowBytes(const struct Layout* l, int32_t units) {
  const int32_t fields = Fields(l, units);
  return l->fieldBits == 8 ? fields : l->fieldBits == 16 ? 2 * fields : 4 * ((fields + 2) / 3);
}

/* Stores field j of a row: a byte, a 16-bit word, or a 10-bit code into its
 * 32-bit word. */
static void PutField(const struct Layout* l, uint8_t* row, int32_t j, uint32_t value) {
  if (l->fieldBits == 8) {
    row[j] = (uint8_t)value;
  } else if (l->fieldBits == 16) {
    row[2 * j + !l->bigEndian] = (uint8_t)(value >> 8);
    row[2 * j + l->bigEndian] = (uint8_t)value;
  } else {
    uint8_t* w = row + 4 * (j / 3);
    const int at = l->shift + 10 * (j % 3);
    const uint32_t word = (l->bigEndian ? (uint32_t)w[0] << 24 | (uint32_t)w[1] << 16 | (uint32_t)w[2] << 8 | w[3]
                                        : (uint32_t)w[3] << 24 | (uint32_t)w[2] << 16 | (uint32_t)w[1] << 8 | w[0]) |
                          value << at;
    for (int b = 0; b < 4; ++b) w[l->bigEndian ? 3 - b : b] = (uint8_t)(word >> (8 * b));
  }
}

/* Decodes the frame in `coded` (from word 0, bit 0) into `out`; 1 when the
 * status is complete and the cursor ends at (word, bit). */
static int DecodeTo(const struct Layout* l, int32_t w, int32_t h, int32_t stride, uint8_t* out, const uint8_t* coded,
                    uint32_t flags, void* rowBuffer, int32_t word, uint32_t bit) {
  int32_t readWord = 0;
  uint32_t readBit = 0;
  const CodecStatus s = VorelAnyDecode(l->format, w, h, stride, out, 0, &readWord, &readBit, coded, flags, rowBuffer);
  return VOREL_STATUS_COMPLETE(s) && readWord == word && readBit == bit;
}

int main(void) {
  int failures = 0, frames = 0;
  int coded[sizeof kFamilies / sizeof kFamilies[0]] = {0}; /* frames of each family */
  const int sse = IsSSEAvailable();
  for (size_t li = 0; li < sizeof kLayouts / sizeof kLayouts[0]; ++li) {
    const struct Layout* l = &kLayouts[li];
    for (size_t si = 0; si < sizeof kSizes / sizeof kSizes[0]; ++si) {
      const int32_t w = kSizes[si].width, h = kSizes[si].height;
      const int32_t units = (w + l->unitPixels - 1) / l->unitPixels, fields = Fields(l, units);
      const int32_t rowBytes = RowBytes(l, units);
      const int32_t stride = (rowBytes + 15) / 16 * 16; /* lets the vector route run */
      const size_t bytes = (size_t)stride * (size_t)h;
      uint8_t* image = calloc(bytes, 1);
      uint8_t* opaqueImage = calloc(bytes, 1); /* the image with a coding without alpha's alpha */
      uint8_t* out = malloc(bytes);
      uint8_t* vout = malloc(bytes);
      for (int32_t y = 0; y < h; ++y) {
        for (int32_t j = 0; j < fields; ++j) {
          /* Bytes: the README example's samples, 128 and 16..215, inside
           * every layout's range (its frame is the "2vuy" one of 64x2).
           * Codes: lo..hi, visited in steps of 37. */
          const int32_t k = y * fields + j;
          const uint32_t code = l->fieldBits == 8 ? (uint32_t)(k % 2 ? 16 + k % 200 : 128)
                                                  : (uint32_t)(l->lo + (k * 37 + 11) % (l->hi - l->lo + 1));
          const uint32_t field = l->fieldBits == 16 ? code << l->shift : code;
          PutField(l, image + (size_t)y * stride, j, field);
          PutField(l, opaqueImage + (size_t)y * stride, j, j % l->samples == l->alphaAt ? l->opaque : field);
        }
      }
      for (uint32_t flags = 0; flags < 4; ++flags) {
        const CodingFormat coding = Lf(l->format, flags);
        const struct Family* family = FamilyOf(coding);
        char tag[17];
        int n = 0;
        for (int k = 0; k < 4; ++k) { /* stored order: least significant byte first */
          const unsigned char c = (unsigned char)(coding >> (8 * k));
          n += sprintf(tag + n, c >= 0x20 && c < 0x7F && c != '\\' ? "%c" : "\\x%02X", c);
        }
        if (family == NULL) {
          printf("%s flags %u: coding \"%s\" of no family\n", l->name, flags, tag);
          ++failures;
          continue;
        }
        ++coded[family - kFamilies];
        /* The coding's own codingIndex sizes the coded buffer, the sum in 64
         * bits; keepAlpha sizes a row buffer for every coding of the family. */
        const int32_t index = l->alphaAt >= 0 ? 3 - (int32_t)(flags & 3) : 3 - (int32_t)(flags & 2);
        const uint64_t size = 20 + (uint64_t)family->codingBufferSize(index, w, h);
        const uint32_t rowSize = family->imageBufferSize(VOREL_CODING_KEEP_ALPHA, w);
        uint8_t* coded = size <= SIZE_MAX ? calloc((size_t)size, 1) : NULL;
        uint8_t* frame = size <= SIZE_MAX ? malloc((size_t)size) : NULL;
        void* rowBuffer = malloc(rowSize);
        if (coded == NULL || frame == NULL || rowBuffer == NULL) {
          printf("%s flags %u: buffers of %llu bytes not allocated\n", l->name, flags, (unsigned long long)size);
          return 1;
        }
        int32_t word = 0;
        uint32_t bit = 0;
        const CodecStatus s = VorelAnyEncode(l->format, flags, w, h, stride, image, &word, &bit, coded);
        const int64_t length = ((int64_t)word * 32 + bit + 7) / 8 - 20;
        const uint8_t* expected = (flags & VOREL_CODING_KEEP_ALPHA) != 0 ? image : opaqueImage;
        const char* fault = NULL;
        if (!VOREL_STATUS_COMPLETE(s)) {
          fault = "encode status";
        } else if (length <= 20 || (uint64_t)length > size) {
          fault = "length outside the buffer";
        } else {
          /* The frame's bytes, then garbage: it decodes to the image. */
          memcpy(frame, coded, (size_t)length);
          memset(frame + length, 0xA5, (size_t)(size - (uint64_t)length));
          memset(out, 0, bytes);
          if (!DecodeTo(l, w, h, stride, out, frame, 0, rowBuffer, word, bit)) {
            fault = "decode of the frame's bytes";
          } else if (memcmp(out, expected, bytes) != 0) {
            fault = "decoded image differs";
          } else if (sse) {
            memset(vout, 0, bytes);
            if (!DecodeTo(l, w, h, stride, vout, frame, VOREL_DECODE_VECTOR_ALLOWED | VOREL_DECODE_SSE_AVAILABLE,
                          rowBuffer, word, bit) ||
                memcmp(vout, out, bytes) != 0) {
              fault = "vector decode differs";
            }
          }
          if (fault == NULL) {
            /* Its last byte counts: changed, the frame decodes otherwise. */
            frame[length - 1] = (uint8_t)~frame[length - 1];
            memset(vout, 0, bytes);
            if (DecodeTo(l, w, h, stride, vout, frame, 0, rowBuffer, word, bit) && memcmp(vout, out, bytes) == 0) {
              fault = "the frame's last byte is not needed: the length is too long";
            }
          }
        }
        printf("%s flags %u \"%s\" %dx%d: %lld bytes%s%s\n", l->name, flags, tag, (int)w, (int)h, (long long)length,
               fault ? "  FAIL: " : "", fault ? fault : "");
        failures += fault != NULL;
        ++frames;
        free(coded);
        free(frame);
        free(rowBuffer);
      }
      free(image);
      free(opaqueImage);
      free(out);
      free(vout);
    }
  }
  /* A family without a layout in kLayouts codes no frame here. */
  for (size_t i = 0; i < sizeof kFamilies / sizeof kFamilies[0]; ++i) {
    if (coded[i] == 0) {
      const uint32_t t = kFamilies[i].codecType;
      printf("kLayouts has no row for family \"%c%c%c%c\"\n", (char)(t >> 24), (char)(t >> 16), (char)(t >> 8),
             (char)t);
      ++failures;
    }
  }
  printf("%d frames, %d failed\n", frames, failures);
  return failures == 0 && frames > 0 ? 0 : 1;
}
