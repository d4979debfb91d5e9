// Access constants: the text address of a value in a reader memory.
//
// An access constant is seven decimal fields separated by blanks, such as
// "03 03 00 08 01 00 01": family, memory ID, block, byte offset, byte count, bit offset and
// bit count (0 = whole bytes). It is read like the scan format "%d %d %d %d %d %d %d": each
// field starts as 0, a field that cannot be read keeps 0 and ends the scan, text after the
// seventh field is ignored. It is written with "%02d %02d %02d %02d %02d %02d %02d".
//
// Thread-safety: every function is safe to call from any thread; the text returned by
// QsdmEepromToRamAccessConstant belongs to the calling thread.
#pragma once

struct AccessConstantFields {
    int family = 0;
    int memoryId = 0;
    int block = 0;
    int byteOffset = 0;
    int byteCount = 0;
    int bitOffset = 0;
    int bitCount = 0;
};

// Reads the seven fields of `text` (not null). A number too large for an int is clamped to
// the int range, where every check of the primitives refuses it.
AccessConstantFields ParseAccessConstant(const char* text);

// block x blockSize + byte offset. Null text -121; a block size other than 4, 16 or 32 -101;
// an address beyond the int range -104.
int QsdmAccessConstantToAddress(const char* ac, int blockSize);

// The memory ID field; null text -121.
int QsdmAccessConstantToMemoryId(const char* ac);

// The same constant in the working copy: memory ID 3 becomes 4 and 5 becomes 6; every other
// field, and the memory ID of any other memory, is written back unchanged. A null text gives
// "00 00 00 00 00 00 00". The result lives in a buffer of the calling thread that the next
// call on that thread overwrites; copy it at once.
const char* QsdmEepromToRamAccessConstant(const char* ac);
