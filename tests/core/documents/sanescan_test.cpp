// A real scan from SANE's own test device, chosen by a configuration folder that names
// only the "test" backend.

#include "documents/sanescan.h"
#include "sanetestdevice.h"
#include "support/servers.h"

#include <gtest/gtest.h>

namespace cd = orvika::core::documents;

namespace {

class SaneScan : public ::testing::Test {
protected:
    bool hasTestDevice() {
        for (const cd::ScanDevice& d : cd::ScanDevices())
            if (d.name == QLatin1String("test:0"))
                return true;
        return false;
    }
    orvika::test::SaneTestDevice m_device;
};

} // namespace

TEST_F(SaneScan, TheTestDeviceGivesAPicture) {
    ORVIKA_REQUIRE_SERVER(hasTestDevice(), "SANE's test backend (libsane1) is not installed");
    QString error;
    const QImage image = cd::ScanImage(QStringLiteral("test:0"), &error);
    ASSERT_FALSE(image.isNull()) << error.toStdString();
    // The test device's default: grey, 8 bits, 80 x 100 mm at 50 dpi.
    EXPECT_NEAR(image.width(), 157, 2);
    EXPECT_NEAR(image.height(), 196, 2);
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(SaneScan, AnUnknownDeviceIsToldNotScanned) {
    QString error;
    const QImage image = cd::ScanImage(QStringLiteral("finnes-ikke:0"), &error);
    EXPECT_TRUE(image.isNull());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Kan ikke åpne skanneren finnes-ikke:0: ")))
        << error.toStdString();
}
