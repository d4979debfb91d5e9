// A stand-in for the wizard program that the copied-program tests copy into a folder of their
// own, with or without a lib/ folder beside it, and run there. It is linked as the wizard is
// (the maker's libraries imported, found through the same run path) and does what the wizard
// does with them: the start-up checks (the five versions, and the libraries that the reader
// object loads at run time), then a connection over TCP/IP and the reader-information read of
// "Detect". It prints one line per step and, for each of the maker's libraries, how many copies the
// process holds and where the first one lies.
//
// Usage: copied_program_probe <TCP port of a reader on 127.0.0.1>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/library_loader.h"
#include "reader/qsdm_vrx_reader_module.h"
#include "wizard/app/vorn_flash_wizard_app.h"

namespace {

struct CopyCount {
    const char* fileName;
    int copies = 0;
};

int CountCopy(dl_phdr_info* info, std::size_t, void* data) {
    auto* count = static_cast<CopyCount*>(data);
    if (info->dlpi_name != nullptr &&
        std::filesystem::path(info->dlpi_name).filename() == count->fileName) {
        ++count->copies;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <tcp port>\n", argv[0]);
        return 2;
    }
    QSDM_VRXReaderModule reader;
    std::string message;
    const int versions = CVORNFlashWizardApp::CheckLibraryVersions(message);
    const int loads = CVORNFlashWizardApp::CheckPortLibrariesLoad(reader, message);
    std::printf("check %d %d %s\n", versions, loads, message.c_str());

    const int connected = reader.ConnectTcp("127.0.0.1", std::atoi(argv[1]));
    std::printf("connect %d %s\n", connected, connected < 0 ? reader.ErrorTextOf(connected) : "");
    if (connected >= 0) {
        const ReaderInfo* info = reader.ReadCompleteReaderInfo(reader.GetFrameSupport());
        std::printf("reader type %u\n", info != nullptr ? info->GetReaderType() : 0u);
        reader.Disconnect();
    }

    for (const char* fileName :
         {"libqsvrx.so", "libqscom.so", "libqsusb.so", "libqstcp.so", "libqsfu.so"}) {
        CopyCount count{fileName};
        dl_iterate_phdr(&CountCopy, &count);
        std::printf("%s %d %s\n", fileName, count.copies,
                    platform::LoadedLibraryPath(fileName).value_or("-").c_str());
    }
    return 0;
}
