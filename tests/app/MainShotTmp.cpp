/*
 * Builds the main fixture under a fixed clock and number formats, then saves it as a data file.
 */
#include "platform/FileOps.h"
#include "records/DataFile.h"
#include "tests/app/MainFixture.h"
#include <gtest/gtest.h>
TEST(ZZShot, Write) {
    FixedClock c;
    TGlobals g(&c, "/work/main/build-mainwin");
    g.SetNummernFormate();
    BuildMainFixture(g);
    QtFileOps ops;
    ASSERT_TRUE(SaveDataFile(g, "/work/main/build-mainwin/Biblioth.bd", ops, nullptr));
}
