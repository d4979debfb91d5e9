// Every entry point of the serial, USB and TCP/IP libraries can be looked up by name, as the
// class library does on first use, and the program's other entries exist as well.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Pairs a library file with the names it must export. The test only checks that each name
// resolves, not what the symbol is or its signature.
struct Library {
    // This is handed to dlopen as it stands. A name without a slash is looked up along the dynamic
    // loader's usual search paths, so the library has to be installed where the loader finds it.
    const char* file;
    // These are exact exported names. dlsym does no name mangling, so each one must be exported
    // with C linkage to match.
    std::vector<const char*> entries;
};

// Adding or renaming an entry point means changing its name here. A name misspelled here fails
// just as a missing export does.
TEST(EntryTables, EveryEntryIsFoundByName) {
    // The reader protocol library's list names its commands with their hex codes, and these must
    // match the exported spellings character for character.
    const Library libraries[] = {
        {"libqscom.so",
         {"QSCOM_GetDLLVersion", "QSCOM_GetErrorText", "QSCOM_GetLastError", "QSCOM_DetectPort",
          "QSCOM_AddEventHandler", "QSCOM_DelEventHandler", "QSCOM_OpenPort", "QSCOM_ClosePort",
          "QSCOM_GetPortList", "QSCOM_GetPortPara", "QSCOM_SetPortPara", "QSCOM_DoPortCmd",
          "QSCOM_GetPortHnd", "QSCOM_Transceive", "QSCOM_Transmit", "QSCOM_Receive"}},
        {"libqsusb.so", {"QSUSB_GetDLLVersion",
                         "QSUSB_GetDrvVersion",
                         "QSUSB_GetErrorText",
                         "QSUSB_GetLastError",
                         "QSUSB_Scan",
                         "QSUSB_ScanAndOpen",
                         "QSUSB_GetScanListPara",
                         "QSUSB_GetScanListSize",
                         "QSUSB_ClearScanList",
                         "QSUSB_AddEventHandler",
                         "QSUSB_DelEventHandler",
                         "QSUSB_OpenDevice",
                         "QSUSB_CloseDevice",
                         "QSUSB_IsDevicePresent",
                         "QSUSB_GetDeviceList",
                         "QSUSB_GetDevicePara",
                         "QSUSB_SetDevicePara",
                         "QSUSB_GetDeviceHnd",
                         "QSUSB_Transceive",
                         "QSUSB_Transmit",
                         "QSUSB_Receive"}},
        {"libqstcp.so",
         {"QSTCP_GetDLLVersion", "QSTCP_GetErrorText", "QSTCP_GetLastError",
          "QSTCP_AddEventHandler", "QSTCP_DelEventHandler", "QSTCP_Detect", "QSTCP_Connect",
          "QSTCP_DisConnect", "QSTCP_GetSocketList", "QSTCP_GetSocketPara", "QSTCP_SetSocketPara",
          "QSTCP_GetSocketHnd", "QSTCP_GetSocketState", "QSTCP_Transceive", "QSTCP_Transmit",
          "QSTCP_Receive"}},
        {"libqsfu.so", {"QSFU_GetDLLVersion"}},
        {"libqsvrx.so",
         {"QSVRX_NewReader",
          "QSVRX_DeleteReader",
          "QSVRX_GetReaderList",
          "QSVRX_SetReaderPara",
          "QSVRX_GetReaderPara",
          "QSVRX_BuildSendProtocol",
          "QSVRX_SplitRecProtocol",
          "QSVRX_SendTransparent",
          "QSVRX_0x9F_Piggyback_Command",
          "QSVRX_GetLastSendProt",
          "QSVRX_GetLastRecProt",
          "QSVRX_GetErrorText",
          "QSVRX_GetStatusText",
          "QSVRX_GetLastState",
          "QSVRX_PI_SetPortPara",
          "QSVRX_GetDLLVersion",
          "QSVRX_0x18_Destroy",
          "QSVRX_0x1A_Halt",
          "QSVRX_0x1B_ResetQuietBit",
          "QSVRX_0x1C_EASRequest",
          "QSVRX_0x31_ReadDataBufferInfo",
          "QSVRX_0x32_ClearDataBuffer",
          "QSVRX_0x33_InitBuffer",
          "QSVRX_0x34_ForceNotifyTrigger",
          "QSVRX_0x35_SoftwareTrigger",
          "QSVRX_0x52_GetBaud",
          "QSVRX_0x55_StartFlashLoaderEx",
          "QSVRX_0x63_CPUReset",
          "QSVRX_0x64_SystemReset",
          "QSVRX_0x65_SoftVersion",
          "QSVRX_0x66_ReaderInfo",
          "QSVRX_0x6A_RFOnOff",
          "QSVRX_0x6B_CentralizedRFSync",
          "QSVRX_0x6C_SetNoiseLevel",
          "QSVRX_0x6D_GetNoiseLevel",
          "QSVRX_0x6E_RdDiag",
          "QSVRX_0x6F_AntennaTuning",
          "QSVRX_0x71_SetOutput",
          "QSVRX_0x72_SetOutput",
          "QSVRX_0x74_ReadInput",
          "QSVRX_0x75_AdjAntenna",
          "QSVRX_0x76_CheckAntennas",
          "QSVRX_0x80_ReadConfBlock",
          "QSVRX_0x81_WriteConfBlock",
          "QSVRX_0x82_SaveConfBlock",
          "QSVRX_0x83_ResetConfBlock",
          "QSVRX_0x85_SetSysTimer",
          "QSVRX_0x86_GetSysTimer",
          "QSVRX_0x87_SetSystemDate",
          "QSVRX_0x88_GetSystemDate",
          "QSVRX_0x8A_ReadConfiguration",
          "QSVRX_0x8B_WriteConfiguration",
          "QSVRX_0x8C_ResetConfiguration",
          "QSVRX_0xA0_RdLogin",
          "QSVRX_0xA2_WriteMifareKeys",
          "QSVRX_0xA3_Write_DES_AES_Keys",
          "QSVRX_0xAD_WriteReaderAuthentKey",
          "QSVRX_0xAE_ReaderAuthent"}},
    };
    // Libraries are checked in order. A library that fails to open ends the test there, leaving
    // the later ones unchecked, while a missing name only records a failure and the loop goes on.
    for (const Library& library : libraries) {
        // RTLD_NOW resolves every undefined symbol of the library and its dependencies while
        // loading. A library that links against something absent therefore fails here, not on a
        // later call.
        void* handle = ::dlopen(library.file, RTLD_NOW);
        // dlerror supplies the loader's reason, such as a file not found or a symbol left
        // unresolved.
        ASSERT_NE(handle, nullptr) << library.file << ": " << ::dlerror();
        // Every name is tried, so one run reports all missing exports of an opened library.
        for (const char* entry : library.entries) {
            // dlsym gives null for a name the library does not export.
            EXPECT_NE(::dlsym(handle, entry), nullptr) << entry;
        }
        ::dlclose(handle);
    }
}

}  // namespace
