/*
 * vorel: lossless intra-frame video codec.
 *
 * Exported C interface. Plain C99; usable from C++ (the declarations have C
 * linkage). Installed as <vorel/codec_api.h>. Nothing here logs or keeps
 * state between calls: every image, coded buffer and row buffer is the
 * caller's, and any number of calls may run at once on different buffers.
 * Some routines take scratch memory from the heap for the length of a call,
 * and run without it, to the same coded bytes, pixels, cursor and status,
 * where it cannot be had:
 *  - the progressive encoders, but "BYRY" from "2vuy", "yuvs" and "UYVY" and
 *    "YbYr" from "yuvu", which read their rows in place: one row of the
 *    coding's samples (5,760 bytes for " RGB" at a width of 1920);
 *  - the progressive decoders that rebuild their rows seven at a time in rows
 *    of their own: three bands of seven rows of codes, each row a multiple
 *    of 16 bytes (80,640 bytes for "BYRY" at a width of 1920), and none past
 *    16 MiB (the rows then go one at a time). They are " RGB" and "ARGB"
 *    into every layout but their native ones; "BYRY" into every layout but
 *    the 4:2:2 ones; "C82p" into the layouts with alpha and, through its
 *    SSE2 routes, into "2vuy", "yuvs" and "UYVY"; the progressive 10-bit
 *    4:2:2 codings through their SSE2 routes, into their native layouts
 *    "v216" and "v210" too. No other decoder takes any.
 *
 * ----------------------------------------------------------------------------
 * Images
 *  - An image is `height` rows of a pixel format (a four-character code read
 *    big-endian, "2vuy" = 0x32767579, or 16, 24 or 32). `baseAddr` is the
 *    lowest address of the image; row y starts at baseAddr + y x rowBytes
 *    when rowBytes > 0, and at baseAddr + (height - 1 - y) x |rowBytes| when
 *    rowBytes < 0 (rows stored bottom-up).
 *  - |rowBytes| must hold one stored row: width x bytes per pixel, whole
 *    pixel pairs for the 4:2:2 layouts ("2vuy": 2 x width rounded up to a
 *    pair), and 4 x ((4 x pairs + 2) / 3) bytes for "v210". A smaller stride
 *    is refused with 10, and so is a stride of 2^28 bytes or more (|rowBytes|
 *    x 8 past 2^31 - 1) however small the row; routines read and write
 *    nothing outside the rows.
 *  - At any base address and stride the whole image is coded or decoded,
 *    but a baseAddr off its layout's boundary gives the warning 16, and a
 *    |rowBytes| off it 17 (16 first):
 *      no boundary (never 16 or 17): 24, "24BG"
 *      2 bytes: 16, "L555", "L565", "b48r"
 *      4 bytes: 32, "ABGR", "RGBA", "BGRA", "VRGB", "b64a", "L64A", "A46L",
 *        "F10k", "S10k", "F210", "S210", "r4fl", "V416", "v410", "v408",
 *        "VUYA", "r408", "v216", "Y216", "v210", "2vuy", "yuvs", "UYVY",
 *        "yuvu"
 *    The SSE2 decode routes into "b64a" and "v216" (taken only for a
 *    |rowBytes| that is a multiple of 16) warn 16 off an 8-byte boundary.
 *  - ycbcrMatrix, where colour is converted between R'G'B' and Y'CbCr:
 *    0 ITU-R BT.601, 1 ITU-R BT.709, 2 SMPTE 240M; any other value BT.601.
 *  - The layouts, a unit's bytes in memory order from its lowest address
 *    (8-bit samples are bytes; "LE"/"BE": 16- or 32-bit fields and words
 *    little-/big-endian; bit fields counted from the word's bit 0):
 *      16      BE word, bit 15 unused, R' 14..10, G' 9..5, B' 4..0
 *      "L555"  the same in an LE word; "L565" LE word, R' 15..11, G' 10..5, B' 4..0
 *      24      R' G' B'                "24BG"  B' G' R'
 *      32      A R' G' B'              "ABGR"  A B' G' R'
 *      "RGBA"  R' G' B' A              "BGRA"  B' G' R' A
 *      "VRGB"  A R' G' B', R'G'B' in the video range (16..235)
 *      "b48r"  R' G' B', 16-bit BE     "b64a"  A R' G' B', 16-bit BE
 *      "L64A"  A R' G' B', 16-bit LE   "A46L"  B' G' R' A, 16-bit LE
 *      "F10k" full range, "S10k" video range: BE word, R' 31..22, G' 21..12, B' 11..2
 *      "F210" full range, "S210" video range: BE word, R' 29..20, G' 19..10, B' 9..0
 *      "r4fl"  A Y' Cb Cr, 32-bit LE floats
 *      "V416"  Cr Cb Y' A, 16-bit LE   "v410"  LE word, Cr 31..22, Y' 21..12, Cb 11..2
 *      "v408"  Cb Y' Cr A              "VUYA"  Cr Cb Y' A (both video range, alpha 16..235)
 *      "r408"  A Y' Cb Cr (luma 0..219, chroma 16..240, alpha 0..255)
 *      "v216", "Y216"  pairs Cb Y'0 Cr Y'1, 16-bit LE ("Y216": 14-bit codes, bits 13..0,
 *              read as their top 8 or 10 bits clamped to 1..254 or 4..1019)
 *      "v210"  LE words of three 10-bit fields (bits 0..9, 10..19, 20..29), six
 *              pixels in four words (chroma named by its pair's first pixel):
 *              Cb0 Y'0 Cr0 | Y'1 Cb2 Y'2 | Cr2 Y'3 Cb4 | Y'4 Cr4 Y'5;
 *              every code 0..1023 is kept (0..3 and 1020..1023 too), bits 30
 *              and 31 are ignored on the way in and written 0
 *      "2vuy"  pairs Cb Y'0 Cr Y'1     "yuvs"  pairs Y'0 Cb Y'1 Cr
 *      "UYVY"  pairs Y'0 Cr Y'1 Cb     "yuvu"  pairs Y'0 Cb Y'1 Cr, chroma two's complement
 *    The R'G'B' layouts but "VRGB", "S10k" and "S210" are full range (0 to
 *    2^n - 1); the Y'CbCr layouts but "r408", "r4fl" and "yuvu" are video
 *    range (luma 16..235, chroma 16..240, times 2^(n - 8) in n-bit fields).
 *
 * Coded frames and the cursor
 *  - A coded frame is a 20-byte header ("Tuli", 0D 0A 00 0A, FF, "Kelvane",
 *    then the four bytes of its coding format) followed by the coded rows:
 *    an MSB-first bit string stored as big-endian 32-bit words.
 *  - The cursor (*wordPos, *bitPos) points into codedBuffer: bit
 *    *bitPos % 32 (counting from the most significant bit) of 32-bit word
 *    *wordPos + *bitPos / 32. The header always sits at word *wordPos.
 *    wordPos and bitPos may point anywhere (they are read and written
 *    byte-wise); pointers off a 4-byte boundary only give the warnings 18
 *    and 19.
 *  - Encoders write the header at word *wordPos, add 5 to *wordPos and code
 *    the rows from the cursor, keeping the bits of its word before it. On
 *    return *bitPos holds the bits used in the last word (0 to 31) and the
 *    index of that word, counted from the start of codedBuffer, has been
 *    ADDED to *wordPos. Started from (0, 0), a frame's length in bytes is
 *    ((int64_t)wordPos * 32 + bitPos + 7) / 8 - 20 (the index counts the
 *    five header words a second time), in 64 bits: from word 2^26 on,
 *    wordPos x 32 leaves int32_t, and a length may pass 2^31 - 1. Hosts
 *    traditionally store the 20 bytes more. A decoder or verify-decoder
 *    started where the encoder started ends on the encoder's end cursor.
 *    That holds for a complete frame: the cursor a call stopped by a fault
 *    leaves is no length (see Statuses).
 *  - The end cursor must fit in *wordPos's 32 bits: every call refuses with
 *    10, before reading or writing anything past the header (and before
 *    writing the header, for encoders), a start cursor from which the
 *    frame's words or its end cursor could leave the range of int32_t.
 *    With B the coding's CodingBufferSize for the width and height (for a
 *    decoder, the coding the header names) and both at least 1 (below that
 *    the routine's 8 or 9 follows the header, taken at any *wordPos up to
 *    2^31 - 6), a cursor is taken exactly when
 *      2 x (*wordPos + 5) + *bitPos / 32 + (B + 8 x width + 12) / 4 + 2
 *    is at most 2^31 - 1 and 2 x (*wordPos + 5) + *bitPos / 32 is at least
 *    -2^31 (a row's worth past the bound counted, where a call stops with
 *    1 or 4; for a decoder of a codedBuffer off a 4-byte boundary, *bitPos
 *    as realigned below); decoders refuse a header at a *wordPos above
 *    2^31 - 6 before reading it. So a frame starting at word 2^29 (with
 *    *bitPos below 32) codes and decodes where B + 8 x width is at most
 *    2^32 - 61, and is refused where it is more (" rGB" at 65536 x 21841,
 *    B 4,294,511,279); none starts at word 2^30 or later: no call returns
 *    a wrapped cursor.
 *  - Buffer sizes: every encode and decode call may use the header and the
 *    family's CodingBufferSize bytes (for the coding, width and height)
 *    from the word the rows start in, whatever the frame's actual length: a
 *    decoder reads ahead of the bits it decodes, and a damaged frame is read
 *    up to that bound (status 4 past it), never beyond. So codedBuffer must
 *    hold 20 + CodingBufferSize bytes from the header (more when bitPos
 *    starts the rows further on), a sum to take in 64 bits, 20 +
 *    (uint64_t)answer: in 32 bits it wraps where the answer lies within 20
 *    bytes of 2^32. Pad a stored frame that is shorter. Size each coding by
 *    its own family's query at its own codingIndex (see CodingBufferSize
 *    below); for VorelAnyEncode the coding is Lf(pixelFormat, codingFlags).
 *  - Decoders (not verify-decoders) accept a codedBuffer off a 4-byte
 *    boundary: it is read from the boundary below it with 8 bits per byte
 *    of misalignment added to *bitPos (32 less, and the pointer a word on,
 *    when that passes 32), so the stream position is unchanged and the end
 *    cursor counts from that boundary; no byte before codedBuffer is read.
 *
 * Row buffer
 *  - Progressive decoders keep the row above in rowBuffer: the family's
 *    ImageBufferSize(codingFlags, width) bytes, any alignment. The size may
 *    depend on the coding named in the frame: a caller decoding frames it did
 *    not write sizes it with VOREL_CODING_KEEP_ALPHA set, which covers every
 *    coding of the family at every width a decoder takes. Interlaced frames
 *    do not use it (it may be null for them). Its contents are scratch.
 *
 * Buffers for any frame (VorelAnyDecode)
 *  - VorelAnyDecode lets the frame's header choose the family, and with it
 *    the coded bytes and the row buffer the decode uses: buffers sized for
 *    one family are too small for a frame of another (a row buffer sized for
 *    the 8-bit 4:2:2 codings is overrun by a progressive "CA4p" frame). To
 *    decode any frame, give codedBuffer at least 20 + the largest
 *    CodingBufferSize answer of the seven families at codingIndex 0 to 3,
 *    summed in 64 bits as above (1920 x 1080 needs 20 + 10,383,499 bytes),
 *    and rowBuffer at least the largest
 *    ImageBufferSize(VOREL_CODING_KEEP_ALPHA, width).
 *
 * Which family codes a layout (VorelAnyEncode, Lf)
 *  - VorelAnyEncode codes a layout in the coding Lf gives, whose family's
 *    CodingBufferSize at the coding's own index sizes the buffer:
 *      8-bit R'G'B' (VorelRGBA8bf): 24, "24BG", 32, "ABGR", "RGBA", "BGRA", "VRGB"
 *      10-bit R'G'B' (VorelRGBA10bf): "b48r", "b64a", "L64A", "A46L", "F10k",
 *        "S10k", "F210", "S210" ("R10k" and "r210" are given a coding but no
 *        routine codes them: 7 after the header)
 *      8-bit Y'CbCr 4:4:4 (VorelYCbCrA8bv4444): "v408", "VUYA", "r408"
 *      10-bit Y'CbCr 4:4:4 (VorelYCbCrA10bv4444): "v410", "V416", "r4fl"
 *      8-bit Y'CbCr 4:2:2 (VorelYCbCrA8bv4224): "2vuy", "yuvs", "UYVY"
 *      10-bit Y'CbCr 4:2:2 (VorelYCbCrA10bv4224): "v210", "v216", "Y216"
 *      signed-chroma 4:2:2 (VorelYCbCr8bw422): "yuvu"
 *    16, "L555" and "L565" have no coding (Lf gives 0; 7, nothing written).
 *    A family's own Encode also takes layouts of other kinds and converts
 *    them (its section lists them); VorelAnyEncode never converts.
 *
 * Samples in wider and narrower fields
 *  - Each coding kind works at a precision P per layout. Encoders read a
 *    field's top P bits and drop the rest (truncation, no rounding: a 16-bit
 *    field v gives the 10-bit code v >> 6, so v and v & 0xFFC0 code alike,
 *    and the 8-bit sample v >> 8). Decoders write a value into a field's top
 *    bits with zeros below: a 10-bit code c as c << 6 in a 16-bit field
 *    (1023 gives 0xFFC0), an 8-bit sample s as s << 8 (255 gives 0xFF00),
 *    and into a narrower field its top bits (a 10-bit code into a byte as
 *    c >> 2).
 *  - In the 16-bit R'G'B' fields ("b48r", "b64a", "L64A", "A46L") P is 8
 *    for the 8-bit R'G'B' codings, 10 for the 10-bit ones, 9 for the 8-bit
 *    Y'CbCr codings and 12 for the 10-bit ones, and the opaque alpha a
 *    decoder writes for a coding without alpha is P ones in the top bits:
 *    0xFF00, 0xFFC0, 0xFF80 and 0xFFF0, not 0xFFFF. In "V416" the 10-bit
 *    Y'CbCr codings write code << 6 and the 8-bit ones sample << 8; the
 *    opaque alpha every coding without alpha writes there is 235 << 8.
 *
 * Family entry points
 *  Each family exports Vorel<Family>Encode, Decode, Redecode,
 *  CodingBufferSize and ImageBufferSize. They behave alike but where a
 *  family's section says otherwise; it gives the family's codings, layouts,
 *  vector route and sizes.
 *  - Encode codes one image in the coding the family chooses for
 *    pixelFormat and codingFlags (bits 0 and 1 only; keepAlpha chooses an
 *    alpha coding only for a layout with alpha). It writes the header at
 *    word *wordPos whatever *bitPos holds, adds 5 to *wordPos and codes the
 *    rows from the cursor. 7 with nothing written for a layout the family
 *    does not code, 7 after the header for one it has no routine for;
 *    otherwise the coding routine's status (8 to 15 with nothing written
 *    past the header, 16 to 20 after the whole frame). A frame whose coded
 *    rows would pass the coded-size bound is coded again with every row
 *    that gains nothing stored raw, so a valid image always fits.
 *  - Decode decodes the frame at the cursor into pixelFormat. It accepts the
 *    codings' aliases (JU's; "C82p", "C82i", "CA2p", "CA2i", "CA4p" and
 *    "CA4i" have none) and, in the four 8-bit families, the header's
 *    alternative forms ("Drov" for "Tuli", 0xAD for 0xFF), which the 10-bit
 *    families' Decode refuses (7) and VorelAnyDecode takes from every family.
 *    Once the header names one of the family's codings, *wordPos steps over
 *    the header even when its other bytes are refused; an unaligned
 *    codedBuffer moves *bitPos as said above. 7 for a wrong header, a coding
 *    of another family, a layout without a routine, or the vector route
 *    without SSE. decodeFlags: bit 0 vector code allowed, bit 1 SSE
 *    available; the vector route is taken for the family's vector layouts
 *    when vector code is allowed and |rowBytes| is a multiple of 16 (see
 *    VOREL_DECODE_VECTOR_ALLOWED). A layout with alpha decoded from a coding
 *    without it gets opaque alpha (the top of the alpha range: 255 in the
 *    8-bit full-range fields, 235 in "v408" and "VUYA"). rowBuffer: see "Row
 *    buffer".
 *  - Redecode decodes again a frame just written by Encode, called with the
 *    encoder's pixelFormat, codingFlags and start cursor: only the written
 *    header form holding exactly the coding Encode chooses passes. 7 with
 *    the cursor unchanged for a layout the family does not code or another
 *    coding; otherwise *wordPos steps over the header, and 7 follows when
 *    the rest of it is not the written form. codedBuffer is used as given
 *    (an unaligned one gives 20 after the whole frame).
 *  - CodingBufferSize(codingIndex, width, height) is the bound of the coded
 *    rows after the header (see "Buffer sizes"), 0 for a zero width or
 *    height. codingIndex names the kind of coding: 0 interlaced with alpha,
 *    1 interlaced, 2 progressive with alpha, 3 progressive, any other value
 *    the alpha bound. So the coding Encode chooses is sized by its own
 *    index, 3 - (codingFlags & 3) for a layout with alpha and
 *    3 - (codingFlags & 2) for one without (whose coding has no alpha
 *    whatever bit 0 holds), and a coding Encode writes for another family
 *    by that family's query.
 *    Both scans share a bound, and the family without alpha codings answers
 *    alike at every index.
 *    The query computes in unsigned 32-bit arithmetic, every product and sum
 *    of its formula modulo 2^32, and answers the bound wherever no step
 *    wraps. A step wraps exactly where the formula's exact value reaches
 *    2^32: for the 8-bit codings the bound, which they then answer modulo
 *    2^32; for the 10-bit ones, which count the bound in bits and make it
 *    bytes, ((bits) >> 3) + 4, the count of bits, from a bound of about 2^29.
 *    They then answer ((bits modulo 2^32) >> 3) + 4, the bound less
 *    floor(bits / 2^32) x 2^29, which is the bound modulo 2^32 only where
 *    floor(bits / 2^32) is a multiple of 8 ("ArGX" at 16384 x 8192: bound
 *    671,220,740, answer 134,349,828). A wrapped answer is no size a frame
 *    needs, and may be smaller than at a smaller size; what a caller may
 *    rely on is that the routines and entry points of the coding keep to it
 *    all the same: a frame that fits in it codes and decodes as at any other
 *    size; an encoder whose frame does not fit stops with 1, and a decoder
 *    stops with 4 (or 2, 3, 5 for another fault found first) where its
 *    reading passes it. Nothing is stored or loaded past 20 + the answer,
 *    and no size is refused because the answer wraps.
 *    So where an answer has wrapped, not every frame codes: never one with
 *    every row stored raw, and none where the answer is below the fewest
 *    bits a frame of the coding takes: height x (1 + m x U), for U units a
 *    row (width pixels, or (width + 1) / 2 pairs) and m bits a unit at its
 *    shortest codes. m is, a pixel: 7 " RGB", 9 "ARGB", 5 " rGB" and the
 *    8-bit 4:4:4 codings without alpha, 6 "ArGB" and those with alpha; 8 and
 *    7 the progressive and interlaced 10-bit 4:4:4 codings, 10 and 9 with
 *    alpha; 10 "RGBX", 7 "rGBX", 13 "ARGX", 9 "ArGX"; a pair: 8 the 8-bit
 *    4:2:2 codings, 10 with alpha; 12 and 10 the 10-bit ones, 16 and 14 with
 *    alpha. Just past a wrap the answer is small and no frame codes: at
 *    16384 x 8192 no frame of "ARGX", "ArGX", "CA4p" or "CA4i" codes (their
 *    answer is 134,349,828 bytes, their fewest 150,995,968 or more), while
 *    every frame of every other coding does.
 *  - ImageBufferSize(codingFlags, width), width taken as unsigned, is the
 *    row buffer of the family's progressive codings, in the same
 *    arithmetic; their decoders refuse (10) a width at which it wraps.
 *
 * Statuses (CodecStatus, see VorelStatus)
 *  - 0 success: an encoder coded the whole image; a decoder decoded a whole
 *    image from the bits at the cursor. The coded format carries no check
 *    of its own (no length, no checksum): a damaged frame decodes with 0,
 *    to other pixels, wherever its bits read as codes, as most bits do
 *    (" RGB" and "2vuy" frames of 48 x 16 among them, cut to the header and
 *    40 bytes and padded with zeros or with 0xFF). The end cursor against
 *    the frame's stored length finds some such damage, not all: a frame
 *    whose rows are stored raw, cut so and padded with 0xFF, ends on the
 *    encoder's own cursor. A caller that must know a frame is undamaged
 *    checks it by means of its own, such as a checksum kept beside the
 *    frame.
 *  - 7 refused: unsupported pixel format or coding, bad frame header, or
 *    the vector route chosen without SSE.
 *  - 8 to 15: argument errors, found before any row is read or written. A
 *    routine leaves the cursor unchanged. An entry point leaves it
 *    unchanged for 12 to 14 and for a start cursor it refuses (10); every
 *    other argument error is its routine's, found after the entry point
 *    has taken the header (where the entry point answers 7, no routine
 *    runs): *wordPos is then 5 on, past the header (which an encoder has
 *    written), and a decoder's *bitPos realigned for an unaligned
 *    codedBuffer. VorelAnyRedecode runs no routine for "r4fl" and the
 *    Y'CbCr layouts: past 12 to 14 and the 10 for a header above word
 *    2^31 - 6, it answers 7 there with *wordPos 5 on.
 *  - 1 to 5: a fault found after a row (output past the coded-size bound,
 *    a row outside the image, the row buffer or the read bound exceeded):
 *    the routine stops there with the cursor at that point; the image or
 *    frame is incomplete. That cursor may lie past the coded buffer, by up
 *    to a row: at most 8 x width + 12 bytes past the header's 20 bytes and
 *    CodingBufferSize, though nothing was stored or loaded past those. Do
 *    not take it as a frame's length, nor copy or store up to it.
 *  - 16 to 20: warnings about misaligned arguments (base address, row
 *    stride: which layouts warn is under "Images"; wordPos or bitPos
 *    pointer, coded buffer). The whole image or frame was coded or decoded,
 *    as with 0, before the warning was returned.
 *  - So 0 and 16 to 20, and only these, mean a complete result
 *    (VOREL_STATUS_COMPLETE): the whole image coded, or decoded from the
 *    frame's bits, which gives the coded image when the frame is undamaged
 *    (see 0). Every other status leaves it incomplete.
 *  - Entry points return 12, 13 or 14 for a null wordPos, bitPos or
 *    codedBuffer before touching any memory.
 * ----------------------------------------------------------------------------
 */
#ifndef VOREL_CODEC_API_H
#define VOREL_CODEC_API_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define VOREL_API
#elif defined(VOREL_BUILDING_LIBRARY)
#define VOREL_API __attribute__((visibility("default")))
#else
#define VOREL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Shared types                                                             */
/* ------------------------------------------------------------------------ */

/* Result of every codec entry point, coding routine and comparison. */
typedef int32_t CodecStatus;

/* Values of CodecStatus. */
enum VorelStatus {
  kVorelOk = 0,
  kVorelCodedBoundExceeded = 1,   /* encoder output would pass the coded-size bound */
  kVorelDestinationRow = 2,       /* a destination row would leave the image */
  kVorelRowBufferOverflow = 3,    /* the row buffer would overflow */
  kVorelReadBoundExceeded = 4,    /* decoding would read past the coded-size bound */
  kVorelSourceRow = 5,            /* a source row would leave the image */
  kVorelImagesDiffer = 6,         /* comparison: the two images differ */
  kVorelUnsupported = 7,          /* unsupported format/coding, bad header, no SSE */
  kVorelBadWidth = 8,
  kVorelBadHeight = 9,
  kVorelBadRowBytes = 10,
  kVorelNullBaseAddr = 11,
  kVorelNullWordPos = 12,
  kVorelNullBitPos = 13,
  kVorelNullCodedBuffer = 14,
  kVorelNullRowBuffer = 15,
  kVorelMisalignedBaseAddr = 16,
  kVorelMisalignedRowBytes = 17,
  kVorelMisalignedWordPos = 18,
  kVorelMisalignedBitPos = 19,
  kVorelMisalignedCodedBuffer = 20
};

/* Nonzero when a status means a complete result: 0, or one of the
 * misalignment warnings 16 to 20 (what a decoder's complete result tells of
 * a damaged frame: see "Statuses" above). */
#define VOREL_STATUS_COMPLETE(status) ((status) == 0 || ((status) >= 16 && (status) <= 20))

/* A pixel format: a four-character code read big-endian ("2vuy" is
 * 0x32767579), or one of the numbers 16, 24 and 32. Printed from its most
 * significant byte down, a code reads as its name ("2vuy"). */
typedef uint32_t PixelFormat;

/* A coding format as a 32-bit value: the little-endian reading of its four
 * stored bytes (" RGB" is 0x42475220). Printed from its least significant
 * byte up, a coding reads as stored (" RGB"); from the most significant
 * byte down, as PixelFormat is, it reads backwards ("BGR "). */
typedef uint32_t CodingFormat;

/* CodingFlags bits.
 * KEEP_ALPHA: code the alpha samples of a layout with alpha (an alpha coding);
 * without it, or for a layout without alpha, the coding has none.
 * INTERLACED: an interlaced coding, which predicts every row from its own
 * left samples (the row's first unit from the first unit of the row before)
 * and decodes without a row buffer; without it a progressive coding, which
 * predicts rows after the first from the row above as well and whose
 * decoders keep that row in rowBuffer. Choose interlaced for interlaced
 * material, whose rows alternate between two fields, and where progressive
 * codes no smaller: on the photographs of docs/PERFORMANCE.md the
 * progressive Y'CbCr codings code 5 to 11% smaller, the 10-bit 4:4:4 ones
 * 1 to 2% (ratio "2vuy" 3.27 against 2.95, "v408" 5.06 against 4.76,
 * "v410" 2.94 against 2.89), while the interlaced R'G'B' codings code about
 * as small (24: 2.85 against 2.86) or smaller (32 with alpha: 3.18 against
 * 2.89) and decode faster, but into "F10k" (0.87x zstd -1 against 0.93x). */
#define VOREL_CODING_KEEP_ALPHA 0x1u
#define VOREL_CODING_INTERLACED 0x2u

/* DecodeFlags bits.
 * VECTOR_ALLOWED: decode with the SSE2 routine where the family has one for
 * the layout (its section's "Vector route") and |rowBytes| is a multiple of
 * 16. SSE_AVAILABLE: the caller states that the processor has SSE (set it
 * from IsSSEAvailable()); it is not asked again. VECTOR_ALLOWED without
 * SSE_AVAILABLE on such a layout and stride gives 7 and decodes nothing
 * (*wordPos has stepped over the header); leave VECTOR_ALLOWED clear for
 * the scalar routine. The SSE2 routes into "b64a" and "v216" warn 16 for a
 * base address off an 8-byte boundary, where the scalar routines warn only
 * off a 4-byte one (every route decodes the whole image either way).
 * HOST_FLAG is accepted and unread. */
#define VOREL_DECODE_VECTOR_ALLOWED 0x1u
#define VOREL_DECODE_SSE_AVAILABLE 0x2u
#define VOREL_DECODE_HOST_FLAG 0x4u

/* ------------------------------------------------------------------------ */
/* Argument checks and status hook                                          */
/* ------------------------------------------------------------------------ */

/* The coding routines' argument checks, exported for a caller that wants to
 * check arguments as a routine would before calling it (none need be
 * called). They read only the pointers' values; routineName is not read.
 * AaL (the check of encoders and interlaced decoders): the first test that
 * fails gives 8 width <= 0, 9 height <= 0, 10 |rowBytes| of 2^28 or more,
 * width x bitsPerPixel outside int32_t or above |rowBytes| x 8, 11 to 14 a
 * null baseAddr, wordPos, bitPos, codedBuffer, 16 baseAddr & alignMask, 17
 * |rowBytes| & alignMask, 18 to 20 wordPos, bitPos, codedBuffer off a 4-byte
 * boundary; else 0. The routines also refuse (10) a |rowBytes| smaller than
 * one stored row of their layout, which AaL does not test ("Images").
 * Z2 (progressive decoders): 15 for a null rowBuffer where AaL gives 0 or
 * 16 to 20, else AaL's result. Zc (their SSE2 forms): Z2, then 17 where Z2
 * gives 0 and |rowBytes| is not a multiple of 16. Ix: AaL, then 17 where AaL
 * gives 0 and |rowBytes| is not a multiple of 16; no routine runs it. */
VOREL_API CodecStatus AaL(const char* routineName, int32_t bitsPerPixel, uint32_t alignMask,
                          int32_t width, int32_t height, int32_t rowBytes, const void* baseAddr,
                          const int32_t* wordPos, const uint32_t* bitPos, const void* codedBuffer);
VOREL_API CodecStatus Z2(const char* routineName, int32_t bitsPerPixel, uint32_t alignMask,
                         int32_t width, int32_t height, int32_t rowBytes, const void* baseAddr,
                         const int32_t* wordPos, const uint32_t* bitPos, const void* codedBuffer,
                         const void* rowBuffer);
VOREL_API CodecStatus Ix(const char* routineName, int32_t bitsPerPixel, uint32_t alignMask,
                         int32_t width, int32_t height, int32_t rowBytes, const void* baseAddr,
                         const int32_t* wordPos, const uint32_t* bitPos, const void* codedBuffer);
VOREL_API CodecStatus Zc(const char* routineName, int32_t bitsPerPixel, uint32_t alignMask,
                         int32_t width, int32_t height, int32_t rowBytes, const void* baseAddr,
                         const int32_t* wordPos, const uint32_t* bitPos, const void* codedBuffer,
                         const void* rowBuffer);
/* The status hook: each fault a routine finds after a row (1 to 5) passes
 * through Vf with the routine's name, and the routine acts on what Vf
 * returns (it stops with it, but an encoder's first 1 has it code the frame
 * again). This Vf returns code unchanged and does nothing else; a program
 * that puts its own in place of the shared library's must do the same. */
VOREL_API CodecStatus Vf(const char* routineName, CodecStatus code);

/* ------------------------------------------------------------------------ */
/* Coding formats                                                           */
/* ------------------------------------------------------------------------ */

/* Coding format chosen for a pixel format and CodingFlags; 0 when none. */
VOREL_API CodingFormat Lf(PixelFormat pixelFormat, uint32_t codingFlags);
/* Canonical coding format for an alias; any other value unchanged. */
VOREL_API CodingFormat JU(CodingFormat codingFormat);
/* The codec type of a canonical coding's family, read big-endian; else 0. */
VOREL_API uint32_t sf4(CodingFormat codingFormat);

/* Fixed notice text: 94 characters and a terminating zero. */
VOREL_API const char* NoticeText(void);

/* ------------------------------------------------------------------------ */
/* Pixel-format catalogue                                                   */
/* ------------------------------------------------------------------------ */


/* The pixel format served for a host's code: alternative and Windows codes
 * fold to their layout; "R10k", "r210" and 32 take the form `range` selects
 * (2 video, 1 full, anything else the default "F10k", "S210", 32); a bitmap
 * description (codes 0, "DIB ", "BGR ", "ABGR" in memory, and 3 with the red,
 * green and blue `masks`) resolves by the low 8 bits of `depth`, giving 0 when
 * it cannot. `masks` is read only for code 3 at depth 16 or 24, and may be
 * null (giving 0 there). Every other code comes back unchanged. */
VOREL_API PixelFormat sf0(uint32_t depth, PixelFormat pixelFormat, const uint32_t* masks,
                          int32_t range);
/* 1 for a bitmap description code with a positive (bottom-up) height, else 0. */
VOREL_API int32_t sf1(PixelFormat pixelFormat, int32_t height);
/* Bits per component of the stored samples; 0 for an unknown code. */
VOREL_API int32_t sfD(PixelFormat pixelFormat);
/* Bits per sample an R'G'B' coding needs to hold the format losslessly; 0 if unknown. */
VOREL_API int32_t sfy(PixelFormat pixelFormat);
/* Bits per sample a Y'CbCr coding needs to hold the format losslessly; 0 if unknown. */
VOREL_API int32_t sfA(PixelFormat pixelFormat);
/* 1 when the format has an alpha channel, else 0. */
VOREL_API int32_t sfR(PixelFormat pixelFormat);
/* Samples per pixel (2 for 4:2:2 layouts); 1 for an unknown code. */
VOREL_API int32_t sfJ(PixelFormat pixelFormat);
/* Horizontal chroma subsampling factor, 1 or 2; 0 for an unknown code. */
VOREL_API int32_t sfk(PixelFormat pixelFormat);
/* Bytes per pixel, rounded up ("v210" gives 3); 0 for an unknown code. */
VOREL_API int32_t PixelFormatSize(PixelFormat pixelFormat);

/* ------------------------------------------------------------------------ */
/* Image comparison                                                         */
/* ------------------------------------------------------------------------ */


/* Comparisons return 0 when every compared unit is equal and 6 at the first
 * one that differs. imageA and imageB are the addresses of the first row
 * compared; row k lies k times that image's own signed stride further on.
 * Only the compared units of each row are read, never the bytes after them. */

/* Dispatch by pixel format; a zero compareAlpha leaves alpha out. Returns 7
 * for a format it does not handle, before reading either image. */
VOREL_API CodecStatus i0F(PixelFormat pixelFormat, int32_t compareAlpha, uint32_t width,
                          uint32_t height, int32_t rowBytesA, const void* imageA,
                          int32_t rowBytesB, const void* imageB);

/* Per-layout loops; functions in one group behave identically. */
/* 16-byte pixels, all bytes ("r4fl" with alpha) */
VOREL_API CodecStatus i0P(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i0C(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
/* 16-byte pixels, bytes 4 to 15 ("r4fl" without alpha) */
VOREL_API CodecStatus i01(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i0n(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
/* 8-byte pixels, all bytes ("b64a", "L64A", "A46L" with alpha) */
VOREL_API CodecStatus i0z(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i08(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i05(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
/* 8-byte pixels, bytes 2 to 7 ("b64a", "L64A" without alpha) */
VOREL_API CodecStatus i0B(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i0d(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
/* 8-byte pixels, bytes 0 to 5 ("A46L" without alpha) */
VOREL_API CodecStatus i0f(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i0K(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
/* 6-byte pixels, all bytes ("b48r") */
VOREL_API CodecStatus i0S(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i0p(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
/* 4-byte pixels, all bytes */
VOREL_API CodecStatus i03(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i0U(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i0l(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus ImageVUYACompare(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i0m(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
/* 4-byte pixels, all bits but bits 0 and 1 of byte 0 ("v410") */
VOREL_API CodecStatus i0k(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i0E(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i0N(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
/* 4-byte pixels, all bits but bits 6 and 7 of byte 0 ("r210") */
VOREL_API CodecStatus i0s(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i0r(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
/* 4-byte pixels, bytes 0 to 2 ("v408", "VUYA" without alpha) */
VOREL_API CodecStatus i0W(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i0y(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus ImageVUY_Compare(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
/* 4-byte pixels, bytes 1 to 3 (32, "r408" without alpha) */
VOREL_API CodecStatus i0R(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i0a(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i0X(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
/* 4-byte pixel pairs, (width + 1) / 2 per row ("2vuy", "UYVY", "yuvs", "yuvu") */
VOREL_API CodecStatus i07(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i0j(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus ImageUYVYCompare(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i0v(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
/* 8-byte pixel pairs, (width + 1) / 2 per row ("v216", "Y216") */
VOREL_API CodecStatus i00(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
VOREL_API CodecStatus i0G(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
/* "v210" rows of (4 * pairs + 2) / 3 little-endian words: bits 0 to 29 of
 * whole words, of a partial last word only the fields inside the row. */
VOREL_API CodecStatus i0e(uint32_t pairCount, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);
/* As i0e with (width + 1) / 2 pairs. */
VOREL_API CodecStatus i0H(uint32_t width, uint32_t height, int32_t rowBytesA,
    const void* imageA, int32_t rowBytesB, const void* imageB);

/* ------------------------------------------------------------------------ */
/* Universal entry points                                                   */
/* ------------------------------------------------------------------------ */


/* Codes one image in the coding that Lf gives for (pixelFormat, codingFlags):
 * writes the frame header at word *wordPos, advances *wordPos by 5 and runs
 * the encode routine from the cursor. 7 with nothing written when Lf gives no
 * coding, 7 after the header when no routine codes the format; 12, 13, 14 for
 * a null wordPos, bitPos or codedBuffer, before anything is touched. */
VOREL_API CodecStatus VorelAnyEncode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,
                                     int32_t height, int32_t rowBytes, const void* baseAddr,
                                     int32_t* wordPos, uint32_t* bitPos, void* codedBuffer);

/* Decodes the frame at the cursor into pixelFormat. Accepts "Drov" for "Tuli"
 * and 0xAD for 0xFF, normalises the coding with JU, reads an unaligned
 * codedBuffer from the 4-byte boundary next to it (moving *bitPos, also when
 * the header is refused), then advances *wordPos by 5 and runs the decode
 * routine of the pair, its vector form when decodeFlags allow vector code and
 * |rowBytes| is a multiple of 16 (7 then without SSE). ycbcrMatrix goes to
 * routines that convert, rowBuffer to those of progressive codings.
 * The frame chooses the family, and so the buffer sizes it needs: to decode
 * frames you did not write, size codedBuffer and rowBuffer for every family
 * ("Buffers for any frame" in the guide at the top). */
VOREL_API CodecStatus VorelAnyDecode(PixelFormat pixelFormat, int32_t width, int32_t height,
                                     int32_t rowBytes, void* baseAddr, int32_t ycbcrMatrix,
                                     int32_t* wordPos, uint32_t* bitPos, const void* codedBuffer,
                                     uint32_t decodeFlags, void* rowBuffer);

/* Decodes again a frame that VorelAnyEncode coded from an R'G'B' layout, from
 * the encoder's start cursor. Only the written header form with exactly the
 * coding Lf gives is accepted; *wordPos advances by 5 once Lf gives a coding;
 * codedBuffer is used as passed. It serves the R'G'B' layouts only (16 to
 * "S210" in the list at the top, "R10k" and "r210"): for "r4fl" and the
 * Y'CbCr layouts it returns 7 after stepping over the header, so verify those
 * frames with their family's Redecode (see "Which family codes a layout").
 * Buffers as the guide at the top says. */
VOREL_API CodecStatus VorelAnyRedecode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,
                                       int32_t height, int32_t rowBytes, void* baseAddr,
                                       int32_t* wordPos, uint32_t* bitPos, const void* codedBuffer,
                                       uint32_t decodeFlags, void* rowBuffer);

/* ------------------------------------------------------------------------ */
/* 8-bit R'G'B' family (RGBA8bf, codec type "Tul1")                         */
/* ------------------------------------------------------------------------ */

/* Codings: " RGB" (progressive), " rGB" (interlaced), and with an alpha
 * sample per pixel "ARGB" and "ArGB". Samples are full-range 8-bit R'G'B'
 * (and alpha); every other layout is converted on the way in and out, the
 * Y'CbCr and "r4fl" ones through ycbcrMatrix. Encode codes every layout but
 * 16, "L555", "L565" and "yuvu" (7 with nothing written), and cannot read
 * "R10k" and "r210" (7 after the header); Decode writes every layout but
 * "yuvu". Native layouts (their samples are the coding's: a round trip gives
 * back their bytes, but for the alpha of a coding without it): 24, "24BG",
 * 32, "ABGR", "RGBA", "BGRA". Vector route: pixel format 32. */
VOREL_API CodecStatus VorelRGBA8bfEncode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,
                                         int32_t height, int32_t rowBytes, const void* baseAddr,
                                         int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                                         void* codedBuffer);
VOREL_API CodecStatus VorelRGBA8bfDecode(PixelFormat pixelFormat, int32_t width, int32_t height, int32_t rowBytes,
                                         void* baseAddr, int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                                         const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer);
VOREL_API CodecStatus VorelRGBA8bfRedecode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,
                                           int32_t height, int32_t rowBytes, void* baseAddr, int32_t ycbcrMatrix,
                                           int32_t* wordPos, uint32_t* bitPos, const void* codedBuffer,
                                           uint32_t decodeFlags, void* rowBuffer);

/* codingIndex 0 "ArGB", 1 " rGB", 3 " RGB", every other value (2 "ARGB"
 * included) the alpha codings: ((height + 7) >> 3) + 3 x width x height +
 * 6 x width + 4 without alpha, ((height + 7) >> 3) + 4 x width x height +
 * 8 x width + 4 with it. */
VOREL_API uint32_t VorelRGBA8bfCodingBufferSize(int32_t codingIndex, int32_t width, int32_t height);

/* 4 x width + 12 for both progressive codings, whatever codingFlags holds. */
VOREL_API uint32_t VorelRGBA8bfImageBufferSize(uint32_t codingFlags, int32_t width);

/* ------------------------------------------------------------------------ */
/* 8-bit Y'CbCr 4:2:2 family (YCbCrA8bv4224, codec type "Tul3")             */
/* ------------------------------------------------------------------------ */

/* Codings: "BYRY" (progressive), "BYRy" (interlaced), and with two alpha
 * samples per pixel pair "C82p" and "C82i". Encode codes every layout under
 * "Images" but 16, "L555", "L565", "b48r" and "yuvu" (7 with nothing
 * written), those with alpha in "C82p" and "C82i" when keepAlpha is set, and
 * cannot read "R10k" and "r210" (7 after the header); every coding decodes
 * into the same 26 layouts. Native layouts (see the R'G'B' family): "2vuy",
 * "yuvs", "UYVY". Vector route: "2vuy", "yuvs" and "UYVY". */
VOREL_API CodecStatus VorelYCbCrA8bv4224Encode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,
                                               int32_t height, int32_t rowBytes, const void* baseAddr,
                                               int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                                               void* codedBuffer);
VOREL_API CodecStatus VorelYCbCrA8bv4224Decode(PixelFormat pixelFormat, int32_t width, int32_t height,
                                               int32_t rowBytes, void* baseAddr, int32_t ycbcrMatrix,
                                               int32_t* wordPos, uint32_t* bitPos, const void* codedBuffer,
                                               uint32_t decodeFlags, void* rowBuffer);
VOREL_API CodecStatus VorelYCbCrA8bv4224Redecode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,
                                                 int32_t height, int32_t rowBytes, void* baseAddr,
                                                 int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                                                 const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer);

/* codingIndex 0 "C82i", 1 "BYRy", 2 "C82p", 3 "BYRY", any other value the
 * alpha bound. With c = (width + 1) / 2 pairs: ((height + 7) >> 3) + 4 x c x
 * height + 8 x c + 4 without alpha, ((height + 7) >> 3) + 6 x c x height +
 * 12 x c + 4 with it; 0 for a width or height of 0. */
VOREL_API uint32_t VorelYCbCrA8bv4224CodingBufferSize(int32_t codingIndex, int32_t width, int32_t height);

/* With n = width / 2: 6 x n + 18 with keepAlpha set in codingFlags (the
 * "C82p" size, which serves both progressive codings), else 4 x n + 12. */
VOREL_API uint32_t VorelYCbCrA8bv4224ImageBufferSize(uint32_t codingFlags, int32_t width);

/* ------------------------------------------------------------------------ */
/* Signed-chroma 8-bit Y'CbCr 4:2:2 family (YCbCr8bw422, codec type "Tul4") */
/* ------------------------------------------------------------------------ */

/* Codings: "YbYr" (progressive) and "Ybyr" (interlaced) of "yuvu" images,
 * whose chroma bytes are two's complement; the only layout either way
 * (keepAlpha is ignored), and its native layout (see the R'G'B' family).
 * The family has no colour matrix and no vector
 * routines; decodeFlags is accepted and unread. Decode leaves the cursor
 * unchanged for a coding of another family, also for an unaligned
 * codedBuffer. */
VOREL_API CodecStatus VorelYCbCr8bw422Encode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,
                                             int32_t height, int32_t rowBytes, const void* baseAddr,
                                             int32_t* wordPos, uint32_t* bitPos, void* codedBuffer);
VOREL_API CodecStatus VorelYCbCr8bw422Decode(PixelFormat pixelFormat, int32_t width, int32_t height,
                                             int32_t rowBytes, void* baseAddr, int32_t* wordPos, uint32_t* bitPos,
                                             const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer);
VOREL_API CodecStatus VorelYCbCr8bw422Redecode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,
                                               int32_t height, int32_t rowBytes, void* baseAddr, int32_t* wordPos,
                                               uint32_t* bitPos, const void* codedBuffer, uint32_t decodeFlags,
                                               void* rowBuffer);

/* Both codings' bound, the same at every codingIndex: with c = (width + 1)
 * / 2 pairs, ((height + 7) >> 3) + 4 x c x height + 8 x c + 4; 0 for a width
 * or height of 0. */
VOREL_API uint32_t VorelYCbCr8bw422CodingBufferSize(int32_t codingIndex, int32_t width, int32_t height);

/* 4 x ((width + 1) / 2) + 12, whatever codingFlags holds. */
VOREL_API uint32_t VorelYCbCr8bw422ImageBufferSize(uint32_t codingFlags, int32_t width);

/* ------------------------------------------------------------------------ */
/* 8-bit Y'CbCr 4:4:4 family (YCbCrA8bv4444, codec type "Tul2")             */
/* ------------------------------------------------------------------------ */

/* Codings, one pixel a unit, in two sample conventions: video range as
 * "v408" (luma 16..235, alpha 16..235): " YBR" (progressive), " yBR"
 * (interlaced), and with an alpha sample per pixel "AYBR", "AyBR";
 * zero-based luma and full-range alpha as "r408" (luma 0..219, alpha
 * 0..255): " YbR", " ybR", "AYbR", "AybR". Encode codes the full-range
 * R'G'B' layouts, "r4fl" and "r408" in the zero-based codings, the
 * video-range R'G'B' layouts and the other Y'CbCr layouts in the
 * video-range ones, and "2vuy", "yuvs" and "UYVY" in the 8-bit 4:2:2
 * codings "BYRY" and "BYRy" instead; 7 with nothing written for 16,
 * "L555", "L565", "b48r" and "yuvu", 7 after the header for "R10k" and
 * "r210". Every coding decodes into all 26 layouts of both models (not 16,
 * "L555", "L565", "b48r", "yuvu"). ycbcrMatrix is used by the R'G'B'
 * layouts only. Native layouts (see the R'G'B' family): "v408" and "VUYA"
 * of the video-range codings, "r408" of the zero-based ones. Vector route:
 * "v408" (video-range codings), "r408" (zero-based ones), "2vuy", "yuvs"
 * and "UYVY". */
VOREL_API CodecStatus VorelYCbCrA8bv4444Encode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,
                                               int32_t height, int32_t rowBytes, const void* baseAddr,
                                               int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                                               void* codedBuffer);
VOREL_API CodecStatus VorelYCbCrA8bv4444Decode(PixelFormat pixelFormat, int32_t width, int32_t height,
                                               int32_t rowBytes, void* baseAddr, int32_t ycbcrMatrix,
                                               int32_t* wordPos, uint32_t* bitPos, const void* codedBuffer,
                                               uint32_t decodeFlags, void* rowBuffer);
VOREL_API CodecStatus VorelYCbCrA8bv4444Redecode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,
                                                 int32_t height, int32_t rowBytes, void* baseAddr,
                                                 int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                                                 const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer);

/* codingIndex 0 "AyBR", 1 " yBR", 3 " YBR", any other value "AYBR"; the
 * zero-based codings have the bounds of their video-range twins.
 * 3 x width x height + 6 x width + (height + 7) / 8 + 4 without alpha,
 * 4 x width x height + 8 x width + (height + 7) / 8 + 4 with. */
VOREL_API uint32_t VorelYCbCrA8bv4444CodingBufferSize(int32_t codingIndex, int32_t width, int32_t height);

/* 4 x width + 12 for every coding, whatever codingFlags holds. */
VOREL_API uint32_t VorelYCbCrA8bv4444ImageBufferSize(uint32_t codingFlags, int32_t width);

/* ------------------------------------------------------------------------ */
/* 10-bit Y'CbCr 4:2:2 family (YCbCrA10bv4224, codec type "Tul6")           */
/* ------------------------------------------------------------------------ */

/* Codings of 10-bit video-range samples (luma 64..940, chroma centred on
 * 512), a unit a pixel pair: YCbCr10bv422p (bytes A2 59 52 59, progressive),
 * YCbCr10bv422i (A2 59 52 79, interlaced), and with two alpha samples a
 * pair (alpha on the luma scale, 64 transparent, 940 opaque) "CA2p" and
 * "CA2i". Encode codes the thirteen layouts with alpha (32, "ABGR", "BGRA",
 * "RGBA", "VRGB", "b64a", "L64A", "A46L", "V416", "r4fl", "v408", "VUYA",
 * "r408") in the alpha codings when keepAlpha is set, and they and the
 * layouts without alpha (24, "24BG", "F10k", "S10k", "F210", "S210", "v410",
 * "v216", "Y216", "v210") in the others; "2vuy", "yuvs" and "UYVY" in the
 * 8-bit 4:2:2 codings "BYRY" and "BYRy"; 7 with nothing written for every
 * other layout, 7 after the header for "R10k" and "r210" (no routine
 * serves them). Every other pair of a coding and a layout is built both
 * ways:
 * - the native layouts "v210", "v216" (codes << 6) and "Y216" (codes << 4,
 *   read clamped to 4..1019) keep the samples; "2vuy", "yuvs" and "UYVY"
 *   take each code's top 8 bits;
 * - the per-pixel layouts: decoding gives pixel 2k its pair's chroma and
 *   pixel 2k + 1 the rounded mean of pairs k and k + 1 (the last pair's own
 *   at the row end); R'G'B' converts with ycbcrMatrix (1 BT.709, 2 SMPTE
 *   240M, any other value BT.601) at the layout's precision (8 bits for the
 *   byte layouts, 10 for "F10k"/"F210", 12 in the top bits of the 16-bit
 *   fields), video range for "VRGB" (16..235) and "S10k"/"S210"
 *   (64..940), clamped; "v410" keeps the codes, "V416" codes << 6, "v408",
 *   "VUYA", "r408" the top 8 bits (luma zero-based in "r408"), "r4fl"
 *   code / 1023 (luma less black, at least 0). Encoding converts each pixel
 *   the same way back, filters chroma 1, 2, 1 around each pair's even pixel
 *   (the first pixel standing in for the one before it; an odd width
 *   repeats the last pixel) and clamps the pair's samples to 0..1023.
 * - Alpha: the codings without alpha decode alpha opaque (transparent
 *   for a zero low byte of alphaFill: the entry points pass 1); the alpha
 *   codings write the coded alpha, (A - 64) x M / 876 rounded and clamped
 *   into a full-range field of M = 255 or 4095 ("r4fl" 1023, as a float),
 *   A << 6 into "V416", A >> 2 into "v408" and "VUYA", and their encoders
 *   take a layout's alpha back onto that scale; layouts without alpha
 *   ignore it.
 * An odd width codes whole pairs: the pair layouts keep the luma stored
 * after the last pixel, the others repeat the last pixel. Decode takes only a header in its written form and one of the
 * family's four codings (with their aliases 82 59 52 59, 82 59 72 59,
 * 59 52 59 A2 and 82 59 52 79, 82 59 72 79, 79 52 59 A2); any other coding,
 * "BYRY" included, is 7 with wordPos unchanged, bitPos realigned. Vector
 * route: "v216", "v210", "2vuy", "yuvs" and "UYVY" in every coding, SSE2
 * routines that take any base address. ycbcrMatrix is used by the R'G'B'
 * layouts only. */
VOREL_API CodecStatus VorelYCbCrA10bv4224Encode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,
                                                int32_t height, int32_t rowBytes, const void* baseAddr,
                                                int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                                                void* codedBuffer);
VOREL_API CodecStatus VorelYCbCrA10bv4224Decode(PixelFormat pixelFormat, int32_t width, int32_t height,
                                                int32_t rowBytes, void* baseAddr, int32_t ycbcrMatrix,
                                                int32_t* wordPos, uint32_t* bitPos, const void* codedBuffer,
                                                uint32_t decodeFlags, void* rowBuffer);
VOREL_API CodecStatus VorelYCbCrA10bv4224Redecode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,
                                                  int32_t height, int32_t rowBytes, void* baseAddr,
                                                  int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                                                  const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer);

/* codingIndex 0 "CA2i", 1 YCbCr10bv422i, 2 "CA2p", 3 YCbCr10bv422p, any
 * other value the alpha bound. With c = (width + 1) / 2 pairs:
 * ((40 x c x height + 64 x c + height + 7) >> 3) + 4 without alpha,
 * ((60 x c x height + 96 x c + height + 7) >> 3) + 4 with it; 0 for a width
 * or height of 0. */
VOREL_API uint32_t VorelYCbCrA10bv4224CodingBufferSize(int32_t codingIndex, int32_t width, int32_t height);

/* With n = width / 2: the larger of 12 x n + 36 (keepAlpha set in
 * codingFlags) or 8 x n + 24 (clear), and the bytes of n pairs' "v210"
 * words rounded up to a multiple of 128. */
VOREL_API uint32_t VorelYCbCrA10bv4224ImageBufferSize(uint32_t codingFlags, int32_t width);

/* ------------------------------------------------------------------------ */
/* 10-bit Y'CbCr 4:4:4 family (YCbCrA10bv4444, codec type "Tul5")           */
/* ------------------------------------------------------------------------ */

/* Codings of 10-bit video-range samples (luma 64..940, chroma centred on
 * 512), a unit a pixel: YCbCr10bv444p (bytes 59 42 52 0A, progressive),
 * YCbCr10bv444i (79 42 52 0A, interlaced), and with an alpha sample a pixel
 * (on the luma scale, 64 transparent, 940 opaque) "CA4p" and "CA4i". Encode
 * codes the layouts with alpha 32, "ABGR", "RGBA", "BGRA", "VRGB", "b64a",
 * "L64A", "A46L", "V416" and "r4fl" in the alpha codings when keepAlpha is
 * set, and they and 24, "24BG", "F10k", "S10k", "F210", "S210" and "v410" in
 * the others; "v408" and "VUYA" in the 8-bit video-range 4:4:4 codings,
 * "r408" in the zero-based ones, "v210", "v216" and "Y216" in the 10-bit
 * 4:2:2 codings and "2vuy", "yuvs" and "UYVY" in the 8-bit 4:2:2 codings
 * (the header then names that coding and its family's routine codes the
 * image); 7 with nothing written for every other layout, 7 after the header
 * for "R10k" and "r210". Every other pair of a coding and a layout is built
 * both ways:
 * - the native layouts "v410" (the codes; the word's low two bits written 0
 *   and ignored on the way in) and "V416" (codes << 6; the codings without
 *   alpha write alpha 940 << 6, or 64 << 6 for a zero low byte of
 *   alphaFill: the entry points pass 1) keep the samples;
 * - the other per-pixel layouts convert exactly as the 10-bit 4:2:2
 *   family's do (its section), pixel by pixel, with no chroma filter;
 * - decoding into "v210", "v216", "Y216", "2vuy", "yuvs" and "UYVY" filters
 *   chroma 1, 2, 1 around each pair's even pixel, (C[2k - 1] + 2 x C[2k] +
 *   C[2k + 1] + 2) >> 2 (the first pixel standing in for the one before it,
 *   the last repeated after an odd width), and writes the pairs as the
 *   10-bit 4:2:2 codings do.
 * Decode takes only a header in its written form and one of the family's four
 * codings (the byte-reversed forms of the two without alpha, 0A 52 42 59 and
 * 0A 52 42 79, folded in); any other coding, those that Encode writes for
 * other families included, is 7 with wordPos unchanged, bitPos realigned;
 * Redecode checks those in their own family. Vector route: "v410", "v408",
 * "v216", "v210", "2vuy", "yuvs" and "UYVY" in every coding. ycbcrMatrix is
 * used by the R'G'B' layouts only. */
VOREL_API CodecStatus VorelYCbCrA10bv4444Encode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,
                                                int32_t height, int32_t rowBytes, const void* baseAddr,
                                                int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                                                void* codedBuffer);
VOREL_API CodecStatus VorelYCbCrA10bv4444Decode(PixelFormat pixelFormat, int32_t width, int32_t height,
                                                int32_t rowBytes, void* baseAddr, int32_t ycbcrMatrix,
                                                int32_t* wordPos, uint32_t* bitPos, const void* codedBuffer,
                                                uint32_t decodeFlags, void* rowBuffer);
VOREL_API CodecStatus VorelYCbCrA10bv4444Redecode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,
                                                  int32_t height, int32_t rowBytes, void* baseAddr,
                                                  int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                                                  const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer);

/* codingIndex 0 "CA4i", 1 YCbCr10bv444i, 2 "CA4p", 3 YCbCr10bv444p, any
 * other value the alpha bound: ((30 x width x height + 48 x width + height
 * + 7) >> 3) + 4 without alpha, ((40 x width x height + 64 x width + height
 * + 7) >> 3) + 4 with it; 0 for a width or height of 0. */
VOREL_API uint32_t VorelYCbCrA10bv4444CodingBufferSize(int32_t codingIndex, int32_t width, int32_t height);

/* 8 x width + 24 for every coding, whatever codingFlags holds. */
VOREL_API uint32_t VorelYCbCrA10bv4444ImageBufferSize(uint32_t codingFlags, int32_t width);

/* ------------------------------------------------------------------------ */
/* 10-bit R'G'B' family (RGBA10bf, codec type "Tul7")                        */
/* ------------------------------------------------------------------------ */

/* Codings of 10-bit full-range R'G'B' samples (0..1023), a unit a pixel:
 * "RGBX" (progressive), "rGBX" (interlaced), and with a 10-bit alpha sample
 * a pixel, coded first, "ARGX" and "ArGX". Encode codes "b64a", "L64A",
 * "A46L", "r4fl", "V416", "v408", "VUYA" and "r408" in the alpha codings
 * when keepAlpha is set, and they and "b48r", "F10k", "S10k", "F210",
 * "S210", "v410", "v216", "Y216", "v210", "2vuy", "yuvs" and "UYVY" in the
 * others; 24, "24BG", 32, "ABGR", "RGBA", "BGRA" and "VRGB" in
 * the 8-bit R'G'B' codings (" RGB", " rGB", and with keepAlpha for the
 * layouts with alpha "ARGB", "ArGB": the header then names that coding, the
 * 8-bit family's routine codes the image and that family decodes the
 * frame); 7 with nothing written for every other layout, 7 after the header
 * for "R10k" and "r210". Every other pair of a coding and a layout is built
 * both ways, and the decoders also write 16, "L555" and "L565":
 * - the native layouts keep the codes: "b64a", "L64A", "A46L" and "b48r"
 *   as code << 6 (a round trip gives back each field's top 10 bits; the
 *   codings without alpha write alpha 0xFFC0, or 0 for a zero low byte of
 *   alphaFill: the entry points pass 1), "F10k" and "F210" as their 10-bit
 *   fields (the word's other bits written 0 and ignored on the way in);
 * - "S10k" and "S210" convert to and from the video range 64..940;
 * - the Y'CbCr layouts and "r4fl" convert through ycbcrMatrix at the
 *   layout's precision (see "Samples in wider and narrower fields"), 4:2:2
 *   chroma filtered 1, 2, 1 around each pair's even pixel on the way out and
 *   up-sampled on the way in;
 * - the 8-bit and 16-bit-pixel R'G'B' layouts get each code's top bits
 *   ("VRGB" converted to the video range).
 * Decode takes only a header in its written form and one of the family's
 * four codings (their aliases folded in); any other coding, the 8-bit ones
 * Encode writes included, is 7 with wordPos unchanged, bitPos realigned;
 * Redecode checks those in their own family. Vector route: 32, "b64a",
 * "F10k" and "F210" in every coding. ycbcrMatrix is used by the Y'CbCr
 * layouts
 * only. */
VOREL_API CodecStatus VorelRGBA10bfEncode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,
                                          int32_t height, int32_t rowBytes, const void* baseAddr,
                                          int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                                          void* codedBuffer);
VOREL_API CodecStatus VorelRGBA10bfDecode(PixelFormat pixelFormat, int32_t width, int32_t height, int32_t rowBytes,
                                          void* baseAddr, int32_t ycbcrMatrix, int32_t* wordPos, uint32_t* bitPos,
                                          const void* codedBuffer, uint32_t decodeFlags, void* rowBuffer);
VOREL_API CodecStatus VorelRGBA10bfRedecode(PixelFormat pixelFormat, uint32_t codingFlags, int32_t width,
                                            int32_t height, int32_t rowBytes, void* baseAddr, int32_t ycbcrMatrix,
                                            int32_t* wordPos, uint32_t* bitPos, const void* codedBuffer,
                                            uint32_t decodeFlags, void* rowBuffer);

/* codingIndex 0 "ArGX", 1 "rGBX", 2 "ARGX", 3 "RGBX", any other value the
 * alpha bound: ((30 x width x height + 48 x width + height + 7) >> 3) + 4
 * without alpha, ((40 x width x height + 64 x width + height + 7) >> 3) + 4
 * with it; 0 for a width or height of 0. */
VOREL_API uint32_t VorelRGBA10bfCodingBufferSize(int32_t codingIndex, int32_t width, int32_t height);

/* 8 x width + 24 for every coding, whatever codingFlags holds. */
VOREL_API uint32_t VorelRGBA10bfImageBufferSize(uint32_t codingFlags, int32_t width);

/* Processor queries */

/* Always 1. */
VOREL_API int IsMMXAvailable(void);

/* 1 when CPUID reports SSE (function 1, EDX bit 25) or, when function
 * 0x80000001 exists, the extended MMX flag (its EDX bit 22); otherwise 0.
 * Asks the processor on every call. */
VOREL_API int IsSSEAvailable(void);

#ifdef __cplusplus
}
#endif

#endif /* VOREL_CODEC_API_H */
