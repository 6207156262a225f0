#include "records/UTPFCV.h"
#include "records/UBuch.h"

#include <gtest/gtest.h>

TEST(Stream, PlaceholderBuilds) {
    TDatenStream s;
    s.WriteString(QString());
    EXPECT_EQ(s.Data(), QByteArray("\0\0", 2));
}
