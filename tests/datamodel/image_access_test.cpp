/*
 * Checks the address-based QSDM_Base::GetImageData and SetImageData overloads on a MemoryImage.
 * Numbers are stored most significant byte first, and a write returns 1 when a byte changed and 0
 * otherwise. The refusals tested are null pointers, lengths of zero or less and ranges outside the
 * image, and the refused writes leave the image as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "datamodel/error_codes.h"
#include "datamodel/qsdm_base.h"
#include "tests/datamodel/image_test_support.h"

namespace {

TEST(ImageAccessTest, NumbersAreStoredBigEndianAndAnswerWhetherTheyChanged) {
    MemoryImage image(16);
    // The 32-bit value fills bytes 2 to 5, with 0x11 first.
    EXPECT_EQ(QSDM_Base::SetImageData(2, 0x11223344u, &image), 1);
    EXPECT_EQ(QSDM_Base::SetImageData(2, 0x11223344u, &image), 0);
    EXPECT_EQ(image[2], 0x11);
    EXPECT_EQ(image[5], 0x44);

    EXPECT_EQ(QSDM_Base::SetImageData(8, std::uint64_t{0x0102030405060708}, &image), 1);
    EXPECT_EQ(image[8], 0x01);
    EXPECT_EQ(image[15], 0x08);

    unsigned int u32 = 0;
    std::uint64_t u64 = 0;
    unsigned char byte = 0;
    EXPECT_EQ(QSDM_Base::GetImageData(2, &u32, &image), 0);
    EXPECT_EQ(u32, 0x11223344u);
    EXPECT_EQ(QSDM_Base::GetImageData(8, &u64, &image), 0);
    EXPECT_EQ(u64, 0x0102030405060708u);
    EXPECT_EQ(QSDM_Base::GetImageData(3, &byte, &image), 0);
    EXPECT_EQ(byte, 0x22);

    // Byte 3 holds 0x22 from the 32-bit write, so writing 0x22 returns 0 and writing 0x23 returns
    // 1.
    EXPECT_EQ(QSDM_Base::SetImageData(3, static_cast<unsigned char>(0x22), &image), 0);
    EXPECT_EQ(QSDM_Base::SetImageData(3, static_cast<unsigned char>(0x23), &image), 1);
    const unsigned char same[] = {0x11, 0x23};
    // Bytes 2 and 3 now hold 0x11 and 0x23, so this array write changes nothing.
    EXPECT_EQ(QSDM_Base::SetImageData(2, same, 2, &image), 0);
    unsigned char read[2] = {};
    EXPECT_EQ(QSDM_Base::GetImageData(2, read, 2, &image), 0);
    EXPECT_EQ(read[1], 0x23);
}

TEST(ImageAccessTest, RefusesNullArgumentsBadLengthsAndValuesOutsideTheImage) {
    MemoryImage image = PatternImage(8);
    const MemoryImage before = image;
    unsigned char byte = 0;
    unsigned char bytes[4] = {};
    unsigned int u32 = 7;
    std::uint64_t u64 = 7;

    EXPECT_EQ(QSDM_Base::GetImageData(0, &byte, nullptr), kQsdmErrNullPointer);
    EXPECT_EQ(QSDM_Base::GetImageData(0, static_cast<unsigned int*>(nullptr), &image),
              kQsdmErrNullPointer);
    EXPECT_EQ(QSDM_Base::SetImageData(0, static_cast<const unsigned char*>(nullptr), 1, &image),
              kQsdmErrNullPointer);
    EXPECT_EQ(QSDM_Base::GetImageData(0, bytes, 0, &image), kQsdmErrParameterOutOfRange);
    EXPECT_EQ(QSDM_Base::SetImageData(0, bytes, -1, &image), kQsdmErrParameterOutOfRange);

    // Address 8 is one past the end of the 8-byte image, and four bytes from address 5 would need
    // byte 8.
    EXPECT_EQ(QSDM_Base::GetImageData(8, &byte, &image), kQsdmErrArrayBoundary);
    EXPECT_EQ(QSDM_Base::GetImageData(-1, &byte, &image), kQsdmErrArrayBoundary);
    EXPECT_EQ(QSDM_Base::GetImageData(5, bytes, 4, &image), kQsdmErrArrayBoundary);
    // The number reads clear their output before the range test.
    EXPECT_EQ(QSDM_Base::GetImageData(5, &u32, &image), kQsdmErrArrayBoundary);
    EXPECT_EQ(u32, 0u);
    EXPECT_EQ(QSDM_Base::GetImageData(1, &u64, &image), kQsdmErrArrayBoundary);
    EXPECT_EQ(u64, 0u);

    // A 32-bit value from address 5 or a 64-bit one from address 1 would need byte 8.
    EXPECT_EQ(QSDM_Base::SetImageData(5, 1u, &image), kQsdmErrArrayBoundary);
    EXPECT_EQ(QSDM_Base::SetImageData(1, std::uint64_t{1}, &image), kQsdmErrArrayBoundary);
    EXPECT_EQ(QSDM_Base::SetImageData(7, bytes, 2, &image), kQsdmErrArrayBoundary);
    EXPECT_EQ(QSDM_Base::SetImageData(-2, bytes, 2, &image), kQsdmErrArrayBoundary);
    EXPECT_EQ(image, before);

    // A default-built image refuses even address 0.
    MemoryImage empty;
    EXPECT_EQ(QSDM_Base::GetImageData(0, &byte, &empty), kQsdmErrArrayBoundary);
    EXPECT_EQ(QSDM_Base::SetImageData(0, static_cast<unsigned char>(1), &empty),
              kQsdmErrArrayBoundary);
}

}  // namespace
