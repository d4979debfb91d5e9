// The image decoders on arbitrary record texts: a decoder either refuses the text with -403
// and an empty image, or gives an image no larger than the text with a factor of 1 or 2.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fwupdate/image_decoder.h"

namespace {

void Check(int result, const FirmwareImage& image, std::size_t capacity) {
    const bool valid = result == 0 ? !image.bytes.empty() && image.bytes.size() <= capacity &&
                                         (image.factor == 1 || image.factor == 2)
                                   : result == -403 && image.bytes.empty();
    if (!valid) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FirmwareImage image;
    Check(DecodeSRecordImage(text, SRecordFormat::kS2, size, image), image, size);
    Check(DecodeSRecordImage(text, SRecordFormat::kS3, size, image), image, size);
    Check(DecodeIntelHexImage(text, size, image), image, size);
    return 0;
}
