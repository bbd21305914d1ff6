/* A program outside the tree, written from <vorel/codec_api.h> and the
 * README alone: the 8-bit families' native layouts, in every coding the
 * universal encoder chooses for them, coded and decoded again (scalar, and
 * vector where the processor has SSE), and each frame's length by the
 * header's rule checked against the frame: its bytes suffice to decode it
 * whatever follows them, and its last byte counts. Prints one line a frame:
 * layout, coding, size, length. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vorel/codec_api.h>

#define FOURCC(a, b, c, d) \
  ((PixelFormat)(a) << 24 | (PixelFormat)(b) << 16 | (PixelFormat)(c) << 8 | (PixelFormat)(d))

/* A layout: its unit (bytes, pixels), where its alpha byte lies (-1: none)
 * and the alpha a coding without alpha decodes into it. */
struct Layout {
  const char* name;
  PixelFormat format;
  int unitBytes, unitPixels, alphaAt;
  uint8_t opaque;
};

static const struct Layout kLayouts[] = {
    {"24", 24, 3, 1, -1, 0},
    {"24BG", FOURCC('2', '4', 'B', 'G'), 3, 1, -1, 0},
    {"32", 32, 4, 1, 0, 255},
    {"ABGR", FOURCC('A', 'B', 'G', 'R'), 4, 1, 0, 255},
    {"RGBA", FOURCC('R', 'G', 'B', 'A'), 4, 1, 3, 255},
    {"BGRA", FOURCC('B', 'G', 'R', 'A'), 4, 1, 3, 255},
    {"2vuy", FOURCC('2', 'v', 'u', 'y'), 4, 2, -1, 0},
    {"yuvs", FOURCC('y', 'u', 'v', 's'), 4, 2, -1, 0},
    {"UYVY", FOURCC('U', 'Y', 'V', 'Y'), 4, 2, -1, 0},
    {"yuvu", FOURCC('y', 'u', 'v', 'u'), 4, 2, -1, 0},
    {"v408", FOURCC('v', '4', '0', '8'), 4, 1, 3, 235},
    {"VUYA", FOURCC('V', 'U', 'Y', 'A'), 4, 1, 3, 235},
    {"r408", FOURCC('r', '4', '0', '8'), 4, 1, 0, 255},
};

static const struct {
  int32_t width, height;
} kSizes[] = {{64, 2}, {33, 7}};

/* The built families' size queries, by codec type (read big-endian). */
static const struct Family {
  uint32_t codecType;
  uint32_t (*codingBufferSize)(int32_t codingIndex, int32_t width, int32_t height);
  uint32_t (*imageBufferSize)(uint32_t codingFlags, int32_t width);
} kFamilies[] = {
    {FOURCC('T', 'u', 'l', '1'), VorelRGBA8bfCodingBufferSize, VorelRGBA8bfImageBufferSize},
    {FOURCC('T', 'u', 'l', '2'), VorelYCbCrA8bv4444CodingBufferSize, VorelYCbCrA8bv4444ImageBufferSize},
    {FOURCC('T', 'u', 'l', '3'), VorelYCbCrA8bv4224CodingBufferSize, VorelYCbCrA8bv4224ImageBufferSize},
    {FOURCC('T', 'u', 'l', '4'), VorelYCbCr8bw422CodingBufferSize, VorelYCbCr8bw422ImageBufferSize},
};

static const struct Family* FamilyOf(CodingFormat coding) {
  for (size_t i = 0; i < sizeof kFamilies / sizeof kFamilies[0]; ++i) {
    if (kFamilies[i].codecType == sf4(coding)) return &kFamilies[i];
  }
  return NULL;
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

/* 1 when `out` holds `image`: every byte of each stored row, but alpha,
 * which a coding without alpha decodes opaque. */
static int Same(const struct Layout* l, int keepAlpha, int32_t h, int32_t stride, int32_t rowBytes,
                const uint8_t* image, const uint8_t* out) {
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t i = 0; i < rowBytes; ++i) {
      const uint8_t a = image[y * stride + i], b = out[y * stride + i];
      const int alpha = l->alphaAt >= 0 && i % l->unitBytes == l->alphaAt;
      if (alpha && !keepAlpha ? b != l->opaque : a != b) return 0;
    }
  }
  return 1;
}

int main(void) {
  int failures = 0, frames = 0;
  const int sse = IsSSEAvailable();
  for (size_t li = 0; li < sizeof kLayouts / sizeof kLayouts[0]; ++li) {
    const struct Layout* l = &kLayouts[li];
    for (size_t si = 0; si < sizeof kSizes / sizeof kSizes[0]; ++si) {
      const int32_t w = kSizes[si].width, h = kSizes[si].height;
      const int32_t rowBytes = (w + l->unitPixels - 1) / l->unitPixels * l->unitBytes;
      const int32_t stride = (rowBytes + 15) / 16 * 16; /* lets the vector route run */
      uint8_t* image = calloc((size_t)(stride * h), 1);
      uint8_t* out = malloc((size_t)(stride * h));
      uint8_t* vout = malloc((size_t)(stride * h));
      /* The README example's samples, 128 and 16..215: inside every
       * layout's range (its frame is the "2vuy" one of 64x2). */
      for (int32_t y = 0; y < h; ++y) {
        for (int32_t i = 0; i < rowBytes; ++i) {
          const int32_t k = y * rowBytes + i;
          image[y * stride + i] = (uint8_t)(k % 2 ? 16 + k % 200 : 128);
        }
      }
      for (uint32_t flags = 0; flags < 4; ++flags) {
        const CodingFormat coding = Lf(l->format, flags);
        const struct Family* family = FamilyOf(coding);
        char tag[5];
        for (int k = 0; k < 4; ++k) tag[k] = (char)(coding >> (8 * k)); /* stored order: least significant byte first */
        tag[4] = 0;
        if (family == NULL) {
          printf("%s flags %u: coding \"%s\" of no family built\n", l->name, flags, tag);
          ++failures;
          continue;
        }
        /* Index 0 (alpha, interlaced) and keepAlpha cover every coding of a family. */
        const uint32_t size = 20 + family->codingBufferSize(0, w, h);
        const uint32_t rowSize = family->imageBufferSize(VOREL_CODING_KEEP_ALPHA, w);
        uint8_t* coded = calloc(size, 1);
        uint8_t* frame = malloc(size);
        void* rowBuffer = malloc(rowSize);
        int32_t word = 0;
        uint32_t bit = 0;
        const CodecStatus s = VorelAnyEncode(l->format, flags, w, h, stride, image, &word, &bit, coded);
        const int32_t length = (int32_t)((word * 32 + bit + 7) / 8) - 20;
        const int keepAlpha = (flags & VOREL_CODING_KEEP_ALPHA) != 0;
        const char* fault = NULL;
        if (!VOREL_STATUS_COMPLETE(s)) {
          fault = "encode status";
        } else if (length <= 20 || (uint32_t)length > size) {
          fault = "length outside the buffer";
        } else {
          /* The frame's bytes, then garbage: it decodes to the image. */
          memcpy(frame, coded, (size_t)length);
          memset(frame + length, 0xA5, size - (uint32_t)length);
          memset(out, 0, (size_t)(stride * h));
          if (!DecodeTo(l, w, h, stride, out, frame, 0, rowBuffer, word, bit)) {
            fault = "decode of the frame's bytes";
          } else if (!Same(l, keepAlpha, h, stride, rowBytes, image, out)) {
            fault = "decoded image differs";
          } else if (sse) {
            memset(vout, 0, (size_t)(stride * h));
            if (!DecodeTo(l, w, h, stride, vout, frame, VOREL_DECODE_VECTOR_ALLOWED | VOREL_DECODE_SSE_AVAILABLE,
                          rowBuffer, word, bit) ||
                memcmp(vout, out, (size_t)(stride * h)) != 0) {
              fault = "vector decode differs";
            }
          }
          if (fault == NULL) {
            /* Its last byte counts: changed, the frame decodes otherwise. */
            frame[length - 1] = (uint8_t)~frame[length - 1];
            memset(vout, 0, (size_t)(stride * h));
            if (DecodeTo(l, w, h, stride, vout, frame, 0, rowBuffer, word, bit) &&
                memcmp(vout, out, (size_t)(stride * h)) == 0) {
              fault = "the frame's last byte is not needed: the length is too long";
            }
          }
        }
        printf("%s \"%s\" %dx%d: %d bytes%s%s\n", l->name, tag, (int)w, (int)h, (int)length, fault ? "  FAIL: " : "",
               fault ? fault : "");
        failures += fault != NULL;
        ++frames;
        free(coded);
        free(frame);
        free(rowBuffer);
      }
      free(image);
      free(out);
      free(vout);
    }
  }
  printf("%d frames, %d failed\n", frames, failures);
  return failures == 0 && frames > 0 ? 0 : 1;
}
