/*
 * Converts between raw file bytes and Qt or C++ values. Short texts go through a byte-level pair
 * that handles lengths and a Windows-1252 pair, so capacities count encoded bytes. Dates are a
 * floored day number plus a non-negative fraction. The two older real formats are only decoded.
 */
#include "filedbbytes.h"

#include "foundation/codec.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace orvika::core::filedb {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
} // namespace

QByteArray GetShortBytes(const quint8* p, int capacity) {
    const int len = std::min<int>(p[0], capacity);
    return QByteArray(reinterpret_cast<const char*>(p + 1), len);
}

QString GetShortText(const quint8* p, int capacity) {
    return FromFileText(GetShortBytes(p, capacity));
}

void PutShortBytes(quint8* p, int capacity, const QByteArray& bytes) {
    // The 255 keeps the length within its single byte.
    const int len = std::min<int>({int(bytes.size()), capacity, 255});
    std::memset(p, 0, size_t(capacity) + 1);
    p[0] = quint8(len);
    std::memcpy(p + 1, bytes.constData(), size_t(len));
}

void PutShortText(quint8* p, int capacity, const QString& text) {
    PutShortBytes(p, capacity, FileText(text));
}

QByteArray FileText(const QString& text) {
    return foundation::encode(text, foundation::CodePage::Windows1252);
}

QString FromFileText(const QByteArray& bytes) {
    return foundation::decode(bytes, foundation::CodePage::Windows1252);
}

double DateTimeToDays(const QDateTime& dt) {
    const qint64 days = kEpoch.daysTo(dt.date());
    return double(days) + double(dt.time().msecsSinceStartOfDay()) / double(kMsPerDay);
}

QDateTime DaysToDateTime(double days) {
    // Outside input: anything that is not a date of years 1..9999 has no date.
    if (!std::isfinite(days) || days < -693593.0 || days > 2958466.0)
        return {};
    // Floor, not truncation, mirrors DateTimeToDays before the epoch: 29 December 1899 18:00 is
    // -0.25, split into day -1 and 0.75.
    const double whole = std::floor(days);
    qint64 ms = std::llround((days - whole) * double(kMsPerDay));
    qint64 d = qint64(whole);
    // Rounding can reach a full day, which QTime cannot hold: 1.999999999 gives 86400000 ms and
    // becomes day 2 at 00:00.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        ++d;
    }
    return QDateTime(kEpoch.addDays(d), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

double Real48ToDouble(const quint8* p) {
    // Byte 0 the exponent (bias 129), bytes 1..5 the mantissa, the sign in the top bit.
    if (p[0] == 0)
        return 0.0;
    quint64 mantissa = 0;
    for (int i = 5; i >= 1; --i)
        mantissa = (mantissa << 8) | p[i];
    const bool negative = (mantissa >> 39) & 1;
    // The sign occupies the implied leading one's place, so it is masked off and 1.0 added:
    // exponent 130 with byte 5 = 0xC0, the rest zero, gives -3.
    mantissa &= (quint64(1) << 39) - 1;
    const double m = 1.0 + double(mantissa) / double(quint64(1) << 39);
    const double v = std::ldexp(m, int(p[0]) - 129);
    return negative ? -v : v;
}

double Extended80ToDouble(const quint8* p) {
    const quint64 mantissa = qFromLittleEndian<quint64>(p);
    const quint16 se = qFromLittleEndian<quint16>(p + 8);
    const bool negative = se & 0x8000;
    const int exponent = se & 0x7FFF;
    // Here the leading one is stored, so the mantissa scales as an integer: 2^63 with exponent
    // 16383 gives 1. At 0x7FFF the shift drops that bit, leaving the fraction to tell NaN from
    // infinity.
    double v;
    if (exponent == 0x7FFF)
        v = (mantissa << 1) ? std::nan("") : HUGE_VAL;
    else if (exponent == 0 && mantissa == 0)
        v = 0.0;
    else
        v = std::ldexp(double(mantissa), (exponent == 0 ? 1 : exponent) - 16383 - 63);
    return negative ? -v : v;
}

} // namespace orvika::core::filedb
