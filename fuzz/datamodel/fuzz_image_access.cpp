// Every primitive by access constant, given an arbitrary constant text and block size, on a
// configuration-sized image: none may touch a byte outside the image, and a refusal must
// leave the image as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "datamodel/qsdm_base.h"

namespace {

// Runs one write and stops the run when a refused write changed the image.
template <typename Write>
void WriteChecked(MemoryImage& image, Write write) {
    const MemoryImage before = image;
    if (write() < 0 && image != before) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    static constexpr int kBlockSizes[] = {4, 16, 32, 64};
    const int blockSize = kBlockSizes[data[0] & 3];
    const std::size_t imageSize = 1 + data[1] * 4u;
    const std::string ac(reinterpret_cast<const char*>(data + 2), size - 2);
    // Sized exactly, so that the sanitizer sees any byte beyond the end.
    MemoryImage image(imageSize, 0x5A);

    unsigned char u8 = 0;
    bool flag = false;
    unsigned int u32 = 0;
    std::uint64_t u64 = 0;
    unsigned char bytes[64] = {};
    char hex[128] = {};
    std::string text;
    const char* c = ac.c_str();
    QSDM_Base::GetImageDataById(c, &u8, &image, blockSize);
    QSDM_Base::GetImageDataById(c, &flag, &image, blockSize);
    QSDM_Base::GetImageDataById(c, &u32, &image, blockSize);
    QSDM_Base::GetImageDataById(c, &u64, &image, blockSize);
    QSDM_Base::GetImageDataById(c, bytes, sizeof bytes, &image, blockSize);
    QSDM_Base::GetImageDataById(c, hex, sizeof hex, &image, blockSize);
    QSDM_Base::GetImageDataById(c, &text, &image, blockSize);

    const std::string hexText(sizeof hex, 'A');
    const std::string shortHex = hexText.substr(0, 2 * (data[1] & 31));
    WriteChecked(image, [&] { return QSDM_Base::SetImageDataById(c, u8, &image, blockSize); });
    WriteChecked(image, [&] { return QSDM_Base::SetImageDataById(c, !flag, &image, blockSize); });
    WriteChecked(image, [&] { return QSDM_Base::SetImageDataById(c, u32 + 1, &image, blockSize); });
    WriteChecked(image, [&] { return QSDM_Base::SetImageDataById(c, ~u64, &image, blockSize); });
    WriteChecked(image, [&] {
        return QSDM_Base::SetImageDataById(c, bytes, sizeof bytes, &image, blockSize);
    });
    WriteChecked(image, [&] {
        return QSDM_Base::SetImageDataById(c, hexText.c_str(), sizeof hex, &image, blockSize);
    });
    WriteChecked(image,
                 [&] { return QSDM_Base::SetImageDataById(c, shortHex, &image, blockSize); });
    return 0;
}
