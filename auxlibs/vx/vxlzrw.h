// Block compression of the containers: a byte-oriented LZRW1 variant with a run item for
// long runs of one byte and a stored form for blocks that do not shrink, and a framing
// layer that cuts a stream into such blocks with length prefixes.
//
// A block (multi-byte fields high byte first): a form marker (0x40 compressed, 0x80
// stored); the stored form is followed by the input; the compressed form by groups of a
// 16-bit flag word and its 16 items, most significant bit first (1 copy, 0 literal). A
// literal is its byte; a copy is distance * 16 + (length - 3) in two bytes, or, with a
// zero distance, a run: 0x00, (run length - 16) in two bytes, the byte to repeat.
//
// A block stream: the number of bytes that follow (4 bytes, little-endian), then per
// block its length (4 bytes) and its bytes.
#pragma once

#include "platform/core/types.h"

class TStream;

// The largest input of one block.
constexpr int kLzrwBlockSize = 32781;
// The longest block: the stored form of a full input.
constexpr int kLzrwMaxBlock = kLzrwBlockSize + 1;
// What the compressor may write past Count before it falls back to the stored form (a
// flag word and a run item beyond the limit): Dest must hold Count + kLzrwSlack bytes.
constexpr int kLzrwSlack = 6;

extern const char* const SVxLzrwError;    // "LZRW Error!"
extern const char* const SVxCorruptData;  // "Compressed data is corrupt"

// Compresses Count (at most kLzrwBlockSize) bytes into Dest; answers the block length.
Word LzrwCompress(const Byte* Source, Byte* Dest, Word Count);
// Expands a block of Count bytes into Dest, which holds DestSize bytes; answers the
// bytes written. A block that reads past its end, copies from before the output's start
// or overflows Dest raises EReadError "Compressed data is corrupt".
Word LzrwDecompress(const Byte* Source, Byte* Dest, Word Count, Word DestSize = kLzrwBlockSize);
// Looks for a match of 3 to 18 bytes at Position through the 4,096-entry hash table and
// records Position in it. The caller makes sure 3 bytes are left from Position.
bool LzrwFindMatch(const Byte* Source, int Position, int Count, Word* Table, int& MatchStart, int& MatchLength);

// Compresses Count bytes from Source's position into a block stream at Dest's position;
// stops early when Source runs out.
void WriteCompressedBlocks(TStream* Source, TStream* Dest, int64_t Count);
// Reads one block stream from Source and appends what it holds to Dest. Stream errors
// where Source runs out; "Compressed data is corrupt" for lengths that contradict the
// stream or blocks that do not decode. Memory stays at two block buffers.
void ReadCompressedBlocks(TStream* Source, TStream* Dest);
