/*
 * Lays the decoders' found records into an image of known size, filled beforehand with
 * kImageFillByte, and verifies each record's checksum as its data is copied in.
 */
#include "fwupdate/image_placement.h"

#include <cassert>
#include <cstring>

int PlaceRecords(const std::vector<FoundRecord>& records, std::size_t size, unsigned factor,
                 RecordCheck check, FirmwareImage& image) {
    image.bytes.assign(size, kImageFillByte);
    image.factor = factor;
    RecordData data;
    for (const FoundRecord& record : records) {
        assert(record.offset + record.length <= size);
        if (!check(record.line, static_cast<int>(record.length), data)) {
            // A failed check throws away the partly filled image, so a caller is never left with
            // half an image.
            image = FirmwareImage{};
            return kImageDecodeError;
        }
        std::memcpy(image.bytes.data() + record.offset, data.data(), record.length);
    }
    return 0;
}
