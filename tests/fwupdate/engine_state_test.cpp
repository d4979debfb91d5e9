// The engine object and the connection settings: what construction and Reset give, the
// settings copy in both directions, and the owned wizard frame.
#include <gtest/gtest.h>

#include <memory>

#include "datamodel/program_keys.h"
#include "fwupdate/connection_settings.h"
#include "tests/fwupdate/test_engine.h"

namespace {

// Every field differs from its default, so a field missed by a copy or by Reset breaks the
// equality.
ConnectionSettings EveryFieldSet() {
    ConnectionSettings settings;
    settings.portType = 2;
    settings.comPort = 17;
    settings.busAddress = 42;
    settings.usbDeviceId = 0x1A2B3C4D;
    settings.ipPort = 10001;
    settings.ipAddress = "192.168.10.10";
    settings.firmwareFolder = "/home/user/firmware";
    settings.databaseFolder = "/opt/vorn/xml-database";
    settings.dtr = true;
    settings.rts = true;
    settings.protocolLogActive = true;
    settings.portLogActive = true;
    settings.protocolLogWanted = true;
    settings.portLogWanted = true;
    settings.portLogLevel = 2;
    settings.keepLogFiles = true;
    settings.keepPortOpen = true;
    settings.authUsed = true;
    settings.authKeyType = 1;
    settings.authKey = "00112233445566778899AABBCCDDEEFF";
    return settings;
}

TEST(ConnectionSettings, NewRecordHasKeyTypeTwoAndNoKey) {
    const ConnectionSettings settings;
    // A fresh record has key type 2 and an empty key, while port type 0 and keepPortOpen stay at
    // their defaults.
    EXPECT_EQ(settings.authKeyType, 2);
    EXPECT_TRUE(settings.authKey.empty());
    EXPECT_EQ(settings.portType, 0u);
    EXPECT_FALSE(settings.keepPortOpen);
}

TEST(ConnectionSettings, ResetClearsEverythingButGivesTheDefaultKey) {
    ConnectionSettings settings = EveryFieldSet();
    // Reset matches a fresh record in everything but the key, which becomes the program's login
    // key.
    settings.Reset();
    ConnectionSettings expected;
    expected.authKey = program_keys::ReaderLoginKey();
    EXPECT_EQ(settings, expected);
    // The key has 64 characters, all of them hex digits in either case.
    EXPECT_EQ(settings.authKey.size(), 64u);
    EXPECT_EQ(settings.authKey.find_first_not_of("0123456789ABCDEFabcdef"), std::string::npos);
}

TEST(Engine, StartsIdleWithResetSettings) {
    fixture::TestEngine engine;
    // A new engine has a 3000 ms reader time-out, and its settings already carry the key that
    // Reset gives.
    EXPECT_EQ(engine.readerTimeoutMs, 3000);
    EXPECT_EQ(engine.settings.authKeyType, 2);
    EXPECT_EQ(engine.settings.authKey, program_keys::ReaderLoginKey());
    EXPECT_TRUE(engine.lastErrorText.empty());
    EXPECT_EQ(engine.startMode, 0);
    EXPECT_EQ(engine.startFlags, 0);
    EXPECT_EQ(engine.progressCallback, nullptr);
    EXPECT_EQ(engine.callbackArgument, nullptr);
    EXPECT_EQ(engine.mainDialog, nullptr);
    EXPECT_EQ(engine.workerThread, nullptr);
    // Atomic flags are read with load(); every flag starts false and every counter starts at 0.
    for (const bool flag :
         {engine.cancelRequested.load(), engine.runFailed.load(), engine.busy.load(),
          engine.running.load(), engine.noResetInBetween, engine.severalUpdates,
          engine.reuseDecodedImage, engine.repeatRequested, engine.noUpdateLog,
          engine.readerRestartPending, engine.currentPartHasBank}) {
        EXPECT_FALSE(flag);
    }
    for (const int number :
         {engine.currentBank, engine.currentJotaType, engine.packetLength, engine.currentPackage,
          engine.totalPackages, engine.controllerIndex, engine.plannedUpdateCount}) {
        EXPECT_EQ(number, 0);
    }
    // Wait(0) returns at once: no report event is signalled yet.
    EXPECT_FALSE(engine.reportEvent.Wait(0));
}

TEST(Engine, SettingsCopyBothWaysWhole) {
    fixture::TestEngine engine;
    const ConnectionSettings given = EveryFieldSet();
    engine.SetSettings(given);
    ConnectionSettings taken;
    engine.GetSettings(taken);
    EXPECT_EQ(taken, given);

    // The engine's own settings are used as the target here, so copying onto itself must leave
    // them whole.
    engine.GetSettings(engine.settings);
    EXPECT_EQ(engine.settings, given);
}

TEST(Engine, DestroyingItDeletesTheWizardFrame) {
    // The record is shared, so it outlives the engine and can show afterwards that the frame was
    // destroyed.
    auto record = std::make_shared<fixture::UserInterfaceRecord>();
    {
        fixture::TestEngine engine;
        engine.mainDialog = std::make_unique<fixture::ScriptedUserInterface>(record);
        // UserInterface() returns the object held in mainDialog.
        EXPECT_EQ(&engine.UserInterface(), engine.mainDialog.get());
    }
    EXPECT_TRUE(record->destroyed);
}

}  // namespace
